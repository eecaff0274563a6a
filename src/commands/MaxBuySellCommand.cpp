/*
 * Answers how much of each asked security a client could buy or sell. The command's securities are
 * gathered as copies, joined into a text list for the portfolio calculation, and then matched
 * against the rows it returns to write one XML message. Refusals leave `message` untouched and put
 * their reason in `output`; the handler sends the message only after a full success.
 */
#include "commands/MaxBuySellCommand.h"

#include <optional>
#include <set>
#include <vector>

#include "cache/stores/CacheStores.h"
#include "cache/stores/TSCache.h"
#include "commands/AnswerXml.h"
#include "commands/CommandValues.h"
#include "commands/SecuritySelection.h"
#include "dispatcher/CommandContext.h"
#include "model/FixedChars.h"
#include "model/MarketBits.h"
#include "platform/Cp1251Literal.h"

namespace qxa {

namespace {

using namespace answer;
using namespace platform::literals;

// A security without a code is shown and matched under "????????????".
std::string CodeOf(const CSecurityData& s) { return std::string(s.DisplayCode()); }

// Appends one "board:code," entry. When the primary board is not found the board part stays empty,
// giving ":code,". The trailing comma is left for the caller to remove.
void ListEntry(std::string& list, const CSecurityData& s) {
    const CPit* pit = s.FindPit(s.GetPrimaryBoardId());
    if (pit) list += FixedCharsView(pit->boardCode);
    list.append(1, ':').append(CodeOf(s)).append(1, ',');
}

// The securities by secid; false with the refusal's text in `output`.
bool SecuritiesBySecId(CommandContext& context, const TiXmlElement& command, std::vector<CSecurityData>& list,
                       std::string& output) {
    // The first bad `secid` ends the whole command, unlike the search by market and code. With no
    // `secid` children the loop does nothing and the empty list is accepted.
    for (const TiXmlElement* e = command.FirstChildElement("secid"); e; e = e->NextSiblingElement("secid")) {
        const char* text = e->GetText();
        if (!text || !IsAllDigits(text)) {
            output = "Secid have to be a number.";
            return false;
        }
        const std::optional<uint16_t> id = SecIdOfDigits(text);
        const std::optional<CSecurityData> security =
            id ? context.Cache().Read([&](const CacheStores& s) { return s.securities.GetSecurityData(*id); })
               : std::nullopt;
        if (!security) {
            output = "Wrong secid precified.";
            return false;
        }
        // A security of market 0 exists but is left out without a message.
        if (security->m_byMarket != 0) list.push_back(*security);
    }
    return true;
}

}  // namespace

bool BuildMaxBuySell(CommandContext& context, const TiXmlElement& command, const UnitedPortfolioCalc& calc,
                     std::string& message, std::string& output) {
    std::vector<CSecurityData> list;
    ForEachSecurityByMarketCode(context, command, [&](const CSecurityData& security) {
        list.push_back(security);
        return true;
    });
    // `secid` children are read only when the search by market and code found nothing, so the two
    // ways are not mixed in one answer.
    if (list.empty() && !SecuritiesBySecId(context, command, list, output)) return false;
    UnitedPortfolioAsk ask;
    for (const CSecurityData& s : list) ListEntry(ask.securityList, s);
    // Two securities give "A:X,B:Y," and lose the last comma here. The test is needed because
    // pop_back on an empty string is undefined.
    if (!ask.securityList.empty()) ask.securityList.pop_back();

    const char* client = command.Attribute("client");
    if (!client) {
        output = "Client not specified.";
        return false;
    }
    const std::optional<CClient> record =
        context.Cache().Read([&](const CacheStores& s) { return s.clients.FindClientByCode(client); });
    if (!record) {
        output = "Wrong client specifited.";
        return false;
    }
    if (record->m_kind == kClientKindMct) {
        output = std::string(u8"Данная команда не может быть выполнена для MCT клиента"_w1251);
        return false;
    }
    ask.clientCode = client;
    // Asks for the depo rows and their quantities only, as nothing else of the result is read
    // below.
    ask.sections = kSectionDepo | kSectionQuantities;
    std::string error;
    std::unique_ptr<CUnitedPortfolio> result;
    const int32_t code = calc(ask, error, result);
    if (code != 0) {
        output = error.empty() ? "Wrong request parameters" : error;
        return false;
    }

    std::string out = "<max_buy_sell_tplus";
    Attribute(out, "client", client);
    out += '>';
    std::set<uint16_t> written;
    for (const CSecurityData& s : list) {
        // A security asked for twice is written once, at its first place. The calculation still
        // gets both entries.
        if (!written.insert(s.m_wSymbol).second) continue;
        int64_t maxBuy = 0, maxSell = 0;
        const std::string secCode = CodeOf(s);
        // Other markets, or a missing result, keep the zeros: the security is still written, with
        // 0 for both figures.
        if (result && (s.m_byMarket == 1 || s.m_byMarket == 15)) {
            const uint32_t bit = MarketToBit(s.m_byMarket, s.m_bySecType);
            // The row must agree in market bit and code. The loop does not stop at a match, so the
            // last matching row gives the figures.
            for (const CUnitedSecRow& row : result->securities) {
                if (row.marketBit != bit || row.secCode != secCode) continue;
                maxBuy = row.maxBuy;
                maxSell = row.maxSell;
            }
        }
        out.append("<security secid=\"").append(std::to_string(s.m_wSymbol)).append("\">");
        Element(out, "market", std::to_string(s.m_byMarket));
        Escaped(out, "seccode", secCode);
        Integer(out, "maxbuy", maxBuy);
        Integer(out, "maxsell", maxSell);
        out += "</security>";
    }
    out += "</max_buy_sell_tplus>";
    message = std::move(out);
    return true;
}

bool GetMaxBuySellCommand(CommandContext& context, TiXmlElement& command, std::string& output) {
    std::string message;
    if (!BuildMaxBuySell(context, command, TradeClientPortfolioCalc(context.TradeClient()), message, output))
        return false;
    context.SendToClient(message);
    return true;
}

}  // namespace qxa
