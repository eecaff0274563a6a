// Security values and market-data updates applied to the held records, with
// their change counters; the trading rights and the cross rates of securities.
#include <algorithm>
#include <cstring>

#include "cache/CurrencyRates.h"
#include "cache/TSCache.h"
#include "common/Log.h"
#include "model/FixedChars.h"

namespace qxa {

// Any nonzero value sets the bit and 0 clears it. The event is queued even when the bit already
// had that state.
void CTSCache::SetSecStatus(uint16_t secid, uint64_t parameter, uint32_t value) {
    CWriteGuard guard(m_lock);
    CSecurity* s = m_securities.Get(secid);
    if (!s) return;
    if (parameter == kStatusShortParam) {
        s->m_status = value ? (s->m_status | kStatusShortSales) : (s->m_status & ~kStatusShortSales);
    } else if (parameter == kStatusMarginParam) {
        s->m_status2 = value ? (s->m_status2 | kStatus2Margin) : (s->m_status2 & ~kStatus2Margin);
    } else {
        // Another parameter changes nothing, so it must leave before the event below.
        return;
    }
    QueueSecurityEvent(*s);
}

// Except for the rate, each code ends in a security event, including a code the switch does not
// know.
void CTSCache::SetSecAttribute(uint16_t secid, uint8_t code, uint32_t value) {
    CWriteGuard guard(m_lock);
    CSecurity* s = m_securities.Get(secid);
    if (!s) return;
    switch (code) {
        case kAttrRate:
            s->m_rateValue = static_cast<int32_t>(value);
            // Readers notice a new rate through the primary board's values version instead of an
            // event.
            s->Symbols().IncValuesVersion(s->GetPrimaryBoardId());
            return;  // no event
        case kAttrCollateral: s->m_collateralFlag = static_cast<uint8_t>(value); break;
        case kAttrObligation: s->m_obligationFlag = static_cast<uint8_t>(value); break;
        // Replaces bits 0 and 1 and keeps the rest: status 0x07 with value 1 becomes 0x05. The
        // value is ORed in whole, so it has to fit those two bits.
        case kAttrOnOff: s->m_status = static_cast<uint8_t>((s->m_status & 0xFC) | value); break;
        case kAttrMarketPermit:
            s->m_status = value ? (s->m_status | kStatusMarketOrders) : (s->m_status & ~kStatusMarketOrders);
            break;
        // Replaces the top two bits. The value comes already in place, not shifted here: status
        // 0x45 with value 0x80 becomes 0x85.
        case kAttrResident: s->m_status = static_cast<uint8_t>((s->m_status & 0x3F) | value); break;
        default: break;
    }
    QueueSecurityEvent(*s);
}

void CTSCache::SetSecAttributeWord(uint16_t secid, uint8_t code, std::string_view text) {
    // Tested before the lock, so other codes never wait for it. A stored settle code raises
    // neither an event nor a version.
    if (code != kAttrDefSettleCode) return;
    CWriteGuard guard(m_lock);
    if (CSecurity* s = m_securities.Get(secid)) SetFixedChars(s->m_defaultSettleCode, text, 12);
}

void CTSCache::SetSecurityGO(uint16_t secid, uint8_t code, int64_t first, int64_t second) {
    if (code != kAttrGo) return;
    CWriteGuard guard(m_lock);
    CSecurity* s = m_securities.Get(secid);
    if (!s) return;
    // Both stay null for kinds other than futures and options, and the amounts are then ignored.
    int64_t* deposit1 = nullptr;
    int64_t* deposit2 = nullptr;
    if (s->m_bySecType == kKindFuture) {
        deposit1 = &s->m_futBuyDeposit;
        deposit2 = &s->m_futSellDeposit;
    } else if (s->m_bySecType == kKindOption) {
        // The order turns round for options: `first` is the sell deposit here, but the buy deposit
        // of a future.
        deposit1 = &s->m_optSellDeposit;
        deposit2 = &s->m_optBuyDeposit;
    }
    // A negative amount leaves its deposit as it was; 0 is stored.
    if (deposit1 && first >= 0) *deposit1 = first;
    if (deposit2 && second >= 0) *deposit2 = second;
    // This reset and the version step below happen for every kind, even when neither amount was
    // taken.
    s->m_specReceived = 0;
    s->Symbols().IncValuesVersion(s->GetPrimaryBoardId());
}

// Each mask bit says which argument is valid. Mask 5 on a future stores `first` as the buy deposit
// and `third`, and leaves the sell deposit alone. Unlike SetSecurityGO, a negative amount is
// stored when its bit is set.
void CTSCache::SetSecBoardParams(uint16_t secid, uint8_t mask, int32_t first, int32_t second, uint32_t third,
                                 uint16_t fourth) {
    CWriteGuard guard(m_lock);
    CSecurity* s = m_securities.Get(secid);
    if (!s) return;
    if (s->m_bySecType == kKindFuture || s->m_bySecType == kKindOption) {
        const bool future = s->m_bySecType == kKindFuture;
        if (mask & 1) (future ? s->m_futBuyDeposit : s->m_optSellDeposit) = first;
        if (mask & 2) (future ? s->m_futSellDeposit : s->m_optBuyDeposit) = second;
        if (mask & 4) s->m_paramBit4 = third;
    }
    // Outside the kind test, so bit 128 applies to every security.
    if (mask & 128) s->m_paramBit128 = fourth;
    s->Symbols().IncValuesVersion(s->GetPrimaryBoardId());
}

// Mask 48 stores both values, 16 or 32 just one. The version moves on with any mask, even one that
// stores nothing.
void CTSCache::SetSecBoardValue(uint16_t secid, uint8_t mask, uint32_t first, uint32_t second) {
    CWriteGuard guard(m_lock);
    CSecurity* s = m_securities.Get(secid);
    if (!s) return;
    if (mask & 16) s->m_paramBit16 = first;
    if (mask & 32) s->m_paramBit32 = second;
    s->Symbols().IncValuesVersion(s->GetPrimaryBoardId());
}

void CTSCache::SetSecBoardDouble(uint16_t secid, uint16_t board, double value) {
    CWriteGuard guard(m_lock);
    CSecurity* s = m_securities.Get(secid);
    // Counts on the board given, not on the primary one, and only when SetPointCost returns true.
    if (s && s->SetPointCost(board, value)) s->Symbols().IncValuesVersion(board);
}

void CTSCache::SetSecurityRate(uint16_t secid, double rate) {
    CWriteGuard guard(m_lock);
    CSecurity* s = m_securities.Get(secid);
    if (!s) return;
    s->m_rate1 = rate;
    // The rate goes to the security and to table 1 under its currency pair, where GetCrossRate
    // finds it without the security.
    m_rates1.Put(s->m_pairCurrency1, s->m_pairCurrency2, rate);
}

void CTSCache::SetSecurityRate2(uint16_t secid, double rate) {
    CWriteGuard guard(m_lock);
    CSecurity* s = m_securities.Get(secid);
    if (!s) return;
    s->m_rate2 = rate;
    m_rates2.Put(s->m_pairCurrency1, s->m_pairCurrency2, rate);
    // Table 2 changes are announced to the rate subscribers; SetSecurityRate queues nothing for
    // table 1.
    QueueRateEvent(s->m_pairCurrency1, s->m_pairCurrency2, rate);
}

// Queues one event per subscriber. The bodies are identical; only the subscriber id and its
// pointer, carried as the key, differ.
void CTSCache::QueueRateEvent(int32_t first, int32_t second, double rate) {
    for (const auto& [id, pointer] : m_events.SubscribersOf(kAllClients, kEventRate)) {
        // char[5] first code, char[5] second code, f64 rate, as the record lays them out.
        uint8_t body[24] = {};
        const std::string a = CurrencyCodeOf(first);
        const std::string b = CurrencyCodeOf(second);
        // At most 4 characters are copied into each 5-byte field, so the zeroed array always
        // leaves a terminator. The second code starts at byte 5, the rate at 16, and bytes 10 to
        // 15 stay zero.
        std::memcpy(body, a.data(), std::min<size_t>(a.size(), 4));
        std::memcpy(body + 5, b.data(), std::min<size_t>(b.size(), 4));
        std::memcpy(body + 16, &rate, sizeof rate);
        CCacheEvent event;
        event.kind = kEventRate;
        event.key = pointer;
        event.subscriber = id;
        event.body.assign(body, body + sizeof body);
        m_events.Queue(std::move(event));
    }
}

void CTSCache::UpdateSecClose(uint16_t secid, uint32_t value) {
    CWriteGuard guard(m_lock);
    // Storing 0 lets UpdateSecParams work the value out again from the columns.
    if (CSecurity* s = m_securities.Get(secid)) s->m_prevClose = static_cast<int32_t>(value);
}

int32_t CTSCache::UpdateSecParams(uint16_t secid, const std::vector<int32_t>& values, uint16_t board,
                                  OptionPriceFn refreshRate, uint32_t* newRate) {
    // Set before the first early return, so the caller reads kNoValue whenever no new rate was
    // stored.
    if (newRate) *newRate = static_cast<uint32_t>(kNoValue);
    CWriteGuard guard(m_lock);
    CSecurity* s = m_securities.Get(secid);
    if (!s) return 0;
    const uint16_t id = s->ResolveBoard(board);
    if (id == kBoardNone) return 0;
    CSymbolData& data = s->BoardData(id);
    const bool primary = id == s->GetPrimaryBoardId();
    const int32_t bidColumn = m_lists.GetSymbolColumnIndex(6);
    const int32_t offerColumn = m_lists.GetSymbolColumnIndex(7);
    std::vector<int32_t>& held = data.m_values;
    // A list shorter than the board's columns updates the columns it has.
    const size_t count = std::min(values.size(), held.size());
    int32_t direction = 0;
    bool keyChanged = false;
    bool changeChanged = false;
    // Testing before the decrement ends the unsigned countdown at 0 without wrapping.
    for (size_t n = count; n-- > 0;) {
        const int32_t value = values[n];
        // Equal values are skipped, so the directions below always stand for a real move, and a
        // column that did not move keeps its former direction.
        if (value == kNoValue || value == held[n]) continue;
        const int32_t i = static_cast<int32_t>(n);
        if (i == s->m_keyColumn) {
            // Compares with the old value, so it must run before held[n] is overwritten: 100 to
            // 102 gives 1, 100 to 98 gives -1.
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
    // Moves on with every accepted update, even when no column changed.
    ++data.m_valuesVersion;
    // Runs only while no previous close is known. Both columns must have changed in this update on
    // the primary board, so that the price and the change belong together.
    if (s->m_prevClose == 0 && keyChanged && changeChanged && primary && s->m_keyColumn < held.size() &&
        s->m_changeColumn < held.size()) {
        // The close is the price minus its change: 10250 with a change of 150 gives 10100.
        s->m_prevClose = held[s->m_keyColumn] - held[s->m_changeColumn];
    }
    data.m_paramsChanged = 1;
    QueueSecurityEvent(*s);
    // Follows the loop because the price has to be worked out from the values just stored.
    if (refreshRate && s->m_bySecType == kKindOption17) {
        const int32_t price = s->GetTheoreticalPrice(ValueColumnsLocked(), ~uint64_t(0), refreshRate);
        if (price != s->m_rateValue) {
            // Takes the write lock again on the same thread, which the re-entrant lock allows. It
            // also steps the primary board's version, so an update of that board then counts
            // twice.
            SetSecAttribute(secid, kAttrRate, static_cast<uint32_t>(price));
            if (newRate) *newRate = static_cast<uint32_t>(price);
        }
    }
    return direction;
}

void CTSCache::PutQuote(uint16_t secid, const CQuoteEntry& entry, uint16_t board) {
    CWriteGuard guard(m_lock);
    CSecurity* s = m_securities.Get(secid);
    if (!s) return;
    const uint16_t id = s->ResolveBoard(board);
    if (id == kBoardNone) return;
    s->BoardData(id);
    // Uses the resolved id, not the `board` argument, so the quote lands on the same board as the
    // BoardData call above.
    s->Symbols().PutQuote(entry, id);
}

bool CTSCache::GetColumnValues(uint16_t secid, uint16_t board, std::vector<int32_t>& out) const {
    CReadGuard guard(m_lock);
    const CSecurity* s = m_securities.Get(secid);
    // Null without the security or without data for the board; `out` is then left untouched.
    const std::vector<int32_t>* values = s ? s->Symbols().GetColumnValues(s->ResolveBoard(board)) : nullptr;
    if (!values) return false;
    out = *values;
    return true;
}

// A reader that keeps the version should fetch it before the values: an update between the two
// calls then causes one extra copy instead of a missed change.
uint32_t CTSCache::GetValuesVersion(uint16_t secid, uint16_t board) const {
    CReadGuard guard(m_lock);
    const CSecurity* s = m_securities.Get(secid);
    return s ? s->Symbols().GetValuesVersion(s->ResolveBoard(board)) : 0;
}

uint32_t CTSCache::GetBookVersion(uint16_t secid, uint16_t board) const {
    CReadGuard guard(m_lock);
    const CSecurity* s = m_securities.Get(secid);
    return s ? s->Symbols().GetBookVersion(s->ResolveBoard(board)) : 0;
}

uint32_t CTSCache::GetSecurityRights(uint16_t secid, const CRightsClient* client, const uint8_t* templateFlags) const {
    CReadGuard guard(m_lock);
    const CSecurity* s = m_securities.Get(secid);
    // Tested first, so a security not held gives kRightsUnknown with or without a client.
    if (!s) return kRightsUnknown;
    if (!client) return s->GetSecurityOnlyRights();
    // The flag letters are read from the session values in place, so the lock has to last through
    // this call.
    return s->GetTradingRights(client, templateFlags, false, FixedCharsView(m_session.flagLetters));
}

double CTSCache::GetCrossRate(int32_t currencyIndex, uint32_t moneyId) const {
    CReadGuard guard(m_lock);
    return m_rates1.GetByCurrency(currencyIndex, moneyId);
}

double CTSCache::GetCrossRate2(int32_t currencyIndex, uint32_t moneyId) const {
    CReadGuard guard(m_lock);
    return m_rates2.GetByCurrency(currencyIndex, moneyId);
}

double CTSCache::GetSecToMoneyRate(uint16_t secid, uint32_t moneyId) const {
    CReadGuard guard(m_lock);
    const CSecurity* s = m_securities.Get(secid);
    // 0.0 stands for a security not held, so a caller that divides by the rate must test for it
    // first.
    return s ? m_rates1.GetByCurrency(s->m_currency, moneyId) : 0.0;
}

double CTSCache::GetSecToMoneyRate2(uint16_t secid, uint32_t moneyId) const {
    CReadGuard guard(m_lock);
    const CSecurity* s = m_securities.Get(secid);
    return s ? m_rates2.GetByCurrency(s->m_currency, moneyId) : 0.0;
}

}  // namespace qxa
