#pragma once
// The packet stream to the trading server: one fixed buffer holding exactly
// one packet (8-byte header, body of at most 65520 bytes), the typed field
// readers and writers over its body, length-prefixed blocks, the field trace,
// and the framing, checksums and encryption of each packet.
#include <array>
#include <cstdint>
#include <iosfwd>
#include <string>

#include "transport/FieldTrace.h"
#include "transport/NetSocket.h"

namespace qxa {

class CCryptoContext;

class CSocketStream {
public:
    // Positions are offsets into the header and body area.
    using Position = uint32_t;
    static constexpr uint32_t kHeaderSize = 8;
    static constexpr uint32_t kMaxBody = 65520;
    static constexpr uint32_t kAreaSize = kHeaderSize + kMaxBody;
    static constexpr Position kBodyStart = kHeaderSize;
    static constexpr Position kNoBlock = 0xFFFFFFFFu;
    static constexpr size_t kTraceReserve = 4096;
    // Room the session cipher may need to lengthen a body in place.
    static constexpr uint32_t kCipherReserve = 8;
    static constexpr uint32_t kCipherReserveKind5 = 64;

    enum TraceMode : uint8_t { kTraceNone = 0, kTraceRead = 1, kTraceWrite = 2 };

    explicit CSocketStream(transport::SocketHandle socket = transport::kInvalidSocket);
    CSocketStream(const CSocketStream& other);
    CSocketStream& operator=(const CSocketStream& other);
    virtual ~CSocketStream();

    // --- socket, packet life ---
    void Attach(transport::SocketHandle socket, bool closeOld, bool reset);
    transport::SocketHandle GetSocket() const { return m_socket; }
    void Reset(bool forWriting);
    void ResetWrite();
    bool IsTransferComplete() const;
    bool IsWriteEmpty() const { return m_writeEnd == kBodyStart; }
    // select()-like wait on the socket: 1 ready, 0 time-out, -1 error.
    int Select(bool forReading, int64_t microseconds) const;
    // Whether bytes from the peer wait unread on the socket now (a close or a
    // failure of the connection is no byte).
    bool HasBytesWaiting() const;
    // Wipes the keys and the used part of the buffer, and starts afresh: for a
    // stream kept to be used again instead of destroyed.
    void WipeContent();

    // --- keys and crypto ---
    CCryptoContext* AttachContext(CCryptoContext* context);
    CCryptoContext* GetContext() const { return m_context; }
    void SetKeySync(const uint8_t synchro[8], const uint8_t key[32], bool headerSlot);
    void GetKeySync(uint8_t synchro[8], uint8_t key[32], bool headerSlot) const;
    void SetSendMode(uint32_t mode) { m_sendMode = mode; }
    void SetReceiveMode(uint32_t mode) { m_recvMode = mode; }
    uint32_t GetSendMode() const { return m_sendMode; }
    uint32_t GetReceiveMode() const { return m_recvMode; }
    // True when the attached context reports an error of either of its objects.
    bool HasCryptoError() const;
    // The context's error text (empty without a context).
    std::string GetContextErrorText() const;

    // --- framing ---
    // Bytes moved by this call, or -1 with the socket layer's last error set.
    int SendPacket(bool headerKey);
    int RecvPacket(bool headerKey);

    // Flags and request code of the current packet.
    uint8_t m_packetFlags = 0;
    uint8_t m_requestCode = 0;

    // --- readers: true on success; on failure nothing is stored, the cursor stays ---
    bool ReadByte(uint8_t& target, bool eventForm = false);
    bool ReadChar(char& target);
    bool ReadWord(uint16_t& target);
    bool ReadShort(uint16_t& target) { return ReadWord(target); }
    bool ReadShort(int16_t& target);
    bool PeekWord(uint16_t& target) const;
    bool PeekByte(uint8_t& target) const;
    bool ReadDWord(uint32_t& target);
    bool ReadPacked32(int32_t& target);
    bool ReadPacked32To64(int64_t& target);
    bool ReadPacked32Opt(int64_t& target);
    bool ReadPacked64(int64_t& target);
    bool ReadDouble(double& target);
    bool ReadBytes(uint32_t n, void* target, bool trace);
    // The target receives n bytes and a zero byte (n + 1 bytes).
    bool ReadFixedString(uint32_t n, char* target);
    // At most n characters and their zero byte; the target needs n + 1 bytes.
    bool ReadString(uint32_t n, char* target);
    // Position of the next n body bytes, skipped without copying.
    bool GetBytes(const uint8_t*& position, uint32_t n);
    bool ReadSessionKey(CCryptoContext* context = nullptr);

    // Typed forwards: 16-bit fields as words, 32- and 64-bit fields packed.
    bool Read(uint16_t& v) { return ReadWord(v); }
    bool Read(int16_t& v) { return ReadShort(v); }
    bool Read(int32_t& v) { return ReadPacked32(v); }
    bool Read(uint32_t& v);
    bool Read(int64_t& v) { return ReadPacked64(v); }
    bool Read(uint64_t& v);

    // --- writers: true on success; fail (cursor unchanged) when the bytes do not fit ---
    bool WriteByte(uint8_t v);
    bool WriteChar(char v);
    bool WriteWord(uint16_t v);
    bool WriteShort(uint16_t v) { return WriteWord(v); }
    bool WriteShort(int16_t v) { return WriteWord(static_cast<uint16_t>(v)); }
    bool WriteDWord(uint32_t v);
    bool WritePacked32(int32_t v);
    bool WritePacked64(int64_t v);
    bool WriteDouble(double v);
    bool WriteBytes(uint32_t n, const void* source, bool trace);
    bool WriteFixedString(uint32_t n, const char* source);
    bool WriteString(uint32_t n, const char* source);
    bool WriteCertificateBlob(CCryptoContext* context = nullptr);
    bool WritePublicKeyBlob(CCryptoContext* context = nullptr);
    bool WriteSignature(CCryptoContext* context, const void* data, uint32_t length);
    uint32_t Sign(const void* data, uint32_t length, uint8_t* signature, uint32_t& signatureLength, uint8_t option);

    bool Write(uint16_t v) { return WriteWord(v); }
    bool Write(int16_t v) { return WriteShort(v); }
    bool Write(int32_t v) { return WritePacked32(v); }
    bool Write(uint32_t v) { return WritePacked32(static_cast<int32_t>(v)); }
    bool Write(int64_t v) { return WritePacked64(v); }
    bool Write(uint64_t v) { return WritePacked64(static_cast<int64_t>(v)); }

    // --- positions and blocks ---
    Position GetCursor() const { return m_cursor; }
    bool SetCursor(Position position);
    Position GetDataEnd() const { return m_dataEnd; }
    Position GetBufferEnd() const { return m_bufferEnd; }
    // The writers' limit: writes end at this position (at most the whole area),
    // and a crypto context takes its reserve off it while attached. The login
    // sets it to the body start plus the largest body it announces.
    void SetWriteLimit(Position end);
    Position GetWriteLimit() const { return m_writeLimit; }
    Position GetBlockEnd() const { return m_blockEnd; }
    Position GetWriteEnd() const { return m_writeEnd; }
    bool OpenBlock(bool replace, int lengthSize);
    bool InBlock(bool strict);
    bool CloseBlock();
    bool PatchBlockLength(Position start, bool twoByte);
    // Outside bytes to be read with the readers, as if they were a received
    // body (copied into the body area; at most kMaxBody bytes).
    bool SetExternalData(const void* data, uint32_t length);

    // The raw area, for the peer side of the frame and for diagnostics.
    const uint8_t* Area() const { return m_area.data(); }
    const uint8_t* Body() const { return m_area.data() + kBodyStart; }
    uint32_t BodySize() const { return m_dataEnd - kBodyStart; }
    uint32_t WrittenSize() const { return m_writeEnd - kBodyStart; }

    // --- trace ---
    void TraceValue(char letter, int64_t value);
    void TraceBytes(char letter, const uint8_t* bytes, uint32_t n);
    void TraceString(char letter, const char* text, uint32_t n);
    void TraceDouble(char letter, double value);
    uint32_t TraceFlags() const;
    std::string TraceText(int which);
    void ClearTrace(uint32_t mask);
    void DumpTrace(std::ostream& out);

private:
    bool CanRead(uint32_t n, bool applyBlock = true) const;
    bool CanWrite(uint32_t n) const;
    FieldTrace* ActiveTrace();
    bool ReadPackedRaw(bool is64, uint64_t& value, bool& negative);
    bool WritePackedRaw(bool is64, uint64_t magnitude, bool negative);
    bool EncryptPart(bool header, bool headerKey);
    bool DecryptPart(bool header, bool headerKey);
    void WipeSecrets();
    // The end of the part of the area any position reaches.
    Position UsedEnd() const;
    void ApplyWriteLimit();

    CCryptoContext* m_context = nullptr;
    transport::SocketHandle m_socket = transport::kInvalidSocket;
    uint32_t m_sendMode = 0;
    uint32_t m_recvMode = 0;
    std::array<uint8_t, 32> m_streamKey{};
    std::array<uint8_t, 8> m_streamSync{};
    std::array<uint8_t, 32> m_headerKey{};
    std::array<uint8_t, 8> m_headerSync{};
    FieldTrace m_readTrace;
    FieldTrace m_writeTrace;
    uint8_t m_traceMode = kTraceNone;
    uint64_t m_committedWriteTrace = 0;
    Position m_dataEnd = kBodyStart;
    Position m_bufferEnd = kAreaSize;
    Position m_writeLimit = kAreaSize;  // m_bufferEnd without the context's reserve
    Position m_cursor = kBodyStart;
    Position m_writeEnd = kBodyStart;
    Position m_transfer = 0;
    Position m_blockEnd = kNoBlock;
    bool m_headerDone = false;  // the received header has been checked
    bool m_frameBuilt = false;  // the packet to send is framed and enciphered
    // Header and body, one contiguous area.
    std::array<uint8_t, kAreaSize> m_area{};
};

}  // namespace qxa
