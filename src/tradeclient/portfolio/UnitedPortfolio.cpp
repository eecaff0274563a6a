/*
 * Values the portfolio of a client or a union in two stages that share one snapshot. The load
 * resolves the requested codes to an owner and fills the snapshot's calculation under the
 * session's shared lock; the second stage runs that calculation and writes the record.
 * CalcUnitedPortfolio joins the two and stops at the first nonzero code, and GetUnitedEquity keeps
 * two figures of its record. An exception caught in either stage leads to the session's failure
 * handling, which must run without the shared hold.
 */
#include "tradeclient/portfolio/UnitedPortfolio.h"

#include <optional>
#include <vector>

#include "cache/ops/ClientOps.h"
#include "cache/ops/SecurityOps.h"
#include "common/ErrorTexts.h"
#include "risk/CachePortfolioMarket.h"
#include "risk/PortfolioLoading.h"
#include "risk/SecurityList.h"
#include "tradeclient/portfolio/UnitedPortfolioRows.h"
#include "tradeclient/session/TSClient.h"
#include "tradeclient/transactions/TransactionOps.h"

namespace qxa {

namespace {

// Numbers of error texts, not result codes: 8, 14, 27 and 28 are all returned as
// kUnitedWrongParameter and differ only in their text, 56 goes with kUnitedNoData.
constexpr uint32_t kErrorParameter = 8;
constexpr uint32_t kErrorNotInUnion = 14;
constexpr uint32_t kErrorListItem = 27;
constexpr uint32_t kErrorNoUnion = 28;
constexpr uint32_t kErrorNoData = 56;

// The trade client's lock held shared until released, at most once.
class SharedHold {
public:
    // Keeps what Lock reported, so that Release unlocks only a lock that was obtained.
    explicit SharedHold(CRWLock& lock) : m_lock(lock) { m_held = m_lock.Lock(true); }
    ~SharedHold() { Release(); }
    SharedHold(const SharedHold&) = delete;
    SharedHold& operator=(const SharedHold&) = delete;
    void Release() {
        if (m_held) m_lock.Unlock(true);
        // Cleared so that the destructor does not unlock a second time after an early Release.
        m_held = false;
    }

private:
    CRWLock& m_lock;
    bool m_held = false;
};

// What the resolution under the lock found.
struct Resolved {
    PortfolioOwner owner;
    std::string clientCode;
    std::string unionCode;
    std::string unionName;
};

// Steps before the calculation: the client, the union and their match.
int32_t Resolve(const CacheStores& s, const UnitedPortfolioRequest& request, Resolved& out, std::string& error) {
    std::optional<CClient> client;
    if (!request.clientCode.empty()) {
        client = s.clients.FindClientByCode(request.clientCode);
        if (!client) {
            error = ErrorCodeText(kErrorParameter, "szClient");
            return kUnitedWrongParameter;
        }
        // The code is taken from the cached record, not from the request, and so are the union's
        // code and name below.
        out.clientCode = std::string(client->Code());
    }
    // 0 means "no union" throughout: none requested, not found by its code, or a client that
    // belongs to none.
    uint32_t unionId = 0;
    if (!request.unionCode.empty()) {
        unionId = s.unions.GetUnionByCode(request.unionCode);
        if (unionId == 0) {
            error = ErrorCodeText(kErrorParameter, "szUnion");
            return kUnitedWrongParameter;
        }
    }
    // Both codes were given, so they must agree: a client of union 5 asked for with union 7 is
    // refused, and so is a client without a union.
    if (client && unionId != 0 && client->m_unionId != unionId) {
        error = ErrorCodeText(kErrorNotInUnion);
        return kUnitedWrongParameter;
    }
    // A client named alone stands for its whole union when it has one: a client with m_unionId 7
    // gives the portfolio of union 7. Only with m_unionId 0 is the client valued singly, under its
    // own id.
    if (client && unionId == 0) unionId = client->m_unionId;
    out.owner.single = client && unionId == 0;
    if (unionId != 0) {
        // Also reached with the id from the client's record, so a client whose union is not in the
        // store is refused here.
        const std::optional<CUnionRecord> record = s.unions.GetUnionCategory(unionId);
        if (!record) {
            error = ErrorCodeText(kErrorNoUnion);
            return kUnitedWrongParameter;
        }
        out.unionCode = std::string(record->Code());
        out.unionName = std::string(record->Name());
    }
    out.owner.id = out.owner.single ? client->m_id : unionId;
    out.owner.isUnion = !out.owner.single;
    return 0;
}

}  // namespace

int32_t LoadUnitedPortfolio(CTSClient& session, const UnitedPortfolioRequest& request, std::string& error,
                            UnitedPortfolioSnapshot& snapshot, const ClientMarginSum& marginSum) {
    SharedHold hold(session.GetLock());
    if (session.Owner().abortEvent.IsSet()) {
        error = ClientResultText(kUnitedConnectionLost);
        return kUnitedConnectionLost;
    }
    Resolved resolved;
    const int32_t refused =
        session.GetCache().Read([&](const CacheStores& s) { return Resolve(s, request, resolved, error); });
    // Refusals are ordinary answers: the session goes on, and the hold ends with the return.
    if (refused != 0) return refused;

    try {
        snapshot.owner = resolved.owner;
        // A value out of range drops every section instead of being masked: 64 becomes 0, not its
        // lower bits.
        snapshot.sections = request.sections > kSectionsAll ? 0 : request.sections;
        snapshot.clientCode = resolved.clientCode;
        // For a single client the union's code and name stay empty in the record.
        if (!resolved.owner.single) {
            snapshot.unionCode = resolved.unionCode;
            snapshot.unionName = resolved.unionName;
        }
        CPortfolioCalc& calc = snapshot.calc;
        if (!request.securityList.empty()) {
            std::string bad;
            std::vector<CSecurityData> listed;
            const bool found = session.GetCache().Read([&](const CacheStores& s) {
                return ListedSecurities(
                    s, request.securityList, [](const CSecurityData& security) { return security.IsMarketKindA(); },
                    listed, bad);
            });
            // The filter is filled before the outcome is checked, so a refusal leaves the snapshot
            // partly filled. It may be used only after a return of 0.
            for (const CSecurityData& security : listed) calc.SecurityFilter.push_back(security.m_wSymbol);
            if (!found) {
                error = ErrorCodeText(kErrorListItem, "szSecList", bad.c_str());
                return kUnitedWrongParameter;
            }
        }
        // The snapshot's own risk template is passed in because the second stage calculates with
        // it after the lock is gone.
        if (!CalcClientMoney(session.GetCache(), session.Templates(), resolved.owner, calc, &snapshot.risk,
                             marginSum)) {
            error = ErrorCodeText(kErrorNoData);
            return kUnitedNoData;
        }
        return 0;
    } catch (...) {
        // The failure handling logs out, which takes the lock exclusively:
        // a shared hold of this thread would refuse it.
        hold.Release();
        session.OnRequestFailure();
        return kUnitedFailed;
    }
}

std::unique_ptr<CUnitedPortfolio> CalcUnitedPortfolioSnapshot(const CTSCache& cache,
                                                              UnitedPortfolioSnapshot& snapshot) {
    // The snapshot holds the positions, but security data is still asked from the live cache
    // through this adapter, so the cache must outlive the call.
    const CachePortfolioMarket market(cache);
    CPortfolioCalc& calc = snapshot.calc;
    // Comes before Calculate, so that the figures read into the record are those of the final run
    // over the complete set of positions.
    if (snapshot.sections & kSectionQuantities) AddClientPositions(calc, snapshot.risk, market, snapshot.owner, false);
    calc.Calculate(&snapshot.risk);
    auto record = std::make_unique<CUnitedPortfolio>();
    record->clientCode = snapshot.clientCode;
    record->unionCode = snapshot.unionCode;
    record->unionName = snapshot.unionName;
    FillUnitedPortfolio(calc, snapshot.risk, market, snapshot.sections, *record);
    return record;
}

int32_t CalcUnitedPortfolio(CTSClient& session, const UnitedPortfolioRequest& request, std::string& error,
                            std::unique_ptr<CUnitedPortfolio>& result, const ClientMarginSum& marginSum) {
    result.reset();
    // Lives on this stack, so no other thread needs a lock to keep away from it during the long
    // calculation.
    UnitedPortfolioSnapshot snapshot;
    const int32_t loaded = LoadUnitedPortfolio(session, request, error, snapshot, marginSum);
    if (loaded != 0) return loaded;
    // The holdings are the calculation's own now: the data refresh goes on
    // while the portfolio is calculated.
    try {
        result = CalcUnitedPortfolioSnapshot(session.GetCache(), snapshot);
        return 0;
    } catch (...) {
        result.reset();
        // No hold has to be given back here: the one of the load ended when LoadUnitedPortfolio
        // returned.
        session.OnRequestFailure();
        return kUnitedFailed;
    }
}

int32_t GetUnitedEquity(CTSClient& session, std::string_view unionCode, std::string& error,
                        std::unique_ptr<CUnitedEquity>& result) {
    result.reset();
    std::unique_ptr<CUnitedPortfolio> record;
    UnitedPortfolioRequest request;
    // The request only views the text, which the caller keeps alive for the whole call. The
    // sections stay 0, so no rows and no maximum quantities are worked out for the two figures
    // needed.
    request.unionCode = unionCode;
    const int32_t code = CalcUnitedPortfolio(session, request, error, record);
    if (code == 0 && record) {
        result = std::make_unique<CUnitedEquity>();
        result->equity = record->equity;
        result->go = record->go;
    }
    return code;
}

}  // namespace qxa
