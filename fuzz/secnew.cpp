// The security record of R_SEC_NEW over outside bytes, checked against
// reference lists that every market, type and board id below 16 passes (so
// the bytes reach the boards and the tail): any record either decodes or
// throws its label; it never reads past its block and never crashes.
#include <cstdint>
#include <cstdlib>
#include <exception>

#include "tradeclient/records/SecurityRecord.h"
#include "transport/SocketStream.h"

using namespace qxa;

namespace {

ReaderContext Lists() {
    ReaderContext l;
    l.markets.resize(16);
    l.secTypes.resize(18);
    l.boards.resize(16);
    for (uint8_t i = 0; i < 16; ++i) {
        l.markets[i].id = i;
        l.markets[i].keyColumn = 30;
        l.markets[i].currency = uint8_t(i % 9);
        l.boards[i].id = i;
        l.boards[i].kindBits = uint16_t(i * 0x41);
    }
    for (uint8_t i = 0; i < 18; ++i) l.secTypes[i].id = i;
    l.columnIndex = [](uint8_t id) { return id == 30 || id == 14 ? 0 : -1; };
    l.systemVersion = 619;
    return l;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const ReaderContext lists = Lists();
    if (size < 2 || size > CSocketStream::kMaxBody) return 0;
    CSocketStream stream;
    if (!stream.SetExternalData(data, static_cast<uint32_t>(size))) return 0;
    // The first two bytes are the record's size, as the event loop opens it.
    if (!stream.OpenBlock(false, 2)) return 0;
    const auto end = stream.GetBlockEnd();
    try {
        DecodeSecurityRecord(stream, lists);
    } catch (const std::exception&) {
        // A record the reader refuses fails its poll with its label: a failure, not a fault.
    }
    if (stream.GetCursor() > stream.GetDataEnd() || stream.GetCursor() > end) std::abort();
    return 0;
}
