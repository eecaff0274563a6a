/*
 * Builds the united portfolio message of one client or one union. The command's attributes choose
 * the sections and the code, a calculation passed in as a function returns the record, and the
 * writers turn it into XML row by row. Money and security rows also need the cache for market
 * names, secids and decimals, so they are written inside one cache read. The text grows in a local
 * string and reaches `message` only when complete.
 */
#include "commands/McPortfolioCommand.h"

#include <optional>

#include "cache/stores/CacheStores.h"
#include "cache/stores/TSCache.h"
#include "commands/AnswerXml.h"
#include "dispatcher/CommandContext.h"
#include "model/FixedChars.h"
#include "model/MarketBits.h"
#include "model/ReferenceRecords.h"
#include "tradeclient/portfolio/UnitedPortfolio.h"

namespace qxa {

namespace {

using namespace answer;

const char* const kNoneGiven = "Attributes 'union' and 'client' are empty";
const char* const kUnionEmpty = "Attribute 'union' has no value";
const char* const kClientEmpty = "Attribute 'client' has no value";
const char* const kClientUnknown = "Client code not found";
// This text and the next are fallbacks for a calculation that fails without a message of its own;
// the code it returned decides between them.
const char* const kWrongParameters = "Wrong request parameters";
const char* const kFailed = "Failed to get portfolio mct";
// Given when a money row's market is not in the cache, which ends the whole message.
const char* const kMarketMissing = "Failed to get mc portfolio united (getmarket error)";

// Written without a secid: these codes name no security of the cache.
bool WithoutSecId(const std::string& escapedCode) { return escapedCode == "USDSPBE" || escapedCode == "USDMMA"; }

// The cross rate goes through General, while the sums of money are fixed to two decimals.
void CurrencyRow(std::string& out, const CUnitedCurrencyRow& row) {
    out += "<portfolio_currency";
    Attribute(out, "currency", row.currency);
    out += '>';
    General(out, "cross_rate", row.crossRate);
    Fixed(out, "open_balance", row.openBalance, 2);
    Fixed(out, "balance", row.balance, 2);
    Fixed(out, "equity", row.equity, 2);
    Fixed(out, "cover", row.cover, 2);
    Fixed(out, "init_req", row.initReq, 2);
    Fixed(out, "maint_req", row.maintReq, 2);
    Fixed(out, "unrealized_pnl", row.unrealizedPnl, 2);
    out += "</portfolio_currency>";
}

// Amounts of the asset and its setoff rate carry four decimals, the two requirements two.
void AssetRow(std::string& out, const CUnitedAssetRow& row) {
    out += "<asset";
    Attribute(out, "code", row.code);
    Attribute(out, "name", row.name);
    out += '>';
    Escaped(out, "currency", row.currency);
    Fixed(out, "open_balance", row.openBalance, 4);
    Fixed(out, "bought", row.bought, 4);
    Fixed(out, "sold", row.sold, 4);
    Fixed(out, "balance", row.balance, 4);
    Fixed(out, "blocked", row.blocked, 4);
    Fixed(out, "estimated", row.estimated, 4);
    Fixed(out, "setoff_rate", row.setoffRate, 4);
    Fixed(out, "init_req", row.initReq, 2);
    Fixed(out, "maint_req", row.maintReq, 2);
    out += "</asset>";
}

// Names and amounts are paired by position, so the order here must follow that of `amounts`, which
// may hold no more entries than there are names. A new amount needs its name in the same place.
void MoneyFigures(std::string& out, const CUnitedValuePart& part) {
    static const char* const kNames[] = {"open_balance", "bought", "sold", "balance", "blocked", "estimated"};
    for (size_t i = 0; i < part.amounts.size(); ++i) Fixed(out, kNames[i], part.amounts[i], 2);
}

// The counterpart of MoneyFigures for whole pieces. The first four places have the same names, the
// last two are "buying" and "selling".
void SecurityQuantities(std::string& out, const CUnitedValuePart& part) {
    static const char* const kNames[] = {"open_balance", "bought", "sold", "balance", "buying", "selling"};
    for (size_t i = 0; i < part.quantities.size(); ++i) Integer(out, kNames[i], part.quantities[i]);
}

// `write` is MoneyFigures or SecurityQuantities, so a register's part carries the same element
// names as the figures of its row.
template <class WriteFigures>
void ValueParts(std::string& out, const std::vector<CUnitedValuePart>& parts, WriteFigures write) {
    // Starts at 1 because the row itself has already written part 0 as its own figures. With no
    // parts or just one, nothing is added.
    for (size_t i = 1; i < parts.size(); ++i) {
        out += "<value_part";
        Attribute(out, "register", parts[i].name);
        out += '>';
        write(out, parts[i]);
        out += "</value_part>";
    }
}

// Looks the market up before writing, so a failure leaves no half-open element. The caller then
// drops the whole message, since a money row is named by its market.
bool MoneyRow(std::string& out, const CUnitedMoneyRow& row, const CacheStores& s) {
    CMarket market;
    if (!s.lists.GetMarket(BitToMarket(row.marketBit), &market)) return false;
    out += "<money";
    Attribute(out, "name", FixedCharsView(market.name));
    Attribute(out, "currency", row.currency);
    out += '>';
    if (!row.assetCode.empty()) Escaped(out, "asset", row.assetCode);
    // front() on an empty vector is undefined; a row without parts simply goes without these
    // figures.
    if (!row.parts.empty()) MoneyFigures(out, row.parts.front());
    Fixed(out, "fee", row.fee, 2);
    Fixed(out, "vm", row.vm, 2);
    Fixed(out, "finres", row.finres, 2);
    Fixed(out, "cover", row.cover, 2);
    ValueParts(out, row.parts, MoneyFigures);
    out += "</money>";
    return true;
}

// Cannot refuse, unlike MoneyRow: a security missing from the cache costs only its secid and the
// decimals of its balance price.
void SecurityRow(std::string& out, const CUnitedSecRow& row, const CacheStores& s) {
    const uint8_t market = BitToMarket(row.marketBit);
    // The search uses the code as it came; the escaped copy below is for the XML and for
    // WithoutSecId.
    const std::optional<CSecurityData> security = s.securities.FindSecurity(market, row.secCode);
    const std::string code = XmlEscape(row.secCode);
    out += "<security";
    if (!WithoutSecId(code)) {
        // A row whose security the cache no longer holds is written without a secid.
        if (security) out.append(" secid=\"").append(std::to_string(security->m_wSymbol)).append(1, '"');
    }
    out += '>';
    Element(out, "market", std::to_string(market));
    // `code` is already escaped, so it goes through Element; Escaped would treat the escapes as
    // plain text and escape them again.
    Element(out, "seccode", code);
    if (!row.assetCode.empty()) Escaped(out, "asset", row.assetCode);
    Escaped(out, "currency", row.currency);
    General(out, "price_in", row.priceIn);
    General(out, "price", row.price);
    if (!row.parts.empty()) SecurityQuantities(out, row.parts.front());
    // A balance price of exactly 0 leaves out both this price and the unrealized result.
    if (!(row.balancePrc == 0.0)) {  // NaN is written too
        // Decimals are those of the primary board. For a security that is not held they are 0, so
        // the price is written without a fraction.
        const int32_t decimals = security ? security->GetBoardDecimals(security->GetPrimaryBoardId()) : 0;
        Fixed(out, "balance_prc", row.balancePrc, decimals);
        Fixed(out, "unrealized_pnl", row.unrealizedPnl, 2);
    }
    Fixed(out, "equity", row.equity, 2);
    Fixed(out, "cover", row.cover, 2);
    Fixed(out, "riskrate_long", row.riskrateLong, 2);
    Fixed(out, "riskrate_short", row.riskrateShort, 2);
    Fixed(out, "reserate_long", row.reserateLong, 2);
    Fixed(out, "reserate_short", row.reserateShort, 2);
    Fixed(out, "pl", row.pl, 2);
    Fixed(out, "pnl_income", row.pnlIncome, 2);
    Fixed(out, "pnl_intraday", row.pnlIntraday, 2);
    Integer(out, "maxbuy", row.maxBuy);
    Integer(out, "maxsell", row.maxSell);
    Integer(out, "borrowed", row.borrowed);
    ValueParts(out, row.parts, SecurityQuantities);
    out += "</security>";
}

}  // namespace

// The calculation's own text comes first, whatever the code. The caller supplies both fallback
// texts, so it can word them for its own command.
std::string PortfolioFailureText(int32_t code, const std::string& error, const char* wrongParameters,
                                 const char* otherwise) {
    if (!error.empty()) return error;
    return code == kPortfolioWrongParameters ? wrongParameters : otherwise;
}

// Begins with all sections and clears those switched off, so a command without switches gets
// everything.
uint32_t McPortfolioSections(const TiXmlElement& command) {
    uint32_t sections = kSectionsAll;
    static const struct {
        const char* name;
        uint32_t bit;
    } kSwitches[] = {{"currency", kSectionCurrency},
                     {"asset", kSectionAsset},
                     {"money", kSectionMoney},
                     {"depo", kSectionDepo},
                     {"registers", kSectionRegisters}};
    for (const auto& s : kSwitches) {
        const char* value = command.Attribute(s.name);
        // Only the exact text "false" clears a bit: depo="false" drops the depo section, while
        // "False", "0" or an empty value keeps it.
        if (value && std::string_view(value) == "false") sections &= ~s.bit;
    }
    return sections;
}

bool WriteMcPortfolio(const CUnitedPortfolio& record, const CTSCache& cache, std::string& message,
                      std::string& output) {
    std::string out = "<mc_portfolio";
    // Codes come from the record, not from the command, and an empty one is left out.
    if (!record.unionCode.empty()) Attribute(out, "union", record.unionCode);
    if (!record.clientCode.empty()) Attribute(out, "client", record.clientCode);
    out += '>';
    Fixed(out, "open_equity", record.openEquity, 2);
    Fixed(out, "equity", record.equity, 2);
    Fixed(out, "pl", record.pl, 2);
    Fixed(out, "go", record.go, 2);
    Fixed(out, "cover", record.cover, 2);
    Fixed(out, "init_req", record.initReq, 2);
    Fixed(out, "maint_req", record.maintReq, 2);
    Fixed(out, "unrealized_pnl", record.unrealizedPnl, 2);
    for (const CUnitedCurrencyRow& row : record.currencies) CurrencyRow(out, row);
    for (const CUnitedAssetRow& row : record.assets) AssetRow(out, row);
    // One Read spans both loops, so all rows see the same state of the cache. The first money row
    // without a market stops the writing before any security row.
    const bool written = cache.Read([&](const CacheStores& s) {
        for (const CUnitedMoneyRow& row : record.money)
            if (!MoneyRow(out, row, s)) return false;
        for (const CUnitedSecRow& row : record.securities) SecurityRow(out, row, s);
        return true;
    });
    if (!written) {
        output = kMarketMissing;
        return false;
    }
    out += "</mc_portfolio>";
    message = std::move(out);
    return true;
}

// Checks the command, runs the calculation and passes its record to WriteMcPortfolio. When both
// attributes are given `union` wins, and `client` is neither checked nor passed on.
bool BuildMcPortfolio(const TiXmlElement& command, const CTSCache& cache, const UnitedPortfolioCalc& calc,
                      std::string& message, std::string& output) {
    UnitedPortfolioAsk ask;
    ask.sections = McPortfolioSections(command);
    const char* client = command.Attribute("client");
    const char* unionCode = command.Attribute("union");
    if (!unionCode && !client) {
        output = kNoneGiven;
        return false;
    }
    if (unionCode) {
        // A present but empty `union` is refused even if a `client` is given; it does not fall
        // back to the client.
        if (!*unionCode) {
            output = kUnionEmpty;
            return false;
        }
        ask.unionCode = unionCode;
    } else {
        // `client` cannot be null in this branch, as the test above has refused a command with
        // neither attribute.
        if (!*client) {
            output = kClientEmpty;
            return false;
        }
        // Only a client code is looked up beforehand; a union code goes to the calculation
        // unchecked.
        const bool known =
            cache.Read([&](const CacheStores& s) { return s.clients.FindClientByCode(client).has_value(); });
        if (!known) {
            output = kClientUnknown;
            return false;
        }
        ask.clientCode = client;
    }
    std::string error;
    std::unique_ptr<CUnitedPortfolio> record;
    const int32_t code = calc(ask, error, record);
    // A code of 0 without a record counts as a failure too, since the record is dereferenced
    // below.
    if (code != 0 || !record) {
        output = PortfolioFailureText(code, error, kWrongParameters, kFailed);
        return false;
    }
    return WriteMcPortfolio(*record, cache, message, output);
}

// The returned function holds a reference to the session, so it must not be called after the
// session is gone. It serves get_max_buy_sell_tplus as well, which fills `securityList`;
// BuildMcPortfolio leaves that list empty.
UnitedPortfolioCalc TradeClientPortfolioCalc(CTSClient& session) {
    return [&session](const UnitedPortfolioAsk& ask, std::string& error, std::unique_ptr<CUnitedPortfolio>& result) {
        UnitedPortfolioRequest request;
        request.clientCode = ask.clientCode;
        request.unionCode = ask.unionCode;
        request.sections = ask.sections;
        request.securityList = ask.securityList;
        return CalcUnitedPortfolio(session, request, error, result);
    };
}

// No lock of the trade client is taken here. The message goes to the client before the command
// answers true, and on failure only `output` is filled.
bool GetMcPortfolioCommand(CommandContext& context, TiXmlElement& command, std::string& output) {
    std::string message;
    if (!BuildMcPortfolio(command, context.Cache(), TradeClientPortfolioCalc(context.TradeClient()), message, output))
        return false;
    context.SendToClient(message);
    return true;
}

}  // namespace qxa
