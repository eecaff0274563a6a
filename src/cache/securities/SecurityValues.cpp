// The values and market data of held securities that touch no other store,
// with their change counters.
#include "cache/securities/SecurityStore.h"
#include "model/FixedChars.h"

namespace qxa {

// False means the security or its pit on that board is not held, and nothing is stored. No change
// counter moves here, so readers comparing versions do not notice the new sign price.
bool CSecurityStore::SetPitSignPrice(uint16_t secid, uint16_t board, uint8_t value) {
    CSecurity* security = Get(secid);
    if (!security) return false;
    CPit* pit = security->FindPit(board);
    if (!pit) return false;
    pit->signPrice = value;
    return true;
}

void CSecurityStore::SetSecAttributeWord(uint16_t secid, uint8_t code, std::string_view text) {
    if (code != kAttrDefSettleCode) return;
    if (CSecurity* s = Get(secid)) SetFixedChars(s->m_defaultSettleCode, text, 12);
}

// The meaning of the pair turns with the type: `first` is the buy deposit of a future but the sell
// deposit of an option.
void CSecurityStore::SetSecurityGO(uint16_t secid, uint8_t code, int64_t first, int64_t second) {
    if (code != kAttrGo) return;
    CSecurity* s = Get(secid);
    if (!s) return;
    int64_t* deposit1 = nullptr;
    int64_t* deposit2 = nullptr;
    if (s->m_bySecType == kKindFuture) {
        deposit1 = &s->m_futBuyDeposit;
        deposit2 = &s->m_futSellDeposit;
    } else if (s->m_bySecType == kKindOption) {
        deposit1 = &s->m_optSellDeposit;
        deposit2 = &s->m_optBuyDeposit;
    }
    // A negative amount keeps the held deposit: -1 and 500 on a future change only
    // m_futSellDeposit. Other types leave both pointers null, yet still get the flag cleared and
    // the counter raised below.
    if (deposit1 && first >= 0) *deposit1 = first;
    if (deposit2 && second >= 0) *deposit2 = second;
    s->m_specReceived = 0;
    s->Symbols().IncValuesVersion(s->GetPrimaryBoardId());
}

// Here the mask, not the sign, selects what is written, so a negative deposit is stored. Mask 5 on
// an option writes m_optSellDeposit and m_optBuyerDeposit. Bit 128 applies to every security type,
// and the counter rises even when no bit matches.
void CSecurityStore::SetSecBoardParams(uint16_t secid, uint8_t mask, int32_t first, int32_t second, uint32_t third,
                                       uint16_t fourth) {
    CSecurity* s = Get(secid);
    if (!s) return;
    if (s->m_bySecType == kKindFuture || s->m_bySecType == kKindOption) {
        const bool future = s->m_bySecType == kKindFuture;
        if (mask & 1) (future ? s->m_futBuyDeposit : s->m_optSellDeposit) = first;
        if (mask & 2) (future ? s->m_futSellDeposit : s->m_optBuyDeposit) = second;
        if (mask & 4) s->m_optBuyerDeposit = third;  // bgo_buy
    }
    if (mask & 128) s->m_baseCoefficient = fourth;
    s->Symbols().IncValuesVersion(s->GetPrimaryBoardId());
}

void CSecurityStore::SetSecBoardValue(uint16_t secid, uint8_t mask, uint32_t first, uint32_t second) {
    CSecurity* s = Get(secid);
    if (!s) return;
    // Prices travel as unsigned words but are signed mantissas.
    if (mask & 16) s->m_minPrice = static_cast<int32_t>(first);
    // The cast restores the sign: the word 4294967295 becomes -1.
    if (mask & 32) s->m_maxPrice = static_cast<int32_t>(second);
    s->Symbols().IncValuesVersion(s->GetPrimaryBoardId());
}

void CSecurityStore::SetSecBoardDouble(uint16_t secid, uint16_t board, double value) {
    CSecurity* s = Get(secid);
    // The counter moves only when SetPointCost reports true, and it is the named board's counter,
    // not the primary board's.
    if (s && s->SetPointCost(board, value)) s->Symbols().IncValuesVersion(board);
}

void CSecurityStore::UpdateSecClose(uint16_t secid, uint32_t value) {
    if (CSecurity* s = Get(secid)) s->m_prevClose = static_cast<int32_t>(value);
}

void CSecurityStore::PutQuote(uint16_t secid, const CQuoteEntry& entry, uint16_t board) {
    CSecurity* s = Get(secid);
    if (!s) return;
    const uint16_t id = s->ResolveBoard(board);
    if (id == kBoardNone) return;
    // The result is unused; the call is made for its effect and has to precede PutQuote, which
    // drops a level silently when the board has no data.
    s->BoardData(id);
    s->Symbols().PutQuote(entry, id);
}

bool CSecurityStore::GetColumnValues(uint16_t secid, uint16_t board, std::vector<int32_t>& out) const {
    const CSecurity* s = Get(secid);
    // The board is resolved first because the map's GetColumnValues looks up the exact id only. On
    // failure `out` keeps its old contents.
    const std::vector<int32_t>* values = s ? s->Symbols().GetColumnValues(s->ResolveBoard(board)) : nullptr;
    if (!values) return false;
    out = *values;
    return true;
}

uint32_t CSecurityStore::GetValuesVersion(uint16_t secid, uint16_t board) const {
    const CSecurity* s = Get(secid);
    // An unheld security gives 0, the same as a counter that has never moved.
    return s ? s->Symbols().GetValuesVersion(s->ResolveBoard(board)) : 0;
}

uint32_t CSecurityStore::GetBookVersion(uint16_t secid, uint16_t board) const {
    const CSecurity* s = Get(secid);
    return s ? s->Symbols().GetBookVersion(s->ResolveBoard(board)) : 0;
}

}  // namespace qxa
