// Replies of RQ_CLIENT_HOLDINGS and RQ_CLIENT_LIMITS built from outside bytes
// are read as the request's reply. Any input reads to an end or stops at a
// label; nothing reads past the reply; the end record, when it came, is the
// last of the list and carries nothing; a list holds no more records than
// the reply has bytes.
//
// The input: a byte whose bit 0 chooses the limits reply, bits 1 and 2 the
// start-up flag word's bits 2 and 4, and bit 3 a holdings request for one
// security (no money block); the rest is the reply's body.
#include <cstdint>
#include <cstdlib>
#include <type_traits>

#include "model/ClientHoldings.h"
#include "model/ClientLimits.h"
#include "tradeclient/requests/HoldingsRequests.h"
#include "transport/SocketStream.h"

using namespace qxa;

namespace {

template <typename Result>
void CheckList(const Result& result, size_t replySize) {
    using Record = typename decltype(result.records)::value_type;
    if (result.records.size() > replySize) std::abort();
    for (size_t i = 0; i < result.records.size(); ++i) {
        const Record& r = result.records[i];
        if (!r.IsListEnd()) continue;
        if (i + 1 != result.records.size()) std::abort();
        Record end{};
        end.clientId = r.clientId;
        if constexpr (std::is_same_v<Record, CHoldingsRecord>) end.expirationExtra = 0;
        if (!(r == end)) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size - 1 > CSocketStream::kMaxBody) return 0;
    const uint8_t choice = data[0];
    uint16_t flags = 0;
    if (choice & 2) flags |= kStartupFlagExtras;
    if (choice & 4) flags |= kStartupFlagLimits;
    CSocketStream stream;
    if (!stream.SetExternalData(data + 1, static_cast<uint32_t>(size - 1))) return 0;
    if (choice & 1) {
        CClientLimits result;
        ReadClientLimitsReply(stream, flags, result);
        CheckList(result, size - 1);
    } else {
        CClientHoldings result;
        result.securityId = (choice & 8) ? 1 : CClientHoldingsRequest::kAllSecurities;
        const char* failed = ReadClientHoldingsReply(stream, flags, result);
        CheckList(result, size - 1);
        if (failed == nullptr && (choice & 8) && !(result.money == CHoldingsMoney{})) std::abort();
    }
    if (stream.GetCursor() > stream.GetDataEnd()) std::abort();
    return 0;
}
