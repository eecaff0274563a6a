/*
 * Serves candle, quotation and quote data out of the session's cache and subscribes to what is not
 * yet subscribed. The two getters by code look the security up, go through SubscribeByCode when
 * the board's count is below 1, and then read the cache again with the caller's version. Candle
 * uses are counted per security, board and kind: the first use sends a request, the last one taken
 * down sends a stop. Subscription changes run under the session's lock held for writing, with
 * short cache reads and writes inside it, so that a count and its request stay in step.
 */
#include "automation/SubscriptionsByCode.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "cache/ops/HistorySubscriptionOps.h"
#include "cache/ops/SecurityOps.h"
#include "cache/ops/SubscriptionCollect.h"
#include "cache/ops/SubscriptionOps.h"
#include "cache/queries/SymbolDataCopy.h"
#include "cache/stores/CacheFunctions.h"
#include "cache/stores/TSCache.h"
#include "tradeclient/requests/HistoryRequests.h"
#include "tradeclient/requests/SubscriptionRequests.h"
#include "tradeclient/session/TSClient.h"

namespace qxa::automation {

namespace {

// A null code becomes an empty one, since a string_view must not be built from a null pointer.
std::string_view Text(const char* text) { return text ? std::string_view(text) : std::string_view(); }

// Gives 0 both for a kind not in use and for a security the cache does not hold;
// ChangeHistorySubscription tells them apart by checking the security first.
int32_t UseCount(CTSClient& session, uint16_t secid, uint16_t board, uint8_t kind) {
    return session.GetCache().Read([&](const CacheStores& s) {
        const CSecurity* security = s.securities.Get(secid);
        return security ? security->Symbols().GetSubscriptionCount(board, kind) : 0;
    });
}

void SetUseCount(CTSClient& session, uint16_t secid, uint16_t board, uint8_t kind, int32_t uses, bool reset) {
    session.GetCache().Write([&](CacheStores& s) {
        CSecurity* security = s.securities.Get(secid);
        if (!security) return;
        // The clear comes before the count is written, so the count passed in is what stands after
        // a reset.
        if (reset) security->Symbols().ClearSubscription(board, kind);
        security->Symbols().SetSubscriptionCount(board, kind, uses);
    });
}

uint32_t RequestHistory(CTSClient& session, uint16_t secid, uint16_t board, uint8_t kind, int32_t count,
                        uint32_t last) {
    CHistoryRequest request;
    request.secid = secid;
    request.board = board;
    request.kind = kind;
    request.position = -1;
    // The request holds the count in 16 bits: 70000 goes out as 65535 instead of wrapping to 4464,
    // and 0 stays 0, the stop.
    request.count = static_cast<uint16_t>(std::clamp(count, 0, 65535));
    request.last = static_cast<int32_t>(last);
    return GetHistoryData(session, request);
}

// Returns a copy that outlives the cache read; the subscription counts in it are those at the
// moment of the lookup.
std::optional<CSecurityData> FindByCodes(CTSClient& session, std::string_view boardCode, std::string_view secCode) {
    return session.GetCache().Read([&](const CacheStores& s) { return GetSecurityByCode(s, secCode, "", boardCode); });
}

// Records the one change and sends it with the full subscription run.
void SubscribeByCode(CTSClient& session, const char* boardCode, const char* secCode, uint32_t quotations,
                     uint32_t quotes) {
    // ChangeSubscriptionByCode takes this guard again, so the session's lock must let one thread
    // nest it.
    CWriteGuard guard(session.GetLock());
    const CSecRef reference(boardCode, secCode, quotations, quotes, 0);
    ChangeSubscriptionByCode(session, &reference);
    Subscribe(session, false);
}

}  // namespace

int32_t ChangeHistorySubscription(CTSClient& session, uint16_t secid, uint16_t board, uint8_t kind, int32_t change,
                                  HistoryData* out, uint64_t startMark, int32_t count, uint32_t last) {
    CWriteGuard guard(session.GetLock());
    if (count < 1) count = session.Owner().historyCount;
    CTSCache& cache = session.GetCache();
    if (!cache.Read([&](const CacheStores& s) { return s.securities.HasSecurity(secid); })) return 0;
    if (change > 0 && !cache.Write([&](CacheStores& s) { return AddHistorySubscription(s, secid, board); })) return 0;
    // The count before the change; the tests below rely on that.
    const int32_t uses = UseCount(session, secid, board, kind);
    if (uses == 0 && change >= 1) {
        // The count stays 0 until the request has gone out, so after a failed request the next
        // change up counts as a first use again.
        SetUseCount(session, secid, board, kind, 0, true);
        if (RequestHistory(session, secid, board, kind, count, last) == 0) return 0;
        SetUseCount(session, secid, board, kind, change, false);
    } else if (uses > 0) {
        // With 3 uses and -1, 2 remain and nothing is sent; with 1 use and -2 the result is held
        // at 0 and the stop goes out.
        const int32_t after = std::max(uses + change, 0);
        SetUseCount(session, secid, board, kind, after, false);
        if (after == 0) {
            RequestHistory(session, secid, board, kind, 0, last);
            SetUseCount(session, secid, board, kind, 0, true);
        }
    }
    // A first use does not come here, because its count was 0 before the change: `out` is then
    // left untouched.
    if (change > 0 && uses >= 1 && out) {
        cache.Read([&](const CacheStores& s) {
            const CSecurity* security = s.securities.Get(secid);
            const CSymbolData* data = security ? security->Symbols().GetData(board) : nullptr;
            // Cleared before the board's data is checked, so a board without data gives an empty
            // list and not the candles of an earlier call.
            out->candles.clear();
            if (!data) return;
            // A copy: the kept candles stay with the board.
            CCandleSeries series = data->m_candles;
            auto candles = series.TakeCandles(kind, &out->firstMark, false, &out->state);
            if (!candles) return;
            for (const CCandle& candle : *candles)
                if (candle.time >= startMark) out->candles.push_back(candle);
        });
    }
    return 1;
}

int32_t ChangeSubscriptionByCode(CTSClient& session, const CSecRef* reference) {
    CWriteGuard guard(session.GetLock());
    if (!session.IsSessionEstablished()) return 0;
    if (!reference) {
        const bool added =
            session.GetCache().Write([](CacheStores& s) { return CollectSubscriptions(s, true, false, false); });
        return added ? 1 : 0;
    }
    const std::string_view boardCode = FixedCharsView(reference->boardCode);
    const std::optional<CSecurityData> security = FindByCodes(session, boardCode, FixedCharsView(reference->secCode));
    if (!security) return 0;
    CUniSec change(security->m_wSymbol, 0, "", boardCode);
    // The reference carries its changes as words: -1 arrives as all bits set.
    change.quotations = static_cast<int32_t>(reference->value1);
    change.quotes = static_cast<int32_t>(reference->value2);
    change.allTrades = static_cast<int32_t>(reference->value3);
    UpdateSubscription(session, change);
    // 0 also stands for a recorded change, so with a reference the result does not tell whether
    // the security was found.
    return 0;
}

int32_t UpdateHistorySubscription(CTSClient& session, const CPendingCandle& item, bool* zero) {
    // Set ahead of the session check, so the caller reads a defined value on the early return too.
    if (zero) *zero = false;
    CWriteGuard guard(session.GetLock());
    if (!session.IsSessionEstablished()) return 1;
    const bool none = session.GetCache().Write([&](CacheStores& s) { return RecordHistoryChange(s, item); });
    if (zero) *zero = none;
    return 1;
}

int32_t UpdateSymbolData(CTSClient& session, uint16_t secid, uint16_t board, std::map<uint32_t, CQuoteEntry>& out) {
    CReadGuard guard(session.GetLock());
    return session.GetCache().Read([&](const CacheStores& s) { return qxa::UpdateSymbolData(s, secid, board, out); });
}

int32_t GetQuotationsByCode(CTSClient& session, const char* boardCode, const char* secCode, SymbolValues& out,
                            uint32_t& version) {
    const std::optional<CSecurityData> security = FindByCodes(session, Text(boardCode), Text(secCode));
    if (!security) return 0;
    // An empty board code means the primary board here, whose count then decides whether to
    // subscribe.
    const uint16_t board =
        Text(boardCode).empty() ? CUniSec::kPrimaryBoard : security->FindBoardByCode(Text(boardCode));
    if (security->GetQuotationsCount(board) < 1) SubscribeByCode(session, boardCode, secCode, 1, 0);
    return session.GetCache().Read(
        [&](const CacheStores& s) { return GetSymbolValuesByCode(s, Text(boardCode), Text(secCode), out, version); });
}

int32_t GetQuotesByCode(CTSClient& session, const char* boardCode, const char* secCode, std::vector<CQuoteEntry>& lines,
                        uint32_t& version, uint8_t& decimals) {
    const std::optional<CSecurityData> security = FindByCodes(session, Text(boardCode), Text(secCode));
    if (!security || security->GetQuotesType(false) != 1 || !security->HasBoardFlag2(Text(boardCode))) return 0;
    // Unlike in GetQuotationsByCode, an empty board code is not turned into the primary board: it
    // has to pass the flag test and this lookup like any other.
    const uint16_t board = security->FindBoardByCode(Text(boardCode));
    if (board == kBoardNone) return 0;
    if (security->GetQuotesCount(board) < 1) SubscribeByCode(session, boardCode, secCode, 0, 1);
    return session.GetCache().Read([&](const CacheStores& s) {
        return GetBookByCode(s, Text(boardCode), Text(secCode), lines, version, decimals);
    });
}

bool GetOptionSeries(CTSClient& session, uint16_t secid, COptionFamily& out) {
    return session.GetCache().Read([&](const CacheStores& s) {
        const CSecurity* security = s.securities.Get(secid);
        if (!security) return false;
        // The two kinds of security keep their options in different stores: a future's series
        // comes from the securities, the rest from the families.
        if (IsFortsFuture(*security)) return s.securities.GetOptionSeries(secid, &out);
        return s.families.Get(secid, out);
    });
}

}  // namespace qxa::automation
