/*
 * Gives the fixed text arrays of client and union records as views, and works out which markets a
 * client reaches from its market number and derivatives account. The views point into the record
 * itself, so they hold only while it lives and its texts stay unchanged.
 */
#include "model/ClientRecord.h"

#include "model/FixedChars.h"
#include "model/MarketBits.h"
#include "model/SecurityData.h"

namespace qxa {

std::string_view CClient::Code() const { return FixedCharsView(m_code); }
std::string_view CClient::Name() const { return FixedCharsView(m_name); }
std::string_view CClient::ClassFilter() const { return FixedCharsView(m_classFilter); }

uint8_t CClient::GetMarket(bool reported) const { return reported && m_market == 5 ? 4 : m_market; }

uint32_t CClient::GetMarketBits() const {
    uint32_t bits = MarketToBit(m_market, kSecTypeNone);
    if (m_market == 5) bits |= MarketToBit(4, kSecTypeNone);
    if (m_market == 1 && HasDerivativesAccount()) bits |= MarketToBit(4, kSecTypeNone) | MarketToBit(5, kSecTypeNone);
    return bits;
}

bool CClient::IsSecurityAllowed(uint8_t secMarket, uint8_t secKind, char classLetter) const {
    // Only the first character of the account is passed on; 0 there means no account.
    return IsSecurityAllowedOnMarket(secMarket, secKind, m_market, static_cast<uint8_t>(m_derivativesAccount[0]),
                                     classLetter, ClassFilter());
}

std::string_view CUnionRecord::Code() const { return FixedCharsView(code); }
std::string_view CUnionRecord::Name() const { return FixedCharsView(name); }

}  // namespace qxa
