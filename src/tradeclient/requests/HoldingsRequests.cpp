// RQ_CLIENT_HOLDINGS and RQ_CLIENT_LIMITS: the requests, their reply readers
// and the paging of their lists.
#include "tradeclient/requests/HoldingsRequests.h"

#include <set>
#include <utility>

#include "cache/stores/TSCache.h"
#include "tradeclient/poll/SecurityInquiry.h"
#include "tradeclient/session/GatedRun.h"
#include "tradeclient/session/TSClient.h"
#include "transport/SocketStream.h"

namespace qxa {

namespace {

// The labels with a number tell which step of a holdings reply could not be read: 1 the money
// block, 2 the fixed fields of a record, 3 to 6 its optional parts in the order they come.
constexpr const char* kHoldingsName = "RQ_CLIENT_HOLDINGS";
constexpr const char* kLimitsName = "RQ_CLIENT_LIMITS";
constexpr const char* kHoldingsMoneyLabel = "RQ_CLIENT_HOLDINGS return incorrect buffer (1)";
constexpr const char* kHoldingsRecordLabel = "RQ_CLIENT_HOLDINGS return incorrect buffer (2)";
constexpr const char* kHoldingsExpirationLabel = "RQ_CLIENT_HOLDINGS return incorrect buffer (3)";
constexpr const char* kHoldingsExtraLabel = "RQ_CLIENT_HOLDINGS return incorrect buffer (4)";
constexpr const char* kHoldingsOptionLabel = "RQ_CLIENT_HOLDINGS return incorrect buffer (5)";
constexpr const char* kHoldingsSpotLabel = "RQ_CLIENT_HOLDINGS return incorrect buffer (6)";
constexpr const char* kLimitsLabel = "RQ_CLIENT_LIMITS return incorrect buffer";

// Parts of a holdings record that its part mask switches on.
constexpr uint8_t kPartExpiration = 0x1;
// Each bit stands for a group of fields at the end of the record. A part mask of 0x5 means the
// expiration and option margin parts follow and the other two are absent.
constexpr uint8_t kPartExtra6 = 0x2;
constexpr uint8_t kPartOptionMargin = 0x4;
constexpr uint8_t kPartSpot = 0x8;

// A reply may hold no record at all: an empty body is an answer.
constexpr RequestRule kHoldingsRule{kGateSession | kGateSnapshot, OnRequestError::EndSession, 0};

// The fold over && reads from left to right and stops at the first failure, so the order of the
// arguments is the order of the reply, and the values after the failed one keep what they had.
template <typename... Values>
bool ReadAll(CSocketStream& s, Values&... values) {
    return (s.ReadPacked64(values) && ...);
}

// The start of a record: false when the reply's data ends there.
bool ReadListClient(CSocketStream& s, uint32_t& client) { return s.Read(client); }

// The caller has reset the stream and written the body before this call, and holds the session's
// lock until it has read the reply from the same stream.
void SendAndCheck(CTSClient& session, uint32_t code, const char* name, const char* failed)
    QXA_REQUIRES(session.GetLock()) {
    session.Stream().ResetWrite();
    // A negative result is a request the executor did not run: there is no reply to read.
    if (!IsAnswer(kHoldingsRule, session.ExecuteRequest(code, name, kSessionTimeout))) session.Fail(failed, false);
}

// The reply does not repeat these fields, and the reader needs them: kind and securityId decide
// whether it expects the money block. They must therefore be filled in before the reply is read.
// callerValue and callerByte are not sent; they only travel from the request to the result.
CClientHoldings HoldingsHeader(const CClientHoldingsRequest& r) {
    CClientHoldings out;
    out.kind = r.kind;
    out.clientId = r.clientId;
    out.callerValue = r.callerValue;
    out.callerByte = r.callerByte;
    out.securityId = r.securityId;
    return out;
}

// Only the client id goes out with a limits request. The other fields are handed back to the
// caller as given, and the limits reader does not look at them.
CClientLimits LimitsHeader(const CClientLimitsRequest& r) {
    CClientLimits out;
    out.kind = r.kind;
    out.clientId = r.clientId;
    out.callerValue = r.callerValue;
    out.callerByte = r.callerByte;
    return out;
}

// What makes a record the same one on a later page: the client alone for limits, the client with
// the security for holdings.
uint32_t KeyOf(const CLimitRecord& r) { return r.clientId; }
std::pair<uint32_t, uint16_t> KeyOf(const CHoldingsRecord& r) { return {r.clientId, r.securityId}; }

// Asks for page after page of one list: `page` makes one exchange (none: the
// session is aborting). The records come in order, each key once, the end
// record last; the first page's other fields are kept.
template <typename Result, typename Page>
std::optional<Result> AllPages(CTSClient& session, const char* name, Page&& page) {
    using Record = typename decltype(Result::records)::value_type;
    using Key = decltype(KeyOf(Record{}));
    // Empty until the first page has come, which is how the loop knows whose header and money to
    // keep.
    std::optional<Result> all;
    // Kept across all the pages, so a record the server repeats on a later page is dropped and the
    // first one stays.
    std::set<Key> seen;
    for (uint32_t n = 1; n <= kMaxListPages; ++n) {
        // Each call takes and releases the session's lock by itself, so none may be held here by
        // this function. The request is the same for each page.
        std::optional<Result> reply = page();
        if (!reply) return std::nullopt;
        // The records are taken out before the first reply is moved into the result; its list is
        // then emptied, and the loop below alone decides what goes in.
        std::vector<Record> records = std::move(reply->records);
        if (!all) {
            all = std::move(*reply);
            all->records.clear();
        }
        size_t fresh = 0;
        for (Record& r : records) {
            // The end record is added without a key check and finishes the list, even on a page
            // that brought nothing else.
            if (r.IsListEnd()) {
                all->records.push_back(r);
                return all;
            }
            // If page 1 brings securities 100 and 101 of a client and page 2 brings 101 and 102,
            // page 2 counts one fresh record and the result holds three. A page that is partly a
            // repeat does not stop the paging.
            if (seen.insert(KeyOf(r)).second) {
                all->records.push_back(std::move(r));
                ++fresh;
            }
        }
        // A server that answers with the same page again is stopped here after the second request,
        // and so is an empty page. An empty first page gives a result without records, not a
        // missing one. The lock is taken again for the log, because the page has released it.
        if (fresh == 0) {
            CWriteGuard guard(session.GetLock());
            session.LogLine() << name << ": page " << n << " brought nothing new, " << all->records.size()
                              << " records kept.";
            session.Log().flush();
            return all;
        }
    }
    // The result is handed out although the list was not finished; the caller can tell by the
    // missing end record.
    CWriteGuard guard(session.GetLock());
    session.LogLine() << name << ": no end of the list after " << kMaxListPages << " pages, " << all->records.size()
                      << " records kept.";
    session.Log().flush();
    return all;
}

}  // namespace

const char* ReadClientHoldingsReply(CSocketStream& s, uint16_t flags, CClientHoldings& result) {
    const bool extras = (flags & kStartupFlagExtras) != 0;
    // The money block comes once, ahead of the records, and only for kind 0 with all securities
    // asked for. Reading it in another case would consume the bytes of the first records.
    if (result.kind == 0 && result.securityId == CClientHoldingsRequest::kAllSecurities) {
        CHoldingsMoney& m = result.money;
        if (!ReadAll(s, m.moneyCurrent, m.moneyBlocked, m.moneyFree, m.collateralCurrent, m.collateralBlocked,
                     m.collateralFree, m.spotBuyLimit, m.spotBuyLimitUsed))
            return kHoldingsMoneyLabel;
    }
    for (;;) {
        uint32_t client = 0;
        // Data that ends where a record would start is the normal end of a page. Once the client
        // id has been read, a missing field is a failure with its own label.
        if (!ReadListClient(s, client)) return nullptr;
        if (client == CHoldingsRecord::kListEnd) {
            CHoldingsRecord end;
            end.clientId = client;
            end.expirationExtra = 0;
            result.records.push_back(end);
            return nullptr;
        }
        CHoldingsRecord r;
        r.clientId = client;
        uint8_t parts = 0;
        // The extra fields stand between the fixed ones, not after them, so the flag must be the
        // one the session started with: a wrong one would shift each later field. The part mask
        // comes last and tells what follows.
        const bool fixed = s.ReadWord(r.securityId) &&
                           ReadAll(s, r.startNet, r.todayBuy, r.todaySell, r.totalNet, r.openBuys, r.openSells) &&
                           (!extras || ReadAll(s, r.extra1, r.extra2)) && ReadAll(s, r.varMargin) &&
                           (!extras || (ReadAll(s, r.extra3, r.extra4) && s.ReadPacked32(r.extra5))) &&
                           s.ReadByte(parts);
        if (!fixed) return kHoldingsRecordLabel;
        if ((parts & kPartExpiration) != 0) {
            // The extra value follows only a position of zero or more. With a position of -3 it
            // stays 0 and the next bytes already belong to the next part.
            r.expirationExtra = 0;
            if (!s.ReadPacked64(r.expirationPos)) return kHoldingsExpirationLabel;
            if (r.expirationPos >= 0 && !s.ReadPacked32(r.expirationExtra)) return kHoldingsExpirationLabel;
        }
        if ((parts & kPartExtra6) != 0 && !s.ReadPacked64(r.extra6)) return kHoldingsExtraLabel;
        if ((parts & kPartOptionMargin) != 0 && !s.ReadPacked64(r.optMargin)) return kHoldingsOptionLabel;
        if ((parts & kPartSpot) != 0 && !ReadAll(s, r.netto, r.sellSpotLimit, r.usedSellSpotLimit, r.kgo))
            return kHoldingsSpotLabel;
        result.records.push_back(r);
    }
}

// Two independent groups follow the client id: flag 2 brings the first, flag 4 the second, and
// flags of 6 both, in this order. With neither set, a record is the client id alone.
const char* ReadClientLimitsReply(CSocketStream& s, uint16_t flags, CClientLimits& result) {
    for (;;) {
        CLimitRecord r;
        if (!ReadListClient(s, r.clientId)) return nullptr;
        if (r.IsListEnd()) {
            result.records.push_back(r);
            return nullptr;
        }
        if ((flags & kStartupFlagExtras) != 0 && !ReadAll(s, r.cbpLimit, r.cbpUsed, r.cbpPlanned, r.fobVarMargin))
            return kLimitsLabel;
        if ((flags & kStartupFlagLimits) != 0) {
            const bool read = s.ReadWord(r.coverage) && s.ReadPacked32(r.liquidityC) &&
                              ReadAll(s, r.profit, r.moneyCurrent, r.moneyReserve, r.moneyFree, r.collatCurrent,
                                      r.collatBlocked, r.collatFree, r.optionsPremium, r.exchangeFee, r.fortsVarMargin,
                                      r.varMargin, r.pclMargin, r.optionsVm, r.spotBuyLimit, r.usedSpotBuyLimit);
            if (!read) return kLimitsLabel;
        }
        result.records.push_back(r);
    }
}

std::optional<CClientHoldings> ClientHoldingsRequest(CTSClient& session, const CClientHoldingsRequest& request) {
    CWriteGuard guard(session.GetLock());
    // Checked for each page, so that an abort also ends a long list between two exchanges.
    if (session.Owner().abortEvent.IsSet()) return std::nullopt;
    CSocketStream& stream = session.Stream();
    stream.Reset(true);
    if (!stream.WriteByte(request.kind) || !stream.Write(request.clientId) || !stream.WriteWord(request.securityId))
        session.Fail("RQ_CLIENT_HOLDINGS send failed", true);
    SendAndCheck(session, RQ_CLIENT_HOLDINGS, kHoldingsName, "RQ_CLIENT_HOLDINGS request failed");
    CClientHoldings result = HoldingsHeader(request);
    if (const char* failed = ReadClientHoldingsReply(stream, session.GetStartupFlags(), result))
        session.Fail(failed, true);
    // The end record names no security, so it is left out.
    session.GetCache().Write([&](CacheStores& s) {
        for (const CHoldingsRecord& r : result.records) {
            if (!r.IsListEnd()) s.securities.AddPendingSecurity(r.securityId, false);
        }
    });
    // By now the result holds its own copy of the reply, so the inquiry may use the session
    // further. The lock is still held.
    InquirePendingSecurities(session, nullptr);
    return result;
}

CClientLimits ClientLimitsRequest(CTSClient& session, const CClientLimitsRequest& request) {
    CWriteGuard guard(session.GetLock());
    CSocketStream& stream = session.Stream();
    stream.Reset(true);
    if (!stream.Write(request.clientId)) session.Fail("RQ_CLIENT_LIMITS send failed", true);
    SendAndCheck(session, RQ_CLIENT_LIMITS, kLimitsName, "RQ_CLIENT_LIMITS request failed");
    CClientLimits result = LimitsHeader(request);
    if (const char* failed = ReadClientLimitsReply(stream, session.GetStartupFlags(), result))
        session.Fail(failed, true);
    return result;
}

std::optional<CClientHoldings> GetClientHoldings(CTSClient& session, const CClientHoldingsRequest& request) {
    // A closed gate gives the empty optional passed here. The rule is the one the single exchanges
    // are checked with.
    return GatedRun(session, kHoldingsRule, std::optional<CClientHoldings>(), [&] {
        return AllPages<CClientHoldings>(session, kHoldingsName,
                                         [&] { return ClientHoldingsRequest(session, request); });
    });
}

std::optional<CClientLimits> GetClientLimits(CTSClient& session, const CClientLimitsRequest& request) {
    return GatedRun(session, kHoldingsRule, std::optional<CClientLimits>(), [&] {
        return AllPages<CClientLimits>(session, kLimitsName,
                                       [&] { return std::optional(ClientLimitsRequest(session, request)); });
    });
}

}  // namespace qxa
