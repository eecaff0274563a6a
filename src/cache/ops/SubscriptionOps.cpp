/*
 * Carries subscription changes from request to count in three steps. RecordSubscriptionChange
 * completes an item and merges it into the pending list, PlanSubscriptions turns that list into
 * steps with the kinds held before and after, and ApplySubscriptions resets the affected market
 * data, moves the counts and drops the entries dealt with. Plan and list are matched by position
 * from the list's end, so the list must not change between planning and applying. The history
 * functions at the end keep use counts of their own in the security's symbol map.
 */
#include "cache/ops/SubscriptionOps.h"

#include <algorithm>
#include <map>

namespace qxa {

namespace {

constexpr SubscriptionKind kKinds[] = {SubscriptionKind::Quotations, SubscriptionKind::Quotes,
                                       SubscriptionKind::AllTrades};

// The enum's value is the bit's position, so value 1 gives mask 2. The kMask constants must agree
// with this, as masks built here are tested with them.
constexpr uint8_t BitOf(SubscriptionKind kind) { return static_cast<uint8_t>(1u << static_cast<uint8_t>(kind)); }

int32_t CountOf(const CSecurityData& security, SubscriptionKind kind, uint16_t board) {
    switch (kind) {
        case SubscriptionKind::Quotations: return security.GetQuotationsCount(board);
        case SubscriptionKind::Quotes: return security.GetQuotesCount(board);
        case SubscriptionKind::AllTrades: return security.GetAllTradesCount(board);
    }
    return 0;
}

int32_t Sign(int32_t change) { return change > 0 ? 1 : change < 0 ? -1 : 0; }

// By id when the entry has one, else by market and code.
const CSecurity* FindEntrySecurity(const CacheStores& stores, const CUniSec& entry) {
    // An id that is not held gives null; the market and code are not tried after it.
    if (entry.secId != kNoSecurity) return stores.securities.Get(entry.secId);
    if (!entry.HasMarketAndCode()) return nullptr;
    return stores.securities.FindByKey(MakeSecurityKey(entry.market, entry.Code()));
}

}  // namespace

void ResetChangedBoard(CSecurity& security, uint16_t board, uint8_t before, uint8_t after,
                       const std::vector<CCandleKind>& kinds) {
    // Has a bit for each kind gained or lost: before 001 and after 011 give 010, and only that
    // kind is reset.
    const uint8_t changed = before ^ after;
    if (changed == 0) return;
    CSymbolMap& symbols = security.Symbols();
    // Market data is created only when a kind is gained; losing one never creates it.
    if ((after & ~before) != 0 && !symbols.Contains(board)) security.BoardData(board, kinds);
    // What the board held under the old subscription is not what the new one will bring.
    if (changed & kMaskQuotes) {
        symbols.ClearQuotes(board, nullptr);
        symbols.ResetBookVersion(board);
    }
    if (changed & kMaskAllTrades) symbols.SetTradeMark(0, board);
    if (changed & kMaskQuotations) symbols.ResetValuesVersion(board);
}

bool RecordSubscriptionChange(CacheStores& stores, CUniSec change) {
    const CSecurity* security = FindEntrySecurity(stores, change);
    if (!security) return false;
    // An item that names market and code keeps them, even when its id found the security.
    if (change.market == 0 || change.market == 255 || change.secCode[0] == 0) {
        change.market = security->m_byMarket;
        SetFixedChars(change.secCode, security->CodeView(), CUniSec::kCodeMax);
    }
    // A board id from kPrimaryBoard upwards is still open: the board code settles it when there is
    // one, else the primary board is taken. A code that finds no board ends the call before
    // anything is merged.
    if (change.boardId >= CUniSec::kPrimaryBoard) {
        change.boardId = change.boardCode[0] != 0 ? security->FindBoardByCode(FixedCharsView(change.boardCode))
                                                  : security->GetPrimaryBoardId();
    }
    if (change.boardId == kBoardNone) return false;
    if (change.boardCode[0] == 0) {
        if (const CPit* pit = security->FindPit(change.boardId))
            SetFixedChars(change.boardCode, FixedCharsView(pit->boardCode), CUniSec::kBoardCodeMax);
    }
    // Reduces each change to one step before the merge: 5 becomes 1 and -3 becomes -1.
    for (const SubscriptionKind kind : kKinds) change.Change(kind) = Sign(change.Change(kind));
    stores.pendingSubscriptions.Merge(change);
    return true;
}

std::vector<SubscriptionStep> PlanSubscriptions(const CacheStores& stores) {
    const std::vector<CUniSec>& entries = stores.pendingSubscriptions.Entries();
    std::vector<SubscriptionStep> plan;
    plan.reserve(entries.size());
    // Plans from the newest entry back, so entries A, B, C give steps C, B, A. An entry whose
    // security is not found still gets a step, with known false, which keeps the positions
    // aligned.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        SubscriptionStep step;
        step.board = it->boardId;
        if (const CSecurity* security = FindEntrySecurity(stores, *it)) {
            step.known = true;
            step.secid = security->m_wSymbol;
            for (const SubscriptionKind kind : kKinds) {
                const int32_t now = CountOf(*security, kind, it->boardId) > 0 ? 1 : 0;
                if (now) step.before |= BitOf(kind);
                // A kind held (1) with a change of -1 leaves 0 and loses its bit; with +1 it makes
                // 2 and keeps it.
                if (now + it->Change(kind) > 0) step.after |= BitOf(kind);
            }
        }
        plan.push_back(step);
    }
    return plan;
}

std::vector<uint16_t> ApplySubscriptions(CacheStores& stores, const std::vector<SubscriptionStep>& plan, size_t sent) {
    const std::vector<CUniSec>& entries = stores.pendingSubscriptions.Entries();
    const std::vector<CCandleKind> kinds = stores.lists.CandleKinds();
    std::vector<uint16_t> withoutDetails;
    // Cut to the shorter of plan and list, so neither index below can run past its end.
    sent = std::min({sent, plan.size(), entries.size()});
    for (size_t i = 0; i < sent; ++i) {
        const SubscriptionStep& step = plan[i];
        if (!step.known) continue;
        CSecurity* security = stores.securities.Get(step.secid);
        if (!security) continue;
        // Undoes the plan's reversal: with three entries, step 0 belongs to entries[2].
        const CUniSec& entry = entries[entries.size() - 1 - i];
        const uint16_t board = step.board;
        const uint8_t changed = step.before ^ step.after;
        if (changed != 0) {
            ResetChangedBoard(*security, board, step.before, step.after, kinds);
            if ((step.before & kMaskQuotations) && !(step.after & kMaskQuotations))
                security->Symbols().ClearParamsChanged(board);
            // Collects securities that are now subscribed but have m_specReceived at 0. An id
            // appears twice when two of its boards changed.
            if (step.after != 0 && security->m_specReceived == 0) withoutDetails.push_back(step.secid);
        }
        // A kind subscribed before and after keeps its count: a second subscription changes nothing.
        int32_t delta[3] = {};
        for (const SubscriptionKind kind : kKinds) {
            const bool stays = (step.before & BitOf(kind)) && (step.after & BitOf(kind));
            delta[static_cast<uint8_t>(kind)] = stays ? 0 : entry.Change(kind);
        }
        // Read before the counts move, so that the start flag is set only when quotations go from
        // none to some.
        const bool hadQuotations = security->GetQuotationsCount(board) > 0;
        security->AddSubscriptions(delta[0], delta[1], delta[2], board);
        if (!hadQuotations && security->GetQuotationsCount(board) > 0) security->m_subscriptionStart = 1;
    }
    // Skipped steps count as sent and are dropped too; entries beyond sent stay pending for the
    // next plan.
    stores.pendingSubscriptions.DropLast(sent);
    return withoutDetails;
}

std::vector<CurrentSubscription> CurrentSubscriptions(const CacheStores& stores) {
    std::vector<CurrentSubscription> out;
    for (const auto& [secid, security] : stores.securities.BySecid()) {
        const CSecBoardCounters* counters = security->Counters();
        if (!counters) continue;
        // Joins the three counter maps by board: one found under quotations and quotes gives a
        // single entry with both bits. The map also puts the boards in ascending order.
        std::map<uint16_t, uint8_t> masks;
        for (const auto& [board, count] : counters->quotations) masks[board] |= kMaskQuotations;
        for (const auto& [board, count] : counters->quotes) masks[board] |= kMaskQuotes;
        for (const auto& [board, count] : counters->allTrades) masks[board] |= kMaskAllTrades;
        for (const auto& [board, mask] : masks) out.push_back({secid, board, mask});
    }
    return out;
}

void ClearSubscriptionStart(CacheStores& stores, const std::vector<uint16_t>& secids) {
    for (const uint16_t secid : secids) {
        // Takes back the flag that ApplySubscriptions sets; an id no longer held is passed over.
        if (CSecurity* security = stores.securities.Get(secid)) security->m_subscriptionStart = 0;
    }
}

bool AddHistorySubscription(CacheStores& stores, uint16_t secid, uint16_t board) {
    if (board == kBoardNone) return false;
    CSecurity* security = stores.securities.Get(secid);
    if (!security) return false;
    bool isPit = false;
    for (const CPit& pit : security->Pits()) isPit = isPit || pit.m_BoardID == board;
    if (!isPit) return false;
    security->BoardData(board, stores.lists.CandleKinds());
    return true;
}

void NoteHistoryRequest(CacheStores& stores, uint16_t secid, uint16_t board, uint8_t kind, int32_t position,
                        uint16_t count) {
    CSecurity* security = stores.securities.Get(secid);
    if (!security) return;
    CSymbolMap& symbols = security->Symbols();
    // Read once, before anything is created or cleared; both counts written below are worked out
    // from it.
    const int32_t uses = symbols.GetSubscriptionCount(board, kind);
    // A count of 0 gives up one use and stops at 0. It creates no market data.
    if (count == 0) {
        if (uses > 0) symbols.SetSubscriptionCount(board, kind, uses - 1);
        return;
    }
    if (!AddHistorySubscription(stores, secid, board)) return;
    // The first use starts from a cleared slot, so the clear has to come before the two writes
    // below.
    if (uses == 0) symbols.ClearSubscription(board, kind);
    // Only a request with a nonzero position adds a use: with 2 uses it makes 3, while position 0
    // leaves 2 and just stores the new count.
    if (position != 0) symbols.SetSubscriptionCount(board, kind, uses + 1);
    symbols.SetSlotValue(board, kind, count);
}

}  // namespace qxa
