/*
 * Works out how much of the listed securities a client can buy and sell, along one of two paths. A
 * multi-currency client outside a union goes to its own portfolio calculation, whose rows are
 * copied over. Other requests load a united portfolio snapshot, add the client's positions,
 * calculate, and read the maxima from the resulting positions. Listed securities without such a
 * position are then appended, so the general path covers the list as far as the cache knows it.
 */
#include "automation/MaxBuySellTable.h"

#include <memory>
#include <optional>
#include <set>

#include "automation/CallShape.h"
#include "cache/stores/TSCache.h"
#include "model/FixedChars.h"
#include "model/MarketBits.h"
#include "risk/CachePortfolioMarket.h"
#include "risk/PortfolioLoading.h"
#include "tradeclient/portfolio/PortfolioMct.h"
#include "tradeclient/portfolio/UnitedPortfolio.h"
#include "tradeclient/requests/ParameterText.h"

namespace qxa::automation {

namespace {

constexpr uint32_t kTextNoData = 56;
constexpr uint8_t kMctMarket = 14;

MaxBuySellRow RowOf(const CSecurityData& security) {
    MaxBuySellRow row;
    row.marketBit = MarketToBit(security.m_byMarket, security.m_bySecType);
    row.secCode = std::string(security.DisplayCode());
    // A security without a primary board keeps the row's default board text.
    if (const CPit* primary = security.FindPit(kBoardPrimary))
        row.board = std::string(FixedCharsView(primary->boardCode));
    return row;
}

// The figures in trading units of the primary board, as the portfolio's rows give them.
void Quantities(const CSecurityData& security, const CPortfolioPosition& p, MaxBuySellRow& row) {
    const int64_t lot = security.GetLotSize(kBoardPrimary, true);
    // Lot sizes of 0 and 1 both divide by 1, which also rules out a division by zero. With a lot
    // of 10, a maximum of 250 becomes 25.
    const int64_t unit = lot > 1 ? lot : 1;
    row.maxBuy = p.MaxBuy / unit;
    row.maxSell = p.MaxSell / unit;
}

// The client is a multi-currency one without a union and none was asked for.
std::optional<uint32_t> MctClient(CTSClient& session, const char* client, const char* unionCode) {
    // An explicit union always takes the general path, whatever the kind of the client.
    if (unionCode && unionCode[0] != 0) return std::nullopt;
    const std::optional<CClient> found =
        session.GetCache().Read([&](const CacheStores& s) { return s.clients.FindClientByCode(client ? client : ""); });
    // An unknown client answers none as well, which leaves its refusal to the loading on the
    // general path.
    if (!found || found->m_unionId != 0 || found->m_kind != kClientKindMct) return std::nullopt;
    return found->m_id;
}

}  // namespace

int32_t CalcMaxBuySell(CTSClient& session, const std::string& secList, const char* client, const char* unionCode,
                       std::string& error, MaxBuySellRecord& result) {
    result = MaxBuySellRecord{};
    if (const std::optional<uint32_t> mct = MctClient(session, client, unionCode))
        return CalcMaxBuySellMCT(session, secList, *mct, error, result);
    UnitedPortfolioRequest request;
    request.clientCode = client ? client : "";
    request.unionCode = unionCode ? unionCode : "";
    request.securityList = secList;
    // The loading takes the lock shared, answers an abort first and refuses
    // what the portfolio commands refuse; the calculation runs on its snapshot.
    UnitedPortfolioSnapshot snapshot;
    const int32_t loaded = LoadUnitedPortfolio(session, request, error, snapshot);
    // The loader's code and text go straight to the host; the failure handling below is only for
    // exceptions in the calculation.
    if (loaded != 0) return loaded;
    try {
        const CachePortfolioMarket market(session.GetCache());
        CPortfolioCalc& calc = snapshot.calc;
        // The positions must be in place before Calculate runs, since the maxima are read from
        // them afterwards.
        AddClientPositions(calc, snapshot.risk, market, snapshot.owner, true);
        calc.Calculate(&snapshot.risk);
        result.clientCode = snapshot.clientCode;
        result.unionCode = snapshot.unionCode;
        result.unionName = snapshot.unionName;
        const std::set<uint16_t> listed(calc.SecurityFilter.begin(), calc.SecurityFilter.end());
        std::set<uint16_t> written;
        // A security may have several positions. The insert stands last in the condition, so an id
        // is marked as written only after passing the other tests, and the first position that
        // passes supplies the row.
        for (const auto& [key, p] : calc.Positions) {
            if (key.KindBit7() || !key.HasSecurity() || !listed.count(key.secid) || !written.insert(key.secid).second)
                continue;
            const std::optional<CSecurityData> security = market.GetSecurity(key.secid);
            if (!security) continue;
            MaxBuySellRow row = RowOf(*security);
            Quantities(*security, p, row);
            result.rows.push_back(std::move(row));
        }
        // These rows keep the default maxima, as no calculated position supplied any. The same set
        // also stops an id repeated in the list from giving two rows.
        for (const uint16_t secid : calc.SecurityFilter) {
            if (!written.insert(secid).second) continue;
            if (const std::optional<CSecurityData> security = market.GetSecurity(secid))
                result.rows.push_back(RowOf(*security));
        }
        return kTsResultOk;
    } catch (...) {
        // Rows may already have been added when the exception came, so they are dropped before the
        // session's failure handling runs.
        result = MaxBuySellRecord{};
        session.OnRequestFailure();
        return kTsResultError;
    }
}

int32_t CalcMaxBuySellMCT(CTSClient& session, const std::string& secList, uint32_t clientId, std::string& error,
                          MaxBuySellRecord& result) {
    result = MaxBuySellRecord{};
    int32_t aborted = kTsResultError;
    // Checked here because this path does not go through the loader, which answers an abort for
    // the other one.
    if (Aborting(session, aborted, error)) return aborted;
    const std::optional<CClient> client = session.GetCache().Read([&](const CacheStores& s) -> std::optional<CClient> {
        // Find gives a pointer into the store, so the client is copied before the read ends.
        const CClient* found = s.clients.Find(clientId);
        return found ? std::optional<CClient>(*found) : std::nullopt;
    });
    if (!client) {
        error = ParameterErrorText(kTextUnknownParameter, "szClient");
        return kTsResultBadArgument;
    }
    std::unique_ptr<CPortfolioMct> portfolio;
    const int32_t code = CalcPortfolioMCT(session, secList, std::string(client->Code()), &error, portfolio);
    if (code != 0) return code;
    // A zero code alone does not promise rows: a missing or empty portfolio is reported as no
    // data.
    if (!portfolio || portfolio->rows.empty()) {
        error = ParameterErrorText(kTextNoData, "");
        return kCallNoData;
    }
    result.clientCode = portfolio->clientCode;
    session.GetCache().Read([&](const CacheStores& s) {
        for (const CPortfolioMctRow& r : portfolio->rows) {
            // The portfolio's rows carry codes, not ids, so the security is searched by market and
            // code; the placeholder of question marks is turned back into an empty code first.
            const std::optional<CSecurityData> security =
                s.securities.FindSecurity(kMctMarket, r.secCode == "????????????" ? "" : r.secCode);
            MaxBuySellRow row = security ? RowOf(*security) : MaxBuySellRow{};
            // A security the cache can't find still gets a row with the portfolio's own code,
            // whereas the general path leaves it out.
            if (!security) row.secCode = r.secCode;
            // Taken as the portfolio gives them, without the division by lot size done on the
            // general path.
            row.maxBuy = r.maxBuy;
            row.maxSell = r.maxSell;
            result.rows.push_back(std::move(row));
        }
    });
    return kTsResultOk;
}

}  // namespace qxa::automation
