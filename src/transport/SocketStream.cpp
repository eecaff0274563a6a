// Buffer, positions, typed fields, blocks and the field trace of the stream.
#include "transport/SocketStream.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <ostream>
#include <string.h>

namespace qxa {

// The integer fields are put together with shifts and do not depend on the host; ReadDouble and
// WriteDouble copy the eight bytes as they lie in memory.
static_assert(std::endian::native == std::endian::little, "doubles travel in host (little-endian) order");

CSocketStream::CSocketStream(transport::SocketHandle socket) : m_socket(socket) {
    m_readTrace.reserve(kTraceReserve);
    m_writeTrace.reserve(kTraceReserve);
}

CSocketStream::CSocketStream(const CSocketStream& other) {
    m_readTrace.reserve(kTraceReserve);
    m_writeTrace.reserve(kTraceReserve);
    *this = other;
}

CSocketStream& CSocketStream::operator=(const CSocketStream& other) {
    if (this == &other) return *this;
    m_context = other.m_context;
    m_socket = other.m_socket;
    m_sendMode = other.m_sendMode;
    m_recvMode = other.m_recvMode;
    m_streamKey = other.m_streamKey;
    m_streamSync = other.m_streamSync;
    m_headerKey = other.m_headerKey;
    m_headerSync = other.m_headerSync;
    m_packetFlags = other.m_packetFlags;
    m_requestCode = other.m_requestCode;
    m_readTrace = other.m_readTrace;
    m_writeTrace = other.m_writeTrace;
    m_readTrace.reserve(kTraceReserve);
    m_writeTrace.reserve(kTraceReserve);
    m_traceMode = other.m_traceMode;
    m_committedWriteTrace = other.m_committedWriteTrace;
    // Positions are offsets, so the copy continues at the same place.
    m_dataEnd = other.m_dataEnd;
    m_bufferEnd = other.m_bufferEnd;
    m_writeLimit = other.m_writeLimit;
    m_cursor = other.m_cursor;
    m_writeEnd = other.m_writeEnd;
    m_transfer = other.m_transfer;
    m_blockEnd = other.m_blockEnd;
    m_headerDone = other.m_headerDone;
    m_frameBuilt = other.m_frameBuilt;
    // No position reaches past the used part: the rest is not copied.
    const Position used = other.UsedEnd();
    std::copy_n(other.m_area.begin(), used, m_area.begin());
    return *this;
}

// End of the part of m_area that the positions reach, at least kBodyStart so that the header in
// front is included. An open block may claim more than arrived, even more than the area holds,
// hence the cap. kNoBlock is a marker and must stay out of the maximum.
CSocketStream::Position CSocketStream::UsedEnd() const {
    Position end = std::max({m_dataEnd, m_writeEnd, m_cursor, m_transfer, kBodyStart});
    if (m_blockEnd != kNoBlock) end = std::max(end, m_blockEnd);
    return std::min<Position>(end, kAreaSize);
}

// The area is cleared before Reset, because UsedEnd is worked out from the positions that Reset
// moves back. explicit_bzero is used since a plain memset of data no longer read may be optimized
// away.
void CSocketStream::WipeContent() {
    explicit_bzero(m_area.data(), UsedEnd());
    explicit_bzero(m_streamKey.data(), m_streamKey.size());
    explicit_bzero(m_streamSync.data(), m_streamSync.size());
    explicit_bzero(m_headerKey.data(), m_headerKey.size());
    explicit_bzero(m_headerSync.data(), m_headerSync.size());
    Reset(true);
}

CSocketStream::~CSocketStream() {
    Attach(transport::kInvalidSocket, true, true);
    WipeSecrets();
}

void CSocketStream::WipeSecrets() {
    // Keys and packet bodies (password proofs, session data) do not outlive the stream.
    explicit_bzero(m_streamKey.data(), m_streamKey.size());
    explicit_bzero(m_streamSync.data(), m_streamSync.size());
    explicit_bzero(m_headerKey.data(), m_headerKey.size());
    explicit_bzero(m_headerSync.data(), m_headerSync.size());
    // The whole area, not just up to UsedEnd: the destructor has already reset the positions
    // through Attach, so they no longer tell how far the old content reached.
    explicit_bzero(m_area.data(), m_area.size());
}

// Without closeOld the previous handle stays open and is the caller's to close. Without reset the
// buffer, positions and traces carry over to the new socket.
void CSocketStream::Attach(transport::SocketHandle socket, bool closeOld, bool reset) {
    if (closeOld && m_socket != transport::kInvalidSocket) transport::net::Close(m_socket);
    m_socket = socket;
    if (reset) Reset(true);
}

// Readies the stream for a new packet. The form for reading keeps the write trace, so that the
// request can still be dumped together with its reply; the form for writing starts both traces
// afresh. m_transfer starts at 0 rather than kBodyStart because the bytes ahead of the body are
// transferred too.
void CSocketStream::Reset(bool forWriting) {
    m_dataEnd = kBodyStart;
    m_cursor = kBodyStart;
    m_writeEnd = kBodyStart;
    m_blockEnd = kNoBlock;
    m_transfer = 0;
    m_headerDone = false;
    m_frameBuilt = false;
    if (forWriting) {
        m_traceMode = kTraceWrite;
        m_readTrace.clear();
        m_writeTrace.clear();
        m_committedWriteTrace = 0;
    } else {
        m_traceMode = kTraceRead;
        m_readTrace.clear();
    }
}

// Fixes the end of the written packet at the cursor and marks how much of the write trace belongs
// to it. TraceText later cuts the trace back to this mark, so this has to run after the last field
// is written.
void CSocketStream::ResetWrite() {
    m_writeEnd = m_cursor;
    if (m_traceMode == kTraceWrite) m_committedWriteTrace = m_writeTrace.Mark();
}

bool CSocketStream::IsTransferComplete() const {
    // With no received data the question is about sending, so the transfer is measured against the
    // written end; otherwise against the end of the received data.
    if (m_dataEnd == kBodyStart) return m_transfer >= m_writeEnd;
    return m_transfer >= m_dataEnd;
}

// The result is that of net::Wait: 1 ready, 0 time-out, -1 error. Parts of a millisecond are
// rounded up, so 1500 microseconds wait for up to 2 ms.
int CSocketStream::Select(bool forReading, int64_t microseconds) const {
    return transport::net::Wait(m_socket, forReading, microseconds);
}

bool CSocketStream::HasBytesWaiting() const {
    // Before every request: one system call, not a poll and then a read.
    return m_socket != transport::kInvalidSocket && transport::net::HasBytesWaiting(m_socket);
}

// The header and the stream each have their own synchro and key, and setting one pair leaves the
// other alone. The member arrays give the lengths copied, so the caller's buffers must be at least
// as long.
void CSocketStream::SetKeySync(const uint8_t synchro[8], const uint8_t key[32], bool headerSlot) {
    auto& s = headerSlot ? m_headerSync : m_streamSync;
    auto& k = headerSlot ? m_headerKey : m_streamKey;
    std::memcpy(s.data(), synchro, s.size());
    std::memcpy(k.data(), key, k.size());
}

void CSocketStream::GetKeySync(uint8_t synchro[8], uint8_t key[32], bool headerSlot) const {
    const auto& s = headerSlot ? m_headerSync : m_streamSync;
    const auto& k = headerSlot ? m_headerKey : m_streamKey;
    std::memcpy(synchro, s.data(), s.size());
    std::memcpy(key, k.data(), k.size());
}

// ---------------------------------------------------------------- limits

bool CSocketStream::CanRead(uint32_t n, bool applyBlock) const {
    // Added in 64 bits: a length near 4294967295 taken from a packet would wrap in 32 bits and
    // pass the check. A read must end within the received data and, unless applyBlock is false,
    // within the open block.
    const uint64_t end = static_cast<uint64_t>(m_cursor) + n;
    if (end > m_dataEnd) return false;
    if (applyBlock && m_blockEnd != kNoBlock && end > m_blockEnd) return false;
    return true;
}

// Writing is bounded by the buffer alone, not by received data or an open block. A field may end
// exactly at m_bufferEnd.
bool CSocketStream::CanWrite(uint32_t n) const { return static_cast<uint64_t>(m_cursor) + n <= m_bufferEnd; }

// ---------------------------------------------------------------- readers

bool CSocketStream::ReadByte(uint8_t& target, bool eventForm) {
    // The event loop reads the next event code with the previous one still in
    // the target; only the placeholder '_' keeps the block limit in force.
    const bool applyBlock = !eventForm || target == '_';
    // The choice above looks at target before it is overwritten, so in the event form the caller
    // must pass an initialized byte. Past the block's end the received data still limits the read.
    if (!CanRead(1, applyBlock)) return false;
    target = m_area[m_cursor++];
    TraceBytes(eventForm ? 'E' : 'B', &target, 1);
    return true;
}

bool CSocketStream::ReadChar(char& target) {
    if (!CanRead(1)) return false;
    target = static_cast<char>(m_area[m_cursor++]);
    TraceString('C', &target, 1);
    return true;
}

bool CSocketStream::ReadWord(uint16_t& target) {
    if (!CanRead(2)) return false;
    // High byte first: 0x12 0x34 gives 0x1234.
    target = static_cast<uint16_t>((m_area[m_cursor] << 8) | m_area[m_cursor + 1]);
    m_cursor += 2;
    TraceValue('W', target);
    return true;
}

// Reinterprets the word as signed, so 0xFFFE becomes -2. The trace entry comes from ReadWord and
// shows the unsigned 65534.
bool CSocketStream::ReadShort(int16_t& target) {
    uint16_t v;
    if (!ReadWord(v)) return false;
    target = static_cast<int16_t>(v);
    return true;
}

// Looks ahead without moving the cursor or adding to the trace. The open block is ignored, so the
// word after its end can be seen while it is still open.
bool CSocketStream::PeekWord(uint16_t& target) const {
    if (!CanRead(2, false)) return false;
    target = static_cast<uint16_t>((m_area[m_cursor] << 8) | m_area[m_cursor + 1]);
    return true;
}

bool CSocketStream::PeekByte(uint8_t& target) const {
    if (!CanRead(1, false)) return false;
    target = m_area[m_cursor];
    return true;
}

bool CSocketStream::ReadDWord(uint32_t& target) {
    if (!CanRead(4)) return false;
    const uint8_t* p = &m_area[m_cursor];
    // Each byte is widened to unsigned before the shift; as a plain int, a first byte of 0x80 or
    // more would be shifted into the sign bit.
    target = (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
    m_cursor += 4;
    TraceValue('D', static_cast<int32_t>(target));
    return true;
}

// First byte: low nibble of the magnitude in bits 7-4, sign in bit 3, the
// count of following bytes in bits 2-0 (for 64 bits, 7 stands for 8 bytes).
bool CSocketStream::ReadPackedRaw(bool is64, uint64_t& value, bool& negative) {
    if (!CanRead(1)) return false;
    const uint8_t first = m_area[m_cursor];
    const uint32_t n = first & 7u;
    const uint32_t count = (is64 && n == 7) ? 8 : n;
    // Checked for the first byte and its followers together before the cursor moves, so a value
    // cut short leaves the cursor where it was.
    if (!CanRead(1 + count)) return false;
    uint64_t rest = 0;
    for (uint32_t i = 0; i < count; ++i) rest |= uint64_t{m_area[m_cursor + 1 + i]} << (8 * i);
    // The following bytes come lowest first and sit above the nibble: 0x41 0x06 gives (6 << 4) | 4
    // = 100, and 0x49 0x06 is the same with the sign bit set.
    value = (rest << 4) | (first >> 4);
    negative = (first & 8u) != 0;
    m_cursor += 1 + count;
    return true;
}

bool CSocketStream::ReadPacked32(int32_t& target) {
    uint64_t raw;
    bool negative;
    if (!ReadPackedRaw(false, raw, negative)) return false;
    const uint32_t m = static_cast<uint32_t>(raw);
    uint32_t v = m;
    // A sign with magnitude 0 stands for the null value, the smallest integer, so the single byte
    // 0x08 reads as -2147483648. Others are negated in unsigned arithmetic, which cannot overflow.
    if (negative) v = (m == 0) ? 0x80000000u : (0u - m);
    target = static_cast<int32_t>(v);
    TraceValue('L', target);
    return true;
}

// Sets the target to 0 when the read fails, where ReadPacked32Opt leaves it as it was. The 32-bit
// null value is widened as the number -2147483648, not turned into the 64-bit null.
bool CSocketStream::ReadPacked32To64(int64_t& target) {
    int32_t v;
    if (!ReadPacked32(v)) {
        target = 0;
        return false;
    }
    target = v;
    return true;
}

bool CSocketStream::ReadPacked32Opt(int64_t& target) {
    int32_t v;
    if (!ReadPacked32(v)) return false;
    target = v;
    return true;
}

bool CSocketStream::ReadPacked64(int64_t& target) {
    uint64_t m;
    bool negative;
    if (!ReadPackedRaw(true, m, negative)) return false;
    uint64_t v = m;
    // Same null rule as in 32 bits, here with the smallest 64-bit integer.
    if (negative) v = (m == 0) ? 0x8000000000000000ull : (0ull - m);
    target = static_cast<int64_t>(v);
    TraceValue('G', target);
    return true;
}

// Unsigned values travel as signed ones with the same bits: 4294967295 is sent as -1 and cast back
// here. The trace shows the signed form.
bool CSocketStream::Read(uint32_t& v) {
    int32_t s;
    if (!ReadPacked32(s)) return false;
    v = static_cast<uint32_t>(s);
    return true;
}

bool CSocketStream::Read(uint64_t& v) {
    int64_t s;
    if (!ReadPacked64(s)) return false;
    v = static_cast<uint64_t>(s);
    return true;
}

bool CSocketStream::ReadDouble(double& target) {
    if (!CanRead(8)) return false;
    // Copied rather than read through a pointer, since the cursor may stand at an address not
    // aligned for a double.
    std::memcpy(&target, &m_area[m_cursor], 8);
    TraceBytes('B', &m_area[m_cursor], 8);
    m_cursor += 8;
    TraceDouble('D', target);
    return true;
}

// With n = 0 nothing is copied and target may be null. Passing trace as false keeps the content
// out of the field trace.
bool CSocketStream::ReadBytes(uint32_t n, void* target, bool trace) {
    if (!CanRead(n)) return false;
    if (n) std::memcpy(target, &m_area[m_cursor], n);
    if (trace) TraceBytes('B', &m_area[m_cursor], n);
    m_cursor += n;
    return true;
}

// The target needs n + 1 bytes: the field carries no terminator of its own and one is added here.
bool CSocketStream::ReadFixedString(uint32_t n, char* target) {
    if (!CanRead(n)) return false;
    if (n) std::memcpy(target, &m_area[m_cursor], n);
    target[n] = '\0';
    m_cursor += n;
    TraceString('S', target, n);
    return true;
}

bool CSocketStream::ReadString(uint32_t n, char* target) {
    if (n < 1) return false;
    // n is the longest text without its terminator, so n + 1 bytes are searched, but never past
    // the received data. With n = 3, "abc" and its zero are accepted, while "abcd" fails because
    // no zero is among the first four bytes. The target needs room for n + 1 bytes.
    const uint64_t scanEnd = std::min<uint64_t>(static_cast<uint64_t>(m_cursor) + n + 1, m_dataEnd);
    if (scanEnd <= m_cursor) return false;
    const uint8_t* const from = &m_area[m_cursor];
    const void* const zero = std::memchr(from, 0, static_cast<size_t>(scanEnd - m_cursor));
    if (!zero) return false;
    const uint32_t total = static_cast<uint32_t>(static_cast<const uint8_t*>(zero) - from) + 1;
    // The terminator has to lie within the open block too; until this check passes neither the
    // target nor the cursor has changed.
    if (m_blockEnd != kNoBlock && static_cast<uint64_t>(m_cursor) + total > m_blockEnd) return false;
    std::memcpy(target, &m_area[m_cursor], total);
    m_cursor += total;
    TraceString('Z', target, n);
    return true;
}

bool CSocketStream::GetBytes(const uint8_t*& position, uint32_t n) {
    // Bounded by the open block as well, so a length inside an event cannot
    // run past the event's own frame.
    if (!CanRead(n)) return false;
    // Points into m_area instead of copying, so the bytes hold only until the buffer is reused or
    // the stream is gone. No trace entry is made.
    position = &m_area[m_cursor];
    m_cursor += n;
    return true;
}

// ---------------------------------------------------------------- writers

bool CSocketStream::WriteByte(uint8_t v) {
    if (!CanWrite(1)) return false;
    m_area[m_cursor++] = v;
    TraceBytes('B', &v, 1);
    return true;
}

bool CSocketStream::WriteChar(char v) {
    if (!CanWrite(1)) return false;
    m_area[m_cursor++] = static_cast<uint8_t>(v);
    TraceString('C', &v, 1);
    return true;
}

bool CSocketStream::WriteWord(uint16_t v) {
    if (!CanWrite(2)) return false;
    // High byte first, the order ReadWord expects.
    m_area[m_cursor] = static_cast<uint8_t>(v >> 8);
    m_area[m_cursor + 1] = static_cast<uint8_t>(v);
    m_cursor += 2;
    TraceValue('W', v);
    return true;
}

bool CSocketStream::WriteDWord(uint32_t v) {
    if (!CanWrite(4)) return false;
    for (int i = 0; i < 4; ++i) m_area[m_cursor + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
    m_cursor += 4;
    TraceValue('D', static_cast<int32_t>(v));
    return true;
}

// Writes the form that ReadPackedRaw takes apart. For 1000 = 0x3E8 the low nibble is 8 and the
// rest 0x3E, which needs one byte, so 0x81 0x3E is written; zero takes the single byte 0x00. The
// byte count stops at 8, which also keeps the shift below 64 bits.
bool CSocketStream::WritePackedRaw(bool is64, uint64_t magnitude, bool negative) {
    const uint64_t rest = magnitude >> 4;
    uint32_t n = 0;
    while (n < 8 && (rest >> (8 * n)) != 0) ++n;
    uint32_t code = n;
    // The count has three bits and cannot say 8, so 7 has to mean eight bytes. When the rest fills
    // only seven, the eighth is written as zero.
    if (is64 && n >= 7) {
        n = 8;  // seven bytes are written as eight, flagged 7
        code = 7;
    }
    if (!CanWrite(1 + n)) return false;
    m_area[m_cursor] = static_cast<uint8_t>(((magnitude & 0xFu) << 4) | (negative ? 8u : 0u) | code);
    for (uint32_t i = 0; i < n; ++i) m_area[m_cursor + 1 + i] = static_cast<uint8_t>(rest >> (8 * i));
    m_cursor += 1 + n;
    return true;
}

// Takes one to five bytes, as a 32-bit magnitude leaves at most four bytes above its low nibble.
// The null value becomes 0x08, distinct from 0x00 for zero.
bool CSocketStream::WritePacked32(int32_t v) {
    const bool negative = v < 0;
    // The smallest value is the null value: sign set, magnitude 0.
    const uint32_t m = v == INT32_MIN ? 0u : negative ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
    if (!WritePackedRaw(false, m, negative)) return false;
    TraceValue('L', v);
    return true;
}

// Takes one to seven bytes or nine; eight do not occur because a seven-byte rest is written as
// eight.
bool CSocketStream::WritePacked64(int64_t v) {
    const bool negative = v < 0;
    const uint64_t m = v == INT64_MIN ? 0u : negative ? 0ull - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    if (!WritePackedRaw(true, m, negative)) return false;
    TraceValue('G', v);
    return true;
}

bool CSocketStream::WriteDouble(double v) {
    if (!CanWrite(8)) return false;
    std::memcpy(&m_area[m_cursor], &v, 8);
    m_cursor += 8;
    TraceDouble('D', v);
    return true;
}

// The trace reads the copy in the buffer, before the cursor moves past it. With n = 0 the source
// may be null.
bool CSocketStream::WriteBytes(uint32_t n, const void* source, bool trace) {
    if (!CanWrite(n)) return false;
    if (n) std::memcpy(&m_area[m_cursor], source, n);
    if (trace) TraceBytes('B', &m_area[m_cursor], n);
    m_cursor += n;
    return true;
}

bool CSocketStream::WriteFixedString(uint32_t n, const char* source) {
    if (!CanWrite(n)) return false;
    if (n) std::memcpy(&m_area[m_cursor], source, n);
    TraceString('S', reinterpret_cast<const char*>(&m_area[m_cursor]), n);
    m_cursor += n;
    return true;
}

bool CSocketStream::WriteString(uint32_t n, const char* source) {
    // Longer texts are cut to n characters: "abcdef" with n = 3 is sent as "abc" and a zero, which
    // ReadString accepts with the same n. A null source is sent as an empty text.
    const uint32_t len = source ? static_cast<uint32_t>(strnlen(source, n)) : 0;
    if (!CanWrite(len + 1)) return false;
    if (len) std::memcpy(&m_area[m_cursor], source, len);
    m_area[m_cursor + len] = 0;
    TraceString('Z', reinterpret_cast<const char*>(&m_area[m_cursor]), n);
    m_cursor += len + 1;
    return true;
}

// ---------------------------------------------------------------- positions and blocks

bool CSocketStream::SetCursor(Position position) {
    // Only the buffer's bounds are checked here. A cursor set past the received data is allowed,
    // and the next read then fails in CanRead.
    if (position < kBodyStart || position >= m_bufferEnd) return false;
    m_cursor = position;
    return true;
}

// Reads a length of one or two bytes and sets the limit that CanRead applies to the fields after
// it. A one-byte length of 10 read at position 50 puts the end at 61, as the length does not count
// itself. The claim is not compared with the received data here; CanRead checks both limits.
bool CSocketStream::OpenBlock(bool replace, int lengthSize) {
    uint32_t length;
    if (lengthSize == 1) {
        if (!CanRead(1)) return false;
        length = m_area[m_cursor];
        m_cursor += 1;
        TraceValue('-', length);
    } else if (lengthSize == 2) {
        if (!CanRead(2)) return false;
        length = (uint32_t{m_area[m_cursor]} << 8) | m_area[m_cursor + 1];
        m_cursor += 2;
        TraceValue('+', length);
    } else {
        return false;
    }
    // An inner block opened without replace is read within the outer limit.
    if (m_blockEnd == kNoBlock || replace) m_blockEnd = m_cursor + length;
    return true;
}

// Meant as a loop condition: true while the open block has bytes left. A block that is used up
// gives false in either form.
bool CSocketStream::InBlock(bool strict) {
    if (m_blockEnd != kNoBlock && m_cursor < m_blockEnd) {
        TraceValue('~', static_cast<int64_t>(m_blockEnd) - m_cursor);
        return true;
    }
    if (FieldTrace* t = ActiveTrace()) t->Literal("~nul");
    // With no block open, the lenient form answers true, while the strict form insists on an open
    // block.
    return !strict && m_blockEnd == kNoBlock;
}

// Drops the limit and skips whatever the reader left unread, so the cursor stands at the next
// block. With the end at 61 and the cursor at 55 it moves to 61. There is one limit only: closing
// does not bring back an outer block.
bool CSocketStream::CloseBlock() {
    if (m_blockEnd == kNoBlock) return false;
    const Position end = m_blockEnd;
    TraceValue('.', static_cast<int64_t>(end) - m_cursor);
    m_blockEnd = kNoBlock;
    // The event form of ReadByte and SetCursor can both carry the cursor past the end; it is then
    // left in place and the failure reported.
    if (m_cursor > end) return false;
    // A length that claims more than arrived still leaves the cursor in the data.
    m_cursor = std::min(end, std::max(m_dataEnd, m_cursor));
    return true;
}

// Fills in the length once the block is written. The caller has left one or two bytes free at
// start and written the content after them: start 100, two bytes and a cursor at 112 give a length
// of 10. A length too large for its field fails with nothing changed.
bool CSocketStream::PatchBlockLength(Position start, bool twoByte) {
    const uint32_t size = twoByte ? 2 : 1;
    if (start < kBodyStart || m_cursor < start + size) return false;
    const uint32_t length = m_cursor - start - size;
    if (length > (twoByte ? 0xFFFFu : 0xFFu)) return false;
    const Position end = m_cursor;
    m_cursor = start;
    // The ordinary writers are used at the moved cursor, so the length shows up in the trace after
    // the fields it covers.
    const bool ok = twoByte ? WriteWord(static_cast<uint16_t>(length)) : WriteByte(static_cast<uint8_t>(length));
    m_cursor = end;
    return ok;
}

// Loads a body that did not come through the socket, to be read with the same readers. Bad
// arguments are refused before Reset, so the old content survives them.
bool CSocketStream::SetExternalData(const void* data, uint32_t length) {
    if (length > kMaxBody || (length > 0 && data == nullptr)) return false;
    Reset(false);
    if (length) std::memcpy(&m_area[kBodyStart], data, length);
    m_dataEnd = kBodyStart + length;
    // Makes IsTransferComplete true, as nothing is left to receive.
    m_transfer = m_dataEnd;
    return true;
}

// ---------------------------------------------------------------- trace

FieldTrace* CSocketStream::ActiveTrace() {
    if (m_traceMode == kTraceRead) return &m_readTrace;
    if (m_traceMode == kTraceWrite) return &m_writeTrace;
    // In any other mode nothing is traced, so callers have to check for null.
    return nullptr;
}

void CSocketStream::TraceValue(char letter, int64_t value) {
    FieldTrace* t = ActiveTrace();
    if (!t) return;
    // '>' when reading and '<' when writing start a new line, except at the very beginning of the
    // trace.
    const bool countLine = (t == &m_readTrace && letter == '>') || (t == &m_writeTrace && letter == '<');
    if (countLine && !t->empty()) t->Literal("\r\n");
    t->Value(letter, value);
}

void CSocketStream::TraceBytes(char letter, const uint8_t* bytes, uint32_t n) {
    FieldTrace* t = ActiveTrace();
    if (!t) return;
    // Each event code starts a line of its own.
    if (letter == 'E') t->Literal("\n");
    t->Bytes(letter, bytes, n);
}

void CSocketStream::TraceString(char letter, const char* text, uint32_t n) {
    // A field of no bytes has no text: what lies at its place belongs to no field.
    if (FieldTrace* t = ActiveTrace()) t->String(letter, n == 0 ? "" : text, n);
}

void CSocketStream::TraceDouble(char letter, double value) {
    if (FieldTrace* t = ActiveTrace()) t->Double(letter, value);
}

// Bit 1 stands for the read trace and bit 2 for the write trace, the same bits that ClearTrace
// takes as its mask.
uint32_t CSocketStream::TraceFlags() const {
    return (m_readTrace.empty() ? 0u : 1u) | (m_writeTrace.empty() ? 0u : 2u);
}

// 1 selects the read trace, any other value the write trace. The latter is really shortened here,
// and the mark is 0 until ResetWrite has run.
std::string CSocketStream::TraceText(int which) {
    if (which == 1) return m_readTrace.Text();
    // Entries made after the request was finished (send counts) are dropped.
    m_writeTrace.Truncate(m_committedWriteTrace);
    return m_writeTrace.Text();
}

void CSocketStream::ClearTrace(uint32_t mask) {
    if (mask & 1u) m_readTrace.clear();
    if (mask & 2u) {
        m_writeTrace.clear();
        // The mark refers to entries that are now gone and must not outlive them.
        m_committedWriteTrace = 0;
    }
}

namespace {
// Replies whose unread bytes are session secrets (login challenge and key
// blob, resume token, password digests): the dump gives their count only.
bool UnreadBytesAreSecret(uint8_t code) {
    // Codes not listed have their unread bytes printed, so a new request whose reply carries
    // secrets has to be added here.
    switch (code) {
        case 1:
        case 3:
        case 46:
        case 63:
        case 64:
        case 106:
        case 131:
        case 133: return true;
        default: return false;
    }
}
}  // namespace

// Writes the traces and clears them as it goes, so the same exchange is not dumped twice; a second
// call prints only the leading lines.
void CSocketStream::DumpTrace(std::ostream& out) {
    out << "\nRQ: " << unsigned{m_requestCode};
    out << "\nSG: " << unsigned{m_packetFlags};
    if (const int err = transport::GetSocketError(); err != 0) out << "\nER: " << err;
    // Noted before the traces are cleared below, as the flush at the end depends on it.
    const bool any = !m_readTrace.empty() || !m_writeTrace.empty();
    if (!m_writeTrace.empty()) {
        out << "\nWR: " << TraceText(2);
        ClearTrace(2);
    }
    if (!m_readTrace.empty()) {
        out << "\nRD: " << m_readTrace.Text();
        // Signed, because the cursor can stand beyond the received data; the count is then
        // negative and no bytes are listed.
        const int64_t left = static_cast<int64_t>(m_dataEnd) - m_cursor;
        out << "\nLFT: " << left;
        if (left > 0 && !UnreadBytesAreSecret(m_requestCode)) {
            out << "\n";
            // At most 1000 bytes are listed, while the LFT line gives the full count.
            const int64_t shown = std::min<int64_t>(left, 1000);
            for (int64_t i = 0; i < shown; ++i) {
                if (i) out << ',';
                // The conversion prints a number; a plain uint8_t would come out as a character.
                out << unsigned{m_area[m_cursor + i]};
            }
        }
        ClearTrace(1);
    }
    if (any) {
        out << "\n ";
        out.flush();
    }
}

}  // namespace qxa
