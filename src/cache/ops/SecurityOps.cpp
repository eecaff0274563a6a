/*
 * Stores and finds securities, applies new values to them and tells subscribers about the result.
 * Changes are made on the CSecurity held by stores.securities, and QueueSecurityEvent then turns
 * its state into one event per subscriber through PutSecurityEvent, so a field has to be written
 * before the event is queued. A rate change is the exception: it raises a values version and
 * queues nothing. The look-ups hand out copies, which do not follow later changes. The board
 * functions at the end create market data and set the subscribed marks.
 */
#include "cache/ops/SecurityOps.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "cache/events/WebSecurity.h"
#include "common/Log.h"
#include "model/FixedChars.h"
#include "model/TimeZoneNames.h"

namespace qxa {

namespace {

// Changes one field and falls through to the event at the end. The rate case returns early instead
// and marks the change by the primary board's values version. A code that matches no case changes
// nothing but still queues the event.
void SetAttributeOf(CacheStores& stores, CSecurity& security, uint8_t code, uint32_t value) {
    CSecurity* s = &security;
    switch (code) {
        case CSecurityStore::kAttrRate:
            s->m_rateValue = static_cast<int32_t>(value);
            s->Symbols().IncValuesVersion(s->GetPrimaryBoardId());
            return;  // no event
        case CSecurityStore::kAttrCollateral: s->m_collateralFlag = static_cast<uint8_t>(value); break;
        case CSecurityStore::kAttrObligation: s->m_obligationFlag = static_cast<uint8_t>(value); break;
        // The value replaces the low two bits, so it has to be 0 to 3: status 0x46 with value 1
        // keeps 0x44 and becomes 0x45.
        case CSecurityStore::kAttrOnOff: s->m_status = static_cast<uint8_t>((s->m_status & 0xFC) | value); break;
        case CSecurityStore::kAttrMarketPermit:
            s->m_status = value ? (s->m_status | kStatusMarketOrders) : (s->m_status & ~kStatusMarketOrders);
            break;
        // Here the value replaces the top two bits and must come already in place, as 0x40, 0x80
        // or 0xC0: status 0x45 with 0x80 becomes 0x85.
        case CSecurityStore::kAttrResident: s->m_status = static_cast<uint8_t>((s->m_status & 0x3F) | value); break;
        default: break;
    }
    QueueSecurityEvent(stores, *s);
}

// The last price less its change; 0 (no close yet) when that leaves 32 bits,
// which no pair of real prices does.
int32_t PreviousClose(uint16_t secid, int32_t last, int32_t change) {
    // Subtracts in 64 bits because the result can leave 32: 2,000,000,000 less -500,000,000 is
    // 2,500,000,000, above the limit of 2,147,483,647, and gives 0. As 0 also means no close yet,
    // a later update may derive it again.
    const int64_t close = int64_t{last} - int64_t{change};
    if (close >= std::numeric_limits<int32_t>::min() && close <= std::numeric_limits<int32_t>::max())
        return static_cast<int32_t>(close);
    XCLOG(xclog::warning) << "UpdateSecParams: security " << secid << ": the close " << last << " - " << change
                          << " is outside 32 bits, not kept";
    return 0;
}

}  // namespace

bool PutSecurity(CacheStores& stores, const CSecurityData& record) {
    // Copies the record and moves the copy in, so the caller's own record stays whole.
    return PutSecurity(stores, CSecurityData(record));
}

bool PutSecurity(CacheStores& stores, CSecurityData&& record) {
    if (record.m_wSymbol == kNoSecurity) return false;
    if (!record.HasValidDecimals()) {
        XCLOG(xclog::error) << "PutSecurity: security " << record.m_wSymbol << " refused: a board has more than "
                            << int(kMaxDecimals) << " decimals";
        return false;
    }
    bool added = false;
    const uint32_t columns = static_cast<uint32_t>(stores.lists.GetSymbolColumnCount(true));
    CSecurity& security = stores.securities.Put(std::move(record), columns, &added);
    // The record has been moved from by now, so the event and the pending entry work from the
    // stored security.
    QueueSecurityEvent(stores, security);
    stores.securities.AddPendingSecurity(security.m_wSymbol, true);
    return true;
}

std::optional<CSecurityData> GetSecurityByCode(const CacheStores& stores, std::string_view code,
                                               std::string_view marketName, std::string_view boardCode) {
    if (code.empty()) return std::nullopt;
    for (const CMarket& market : stores.lists.Markets()) {
        if (market.id == kNoMarket) continue;
        if (!marketName.empty() && marketName.substr(0, 10) != FixedCharsView(market.name).substr(0, 10)) continue;
        // The key joins market and code, so one code may exist in several markets. A security that
        // lacks the wanted board does not end the search; the next market is tried.
        const CSecurity* security = stores.securities.FindByKey(MakeSecurityKey(market.id, code));
        if (!security) continue;
        if (boardCode.empty() || security->FindBoardByCode(boardCode) != kBoardNone) return CSecurityData(*security);
    }
    return std::nullopt;
}

std::optional<CSecurityData> FindSecurityByBoardName(const CacheStores& stores, std::string_view boardName,
                                                     std::string_view shortName) {
    for (const CBoard& board : stores.lists.Boards()) {
        if (board.id == kNoBoard) continue;
        if (!boardName.empty() && FixedCharsView(board.name).substr(0, 31) != boardName.substr(0, 31)) continue;
        if (const CSecurity* security = stores.securities.FindByBoardName(MakeBoardNameKey(board.id, shortName))) {
            return CSecurityData(*security);
        }
        // With a board name given, the first board of that name decides, and a miss there ends the
        // search. Without a name the short name is tried on each board in turn.
        if (!boardName.empty()) return std::nullopt;
    }
    return std::nullopt;
}

bool PutSecurityEvent(CacheStores& stores, const CSecurityData& security, uint64_t pointer, int32_t id) {
    if (security.IsMarket14Special()) return false;
    std::string zone;
    // Without a table of zone names the zone stays empty and the event is still built.
    if (CTimeZoneNames* names = stores.events.ZoneNames()) names->GetName(&security.m_zoneKey, zone);
    CCacheEvent event(kEventSecurity, pointer, id);
    // The record is written straight into the event's body. When that fails the local event is
    // dropped and nothing reaches the queue.
    if (!SecurityToWeb(security, zone.c_str(), *event.Body<CWebSecurity>())) return false;
    stores.events.QueueEvent(std::move(event));
    return true;
}

bool QueueSecurityEvent(CacheStores& stores, const CSecurityData& security) {
    if (security.IsMarket14Special()) return false;
    bool queued = false;
    // The call stands before the || so that it runs for each subscriber; the other way round, the
    // first success would skip the rest.
    for (const auto& [id, pointer] : stores.events.SubscribersOf(kAllClients, kEventSecurity))
        queued = PutSecurityEvent(stores, security, pointer, id) || queued;
    return queued;
}

void SetSecStatus(CacheStores& stores, uint16_t secid, uint64_t parameter, uint32_t value) {
    CSecurity* s = stores.securities.Get(secid);
    if (!s) return;
    // A nonzero value sets the flag and 0 clears it, with the other bits kept. An unknown
    // parameter returns before the event.
    if (parameter == CSecurityStore::kStatusShortParam) {
        s->m_status = value ? (s->m_status | kStatusShortSales) : (s->m_status & ~kStatusShortSales);
    } else if (parameter == CSecurityStore::kStatusMarginParam) {
        s->m_status2 = value ? (s->m_status2 | kStatus2Margin) : (s->m_status2 & ~kStatus2Margin);
    } else {
        return;
    }
    QueueSecurityEvent(stores, *s);
}

void SetSecAttribute(CacheStores& stores, uint16_t secid, uint8_t code, uint32_t value) {
    if (CSecurity* s = stores.securities.Get(secid)) SetAttributeOf(stores, *s, code, value);
}

int32_t UpdateSecParams(CacheStores& stores, uint16_t secid, const std::vector<int32_t>& values, uint16_t board,
                        OptionPriceFn refreshRate, uint32_t* newRate) {
    // Set before the early returns, so the caller reads kNoValue whenever the rate was not
    // refreshed.
    if (newRate) *newRate = static_cast<uint32_t>(kNoValue);
    CSecurity* s = stores.securities.Get(secid);
    if (!s) return 0;
    const uint16_t id = s->ResolveBoard(board);
    if (id == kBoardNone) return 0;
    CSymbolData& data = s->BoardData(id);
    const bool primary = id == s->GetPrimaryBoardId();
    const int32_t bidColumn = stores.lists.GetSymbolColumnIndex(6);
    const int32_t offerColumn = stores.lists.GetSymbolColumnIndex(7);
    std::vector<int32_t>& held = data.m_values;
    // A list shorter than the board's columns updates the columns it has.
    const size_t count = std::min(values.size(), held.size());
    int32_t direction = 0;
    bool keyChanged = false;
    bool changeChanged = false;
    // Runs from the last column to the first. The test comes before the decrement, so the unsigned
    // index stops at 0 without wrapping: a count of 3 visits 2, 1, 0.
    for (size_t n = count; n-- > 0;) {
        const int32_t value = values[n];
        if (value == kNoValue || value == held[n]) continue;
        const int32_t i = static_cast<int32_t>(n);
        // Directions compare with the held value, so they must be set before it is overwritten
        // below: held 100 and new 105 give 1, new 95 gives -1.
        if (i == s->m_keyColumn) {
            direction = held[n] < value ? 1 : -1;
            s->m_keyDirection = direction;
            keyChanged = true;
        } else if (i == bidColumn) {
            s->m_bidDirection = held[n] >= value ? -1 : 1;
        } else if (i == offerColumn) {
            s->m_offerDirection = held[n] >= value ? -1 : 1;
        }
        if (i == s->m_changeColumn) changeChanged = true;
        held[n] = value;
    }
    // Rises on each update that reaches a board, even when no column differed.
    ++data.m_valuesVersion;
    // The close is derived while it is still 0, and only from a price and a change that both moved
    // in this update on the primary board, so the two belong together: last 105 and change 5 give
    // 100.
    if (s->m_prevClose == 0 && keyChanged && changeChanged && primary && s->m_keyColumn < held.size() &&
        s->m_changeColumn < held.size()) {
        s->m_prevClose = PreviousClose(s->m_wSymbol, held[s->m_keyColumn], held[s->m_changeColumn]);
    }
    data.m_paramsChanged = 1;
    QueueSecurityEvent(stores, *s);
    if (refreshRate && s->m_bySecType == kKindOption17) {
        const int32_t price = s->GetTheoreticalPrice(stores.lists.GetValueColumns(), ~uint64_t(0), refreshRate);
        // An equal price is left alone. A new one goes through the rate case, which queues no
        // event, so newRate is how the caller learns of it.
        if (price != s->m_rateValue) {
            SetAttributeOf(stores, *s, CSecurityStore::kAttrRate, static_cast<uint32_t>(price));
            if (newRate) *newRate = static_cast<uint32_t>(price);
        }
    }
    return direction;
}

uint32_t GetSecurityRights(const CacheStores& stores, uint16_t secid, const CRightsClient* client,
                           const uint8_t* templateFlags) {
    const CSecurity* s = stores.securities.Get(secid);
    if (!s) return kRightsUnknown;
    if (!client) return s->GetSecurityOnlyRights();
    return s->GetTradingRights(client, templateFlags, false, FixedCharsView(stores.session.flagLetters));
}

void SetSubscribedBoards(CacheStores& stores, const std::vector<uint32_t>& boards) {
    // Clearing comes first, so a board missing from the list ends up unsubscribed.
    for (const auto& [secid, security] : stores.securities.BySecid()) security->Symbols().SetSubscribed(65534, 0);
    const std::vector<CCandleKind> kinds = stores.lists.CandleKinds();
    for (auto it = boards.rbegin(); it != boards.rend(); ++it) {
        // The entry 0x00020005 is security 5 on board 2.
        CSecurity* security = stores.securities.Get(static_cast<uint16_t>(*it & 0xFFFF));
        if (!security) continue;
        const auto board = static_cast<uint16_t>(*it >> 16);
        security->BoardData(board, kinds);
        security->Symbols().SetSubscribed(board, 1);
    }
}

bool EnsureSymbolData(CacheStores& stores, uint16_t secid, uint16_t board) {
    CSecurity* security = stores.securities.Get(secid);
    // The pit is checked first because BoardData creates what is missing, and a board the security
    // does not have must not gain market data.
    if (!security || !security->FindPit(board)) return false;
    security->BoardData(board, stores.lists.CandleKinds());
    return true;
}

}  // namespace qxa
