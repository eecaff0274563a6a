/*
 * Builds the client and union messages from the values passed in, keeping no state between calls.
 * WriteClientXml turns the coded currency and kind into text and throws on a code outside their
 * ranges, while the removal and union texts need only a code. A throw leaves no partial message
 * behind, because the text is local until it is returned.
 */
#include "output/ClientMessages.h"

#include <iterator>
#include <stdexcept>

#include "cache/rates/CurrencyRates.h"
#include "common/XmlEscape.h"
#include "model/FixedChars.h"
#include "output/MarketText.h"
#include "output/MessageFragments.h"

namespace qxa {

namespace {

// The money ids of the currency table: 0 (none) and 1..8.
constexpr uint8_t kMoneyIdCount = 9;

// Indexed by the client's kind, so the order matters: kind 0 is "spot" and kind 4 is "mct". The
// table's size is also the limit that WriteClientXml checks.
const char* const kClientTypes[] = {"spot", "risk", "leverage", "margin_level", "mct"};

std::string& AppendEscapedElement(std::string& out, std::string_view name, std::string_view text) {
    AppendElement(out, name, XmlEscape(text));
    return out;
}

}  // namespace

std::string WriteClientXml(const CClient& client, const std::optional<std::string>& unionCode) {
    std::string out = "<client";
    QuoteValue(out, " id=\"", client.Code());
    out += " remove=\"false\">";
    AppendNumberElement(out, "market", client.GetMarket(true));
    if (client.m_moneyId >= kMoneyIdCount) throw std::runtime_error(kWrongClientCurrencyText);
    // The dictionary may hold codes the server named: escaped like every other text.
    AppendEscapedElement(out, "currency", CurrencyCodeOf(CurrencyIndexOf(MoneyId(client.m_moneyId))));
    // Has to precede the lookup: kind 5 would read past the five entries.
    if (client.m_kind >= std::size(kClientTypes)) throw std::runtime_error(kWrongClientKindText);
    AppendElement(out, "type", kClientTypes[client.m_kind]);
    if (unionCode) AppendEscapedElement(out, "union", *unionCode);
    if (client.HasDerivativesAccount())
        AppendEscapedElement(out, "forts_acc", FixedCharsView(client.m_derivativesAccount));
    return out += "</client>";
}

std::string ClientRemovedXml(std::string_view clientCode) {
    std::string out = "<client";
    QuoteValue(out, " id=\"", clientCode);
    return out += " remove=\"true\"/>";
}

std::string UnionXml(std::string_view unionCode, bool remove) {
    std::string out = "<union";
    QuoteValue(out, " id=\"", unionCode);
    return out += remove ? " remove=\"true\"/>" : " remove=\"false\"/>";
}

}  // namespace qxa
