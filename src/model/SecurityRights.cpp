// The trading rights of a client on a security.
#include "model/SecurityData.h"

namespace qxa {

namespace {

// No template byte allows every right; otherwise both the presence bit and the
// value bit of the right must be set.
bool Allows(const uint8_t* flags, uint8_t both) { return !flags || (*flags & both) == both; }

}  // namespace

uint32_t CSecurityData::GetTradingRights(const CRightsClient* client, const uint8_t* flags, bool derivativesDefault,
                                         std::string_view serverLetters) const {
    // An unknown client, a client with trading flag 0 or a security that fails either IsTradeable
    // test ends here with no bits at all, so the later rights never appear without
    // kRightTradeable.
    if (!client || client->tradingFlag == 0 || !IsTradeable(false)) return 0;
    if (!IsTradeable(true) || !Allows(flags, 0x11)) return 0;
    uint32_t rights = kRightTradeable;
    // Each mask pairs a value bit with its presence bit four places higher. A template byte of
    // 0x31 passes 0x11 but gives 0x20 against 0x22, so trading is allowed and market orders are
    // not.
    if ((m_status & kStatusMarketOrders) && Allows(flags, 0x22)) rights |= kRightMarketOrders;
    const bool margin = (m_status2 & kStatus2Margin) != 0;
    const bool shortSales = (m_status & kStatusShortSales) != 0;
    if (!IsDerivativesMarket()) {
        if (margin && Allows(flags, 0x88)) rights |= kRightMarginBuys;
        if (client->kind != 0 && shortSales && Allows(flags, 0x44)) rights |= kRightShortSales;
    } else if (!derivativesDefault) {
        const bool letterListed =
            m_classLetter != 0 && serverLetters.find(m_classLetter) != std::string_view::npos;
        // Without the default, derivatives get margin and short rights here only on market 14, for
        // a client with a union whose class letter is not among the server's; markets 4 and 5 get
        // neither.
        if (m_byMarket == 14 && client->unionId != 0 && !letterListed) {
            if (margin && Allows(flags, 0x88)) rights |= kRightMarginBuys;
            if (shortSales && Allows(flags, 0x44)) rights |= kRightShortSales;
        }
    } else {
        const bool futuresMarket = m_byMarket == 4 || m_byMarket == 5;
        // Here the conditions are alternatives, not joint requirements as above: a null template
        // is enough to grant both rights.
        if (margin || futuresMarket || Allows(flags, 0x88)) rights |= kRightMarginBuys;
        if (shortSales || futuresMarket || Allows(flags, 0x44)) rights |= kRightShortSales;
    }
    // A client holding the security may sell it even where short sales were refused above; the -1
    // of a missing position fails the test.
    if (!(rights & kRightShortSales) && !derivativesDefault && client->assetValue > 0) rights |= kRightShortSales;
    return rights;
}

// The bits are independent here: a security that is not tradeable can still report the other
// three, whereas GetTradingRights returns 0 for it.
uint32_t CSecurityData::GetSecurityOnlyRights() const {
    uint32_t rights = 0;
    if (IsTradeable(true)) rights |= kRightTradeable;
    if (m_status & kStatusMarketOrders) rights |= kRightMarketOrders;
    if (m_status & kStatusShortSales) rights |= kRightShortSales;
    if (m_status2 & kStatus2Margin) rights |= kRightMarginBuys;
    return rights;
}

}  // namespace qxa
