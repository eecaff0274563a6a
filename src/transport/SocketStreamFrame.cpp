// Framing, checksums and encryption of the stream's packets, and the blobs
// that go through the crypto context.
//
// The built-in cipher enciphers every header and every body from the same
// stored synchro (gamma out, cipher feedback in), so the keystream repeats
// from packet to packet; the server expects exactly this. Where the link is
// not trusted it needs a protected tunnel around it.
#include <cstring>

#include "crypto/Checksum.h"
#include "crypto/CryptoContext.h"
#include "crypto/CryptoError.h"
#include "crypto/SharedGostCipher.h"
#include "transport/SocketStream.h"

namespace qxa {

namespace {

void Put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}

uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

int Fail(int code) {
    transport::SetSocketError(code);
    return -1;
}

}  // namespace

CCryptoContext* CSocketStream::AttachContext(CCryptoContext* context) {
    CCryptoContext* previous = m_context;
    m_context = context;
    // Replacing one context by another keeps the reserve of the first.
    if (!context || !previous) ApplyWriteLimit();
    return previous;
}

void CSocketStream::SetWriteLimit(Position end) {
    m_writeLimit = end < kBodyStart ? kBodyStart : end > kAreaSize ? kAreaSize : end;
    ApplyWriteLimit();
}

void CSocketStream::ApplyWriteLimit() {
    m_bufferEnd = m_writeLimit;
    if (!m_context) return;
    // Room for the session cipher to lengthen the body in place; detaching the
    // context gives back this reserve and nothing more.
    const uint32_t reserve = m_context->kind == QCRYPTO::KIND_MPSSL ? kCipherReserveKind5 : kCipherReserve;
    const Position limit = kAreaSize - reserve;
    if (m_bufferEnd > limit) m_bufferEnd = limit;
}

bool CSocketStream::HasCryptoError() const {
    return m_context && (m_context->ownResult != 0 || m_context->sessionResult != 0);
}

std::string CSocketStream::GetContextErrorText() const { return m_context ? m_context->GetErrorText() : std::string(); }

// ------------------------------------------------------------------ header and body

bool CSocketStream::EncryptPart(bool header, bool headerKey) {
    uint8_t* area = m_area.data();
    if (!m_context) {
        if (header)
            crypto::SharedCipherEncrypt(static_cast<int32_t>(m_sendMode), area, kHeaderSize, m_streamSync.data(),
                                        m_streamKey.data());
        else
            crypto::SharedCipherEncrypt(static_cast<int32_t>(m_sendMode), area + kBodyStart, m_writeEnd - kBodyStart,
                                        m_streamSync.data(), m_streamKey.data());
        return true;
    }
    if (header && headerKey) {
        crypto::SharedCipherEncrypt(static_cast<int32_t>(m_sendMode), area, kHeaderSize, m_headerSync.data(),
                                    m_headerKey.data());
        return true;
    }
    if (!m_context->session) return false;
    if (header) {
        uint32_t length = 7;
        const uint32_t r = m_context->session->encrypt(area, &length);
        m_context->sessionResult = r;
        return r == 0 && length == (m_context->UsesHeaderByte() ? 7u : 8u);
    }
    const uint32_t plain = m_writeEnd - kBodyStart;
    if (plain == 0) return true;
    uint32_t length = plain;
    const uint32_t r = m_context->session->encrypt(area + kBodyStart, &length);
    m_context->sessionResult = r;
    if (r != 0 || length < plain || length > kMaxBody) return false;
    m_writeEnd = kBodyStart + length;
    return true;
}

bool CSocketStream::DecryptPart(bool header, bool headerKey) {
    uint8_t* area = m_area.data();
    const bool plainBody = (area[0] & 0x80) != 0;  // the server sent the body as it is
    if (!m_context) {
        if (header)
            crypto::SharedCipherDecrypt(static_cast<int32_t>(m_recvMode), area, kHeaderSize, m_streamSync.data(),
                                        m_streamKey.data());
        else if (!plainBody)
            crypto::SharedCipherDecrypt(static_cast<int32_t>(m_recvMode), area + kBodyStart, m_dataEnd - kBodyStart,
                                        m_streamSync.data(), m_streamKey.data());
        return true;
    }
    if (header && headerKey) {
        crypto::SharedCipherDecrypt(static_cast<int32_t>(m_recvMode), area, kHeaderSize, m_headerSync.data(),
                                    m_headerKey.data());
        return true;
    }
    if (!m_context->session) return false;
    if (header) {
        uint32_t length = m_context->UsesHeaderByte() ? 7 : 8;
        const uint32_t r = m_context->session->decrypt(area, &length, nullptr);
        m_context->sessionResult = r;
        return r == 0;
    }
    const uint32_t received = m_dataEnd - kBodyStart;
    if (received == 0 || plainBody) return true;
    uint32_t length = received;
    uint32_t status = 0;
    uint32_t r = m_context->session->decrypt(area + kBodyStart, &length, headerKey ? &status : nullptr);
    if (r == 0 && headerKey && ((status & 0x04) || (status & 0x10) || length == 0)) r = QCRYPTO::QC_SSL;
    m_context->sessionResult = r;
    // A cipher that claims more plain bytes than arrived is not believed.
    if (r != 0 || length > received) return false;
    m_dataEnd = kBodyStart + length;
    m_transfer = m_dataEnd;
    return true;
}

// ------------------------------------------------------------------ send and receive

int CSocketStream::SendPacket(bool headerKey) {
    uint8_t* area = m_area.data();
    // Built once: a send that moved nothing (would block) must not encipher
    // the packet a second time.
    if (m_transfer == 0 && !m_frameBuilt) {
        area[1] = m_requestCode;
        area[0] = static_cast<uint8_t>(m_packetFlags & 0x7F);
        const uint32_t plain = m_writeEnd - kBodyStart;
        // With a context an empty body carries no checksum; its CRC is harmless.
        Put16(area + 4, crypto::Crc16Ccitt(area + kBodyStart, plain));
        if (plain != 0 && !EncryptPart(false, headerKey)) return Fail(transport::kStreamCipher);
        Put16(area + 2, static_cast<uint16_t>(m_writeEnd - kBodyStart));
        const uint16_t crc = crypto::Crc16Ccitt(area, 6);
        if (m_context && !headerKey) {
            area[6] = static_cast<uint8_t>(crc);  // only the low byte fits beside 7 enciphered bytes
            area[7] = 0;
        } else {
            Put16(area + 6, crc);
        }
        if (!EncryptPart(true, headerKey)) return Fail(transport::kStreamCipher);
        m_frameBuilt = true;
    }
    if (m_transfer >= m_writeEnd) return 0;
    const ssize_t sent = transport::net::Send(m_socket, area + m_transfer, m_writeEnd - m_transfer);
    if (sent < 0) return -1;
    m_transfer += static_cast<uint32_t>(sent);
    TraceValue('>', sent);
    if (m_transfer >= m_writeEnd) {
        m_cursor = m_writeEnd = m_dataEnd = kBodyStart;
        m_blockEnd = kNoBlock;
    }
    return static_cast<int>(sent);
}

int CSocketStream::RecvPacket(bool headerKey) {
    m_traceMode = kTraceRead;
    uint8_t* area = m_area.data();
    const uint32_t want = m_headerDone ? m_dataEnd - m_transfer : kAreaSize - m_transfer;
    if (want == 0 || (m_headerDone && m_transfer >= m_dataEnd)) return 0;
    const ssize_t got = transport::net::Recv(m_socket, area + m_transfer, want);
    if (got < 0) return -1;
    TraceValue('<', got);
    // A closed connection gets a code of its own, not whatever came before.
    if (got == 0) return Fail(transport::kStreamPeerClosed);
    m_transfer += static_cast<uint32_t>(got);

    if (!m_headerDone) {
        if (m_transfer < kHeaderSize) return static_cast<int>(got);
        if (!DecryptPart(true, headerKey)) return Fail(transport::kStreamCipher);
        const uint16_t crc = crypto::Crc16Ccitt(area, 6);
        const bool headerOk = (m_context && !headerKey) ? area[6] == static_cast<uint8_t>(crc) : Get16(area + 6) == crc;
        if (!headerOk) return Fail(transport::kStreamHeaderCrc);
        m_cursor = m_writeEnd = kBodyStart;
        m_blockEnd = kNoBlock;
        const uint32_t length = Get16(area + 2);
        if (length > kMaxBody) return Fail(transport::kStreamBadLength);
        m_dataEnd = kBodyStart + length;
        m_headerDone = true;
    }
    if (m_transfer > m_dataEnd) return Fail(transport::kStreamTooLong);
    if (m_transfer < m_dataEnd) return static_cast<int>(got);

    if (m_dataEnd > kBodyStart && !DecryptPart(false, headerKey)) return Fail(transport::kStreamCipher);
    if (!m_context || m_dataEnd > kBodyStart) {
        if (crypto::Crc16Ccitt(area + kBodyStart, m_dataEnd - kBodyStart) != Get16(area + 4))
            return Fail(transport::kStreamBodyCrc);
    }
    m_requestCode = area[1];
    m_packetFlags = area[0];
    return static_cast<int>(got);
}

// ------------------------------------------------------------------ blobs

bool CSocketStream::ReadSessionKey(CCryptoContext* context) {
    CCryptoContext* ctx = context ? context : m_context;
    if (!ctx) return false;
    uint16_t length;
    if (!PeekWord(length) || !CanRead(2u + length)) return false;
    const uint8_t* blob = &m_area[m_cursor + 2];
    // The blob starts with its own length; it must lie inside the field. Kind
    // 4's number counts its own 4 bytes as well.
    if (length < 4) return false;
    uint32_t inner;
    std::memcpy(&inner, blob, 4);
    const uint32_t room = ctx->kind == QCRYPTO::KIND_MP ? length : length - 4u;
    if (inner > room) return false;
    // The provider kinds read the key's 8-byte vector after the key blob: it
    // must lie inside the field too.
    const bool vectorFollows = ctx->kind != QCRYPTO::KIND_MP && ctx->kind != QCRYPTO::KIND_MPSSL;
    if (vectorFollows && (length < 12u || inner > length - 12u)) return false;
    if (ctx->ImportSessionKey(blob) != 0) return false;
    m_cursor += 2;
    TraceValue('W', length);
    m_cursor += length;
    return true;
}

namespace {
using BlobGetter = uint32_t (CCryptoContext::*)(uint8_t*, uint32_t*);
}

// Asks for the length, then lets the own-key object fill the blob in place
// after the room for its length word.
static bool WriteOwnBlob(CCryptoContext* ctx, BlobGetter get, uint8_t* at, uint32_t room, uint32_t& written) {
    uint32_t length = 0;
    if ((ctx->*get)(nullptr, &length) != 0) return false;
    if (length > 0xFFFF || 2u + length > room) return false;
    uint32_t filled = length;
    if (length && (ctx->*get)(at + 2, &filled) != 0) return false;
    if (filled > length) return false;
    written = filled;
    return true;
}

bool CSocketStream::WriteCertificateBlob(CCryptoContext* context) {
    CCryptoContext* ctx = context ? context : m_context;
    if (!ctx) return false;
    uint32_t written;
    if (!WriteOwnBlob(ctx, &CCryptoContext::GetCertSerial, &m_area[m_cursor], m_bufferEnd - m_cursor, written))
        return false;
    const Position blob = m_cursor + 2;
    if (!WriteWord(static_cast<uint16_t>(written))) return false;
    m_cursor = blob + written;
    return true;
}

bool CSocketStream::WritePublicKeyBlob(CCryptoContext* context) {
    CCryptoContext* ctx = context ? context : m_context;
    if (!ctx) return false;
    uint32_t written;
    if (!WriteOwnBlob(ctx, &CCryptoContext::GetPublicKeyBlob, &m_area[m_cursor], m_bufferEnd - m_cursor, written))
        return false;
    const Position blob = m_cursor + 2;
    if (!WriteWord(static_cast<uint16_t>(written))) return false;
    m_cursor = blob + written;
    return true;
}

bool CSocketStream::WriteSignature(CCryptoContext* context, const void* data, uint32_t length) {
    CCryptoContext* ctx = context ? context : m_context;
    if (!ctx) return false;
    uint8_t signature[1024];
    uint32_t signatureLength = sizeof signature;
    if (ctx->Sign(static_cast<const uint8_t*>(data), length, signature, &signatureLength, 7) != 0) return false;
    if (signatureLength > sizeof signature || !CanWrite(2 + signatureLength)) return false;
    WriteWord(static_cast<uint16_t>(signatureLength));
    WriteBytes(signatureLength, signature, true);
    return true;
}

uint32_t CSocketStream::Sign(const void* data, uint32_t length, uint8_t* signature, uint32_t& signatureLength,
                             uint8_t option) {
    if (!m_context) return QCRYPTO::QC_NO_CONTEXT;
    return m_context->Sign(static_cast<const uint8_t*>(data), length, signature, &signatureLength, option);
}

}  // namespace qxa
