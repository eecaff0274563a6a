/*
 * Turns the strategy grouping computed for a multi-currency client into plain records that an
 * automation host can read. The entry point checks the session and the client under a shared lock,
 * then fetches the margin record and runs the conversion inside one cache read. The conversion
 * groups the positions, prices securities on their own in a second pass, and joins the two by
 * security id. Cache pointers are turned into codes and numbers on the way, so the result holds
 * none of them. An exception takes a separate path that runs after the lock is released.
 */
#include "automation/GroupedPortfolioExport.h"

#include <cmath>
#include <exception>
#include <map>
#include <optional>

#include "automation/CallShape.h"
#include "cache/stores/TSCache.h"
#include "common/ErrorTexts.h"
#include "common/Log.h"
#include "model/ClientRecord.h"
#include "model/FixedChars.h"
#include "model/SecurityData.h"
#include "risk/ClientMargin.h"
#include "risk/GroupedPortfolio.h"
#include "tradeclient/portfolio/PortfolioMct.h"
#include "tradeclient/session/TSClient.h"
#include "tradeclient/transactions/TransactionOps.h"

namespace qxa::automation {

namespace {

constexpr uint32_t kTextNoData = 56;
constexpr double kUnits = 0.01;

// Null gives an empty code, so a row whose security the cache lacks is still written, without a
// name.
std::string CodeOf(const CSecurity* security) {
    return security ? std::string(FixedCharsView(security->m_code)) : std::string();
}

// The price of the primary board in hundredths: mantissa x 10^(2 - decimals).
double PriceOf(const CSecurity* security) {
    if (!security) return 0.0;
    // A mantissa of 12345 with 4 decimals stands for 1.2345 and gives 12345 x 10^-2 = 123.45
    // hundredths.
    const int decimals = security->GetBoardDecimals(kBoardPrimary);
    return security->m_rateValue * std::pow(10.0, 2 - decimals);
}

// Each leg's own value of one unit, by security id.
std::map<uint16_t, int64_t> UnitValues(const std::map<uint16_t, UnderlyingGroup>& groups) {
    // Flattens the groups into one lookup. Plain assignment means that a security met twice keeps
    // the value written last, with calls and puts following their underlying.
    std::map<uint16_t, int64_t> out;
    for (const auto& [id, group] : groups) {
        out[id] = group.underlying.value;
        for (const auto& [secid, leg] : group.calls) out[secid] = leg.value;
        for (const auto& [secid, leg] : group.puts) out[secid] = leg.value;
    }
    return out;
}

void Build(const CacheStores& s, const std::string& code, const CMarginRecord& record, uint32_t clientId,
           CGroupedPortfolio& out) {
    PositionGrouping grouping;
    CalcGroupedPortfolio(s, clientId, record, grouping);
    const std::map<uint16_t, int64_t> values = UnitValues(BuildUnderlyingGroups(s, record));
    const auto valueOf = [&](const CSecurity* security) {
        if (!security) return 0.0;
        const auto it = values.find(security->m_wSymbol);
        // Looked up with find, so a security outside the groups is worth 0 and adds nothing to the
        // totals.
        return it == values.end() ? 0.0 : it->second * kUnits;
    };
    out = CGroupedPortfolio{};
    out.client = code.substr(0, 12);
    const auto& a = grouping.Amounts;
    out.moneyCapital = a[0] * kUnits;
    out.marginMoney = a[1] * kUnits;
    // Left in hundredths, unlike the money figures around it, which are scaled by 0.01.
    out.capital = static_cast<double>(a[2]);
    out.regTRequirement = a[3] * kUnits;
    out.openingVariation = a[4] * kUnits;
    out.tradingVariation = a[5] * kUnits;
    for (const PositionGroupingEntry& entry : grouping.Entries) {
        const CSecurity* underlying = s.securities.Get(entry.secid);
        GroupedUnderlying g;
        g.code = CodeOf(underlying);
        g.price = PriceOf(underlying);
        for (const PositionGroup& group : entry.Groups) {
            GroupedStrategy st;
            st.kind = group.Kind;
            // The name table is indexed only after the bound check; a kind beyond it keeps its
            // number and gets an empty name.
            st.name = group.Kind < OptionStrategyNames.size() ? OptionStrategyNames[group.Kind] : "";
            st.quantity = group.Count;
            st.requirement = static_cast<double>(group.BaseAmount) * kUnits;
            st.value = static_cast<double>(group.SumAmount) * kUnits;
            // The ratio is per strategy unit and is widened before multiplying: ratio -1 in 5
            // units gives a leg of -5. The leg's value stays that of one unit.
            for (const PositionGroupMember& m : group.Members)
                st.legs.push_back({CodeOf(m.security), static_cast<int64_t>(m.ratio) * group.Count, PriceOf(m.security),
                                   valueOf(m.security)});
            g.requirement += st.requirement;
            g.value += st.value;
            g.strategies.push_back(std::move(st));
        }
        // Taken once the strategies are summed: legs worth 500 on their own against a requirement
        // of 300 save 200. Uncovered holdings are not part of it.
        g.saving = g.value - g.requirement;
        for (const auto& [security, quantity] : entry.Remainders) {
            const double unit = valueOf(security);
            GroupedPosition p{CodeOf(security), quantity, unit, PriceOf(security), unit * quantity};
            g.uncovered += p.value;
            g.others.push_back(std::move(p));
        }
        out.groups.push_back(std::move(g));
    }
}

}  // namespace

// A refusal returned before the build starts leaves `out` as the caller passed it; a completed
// build or an exception replaces its content.
int32_t GetGroupedPortfolio(CTSClient& session, const char* client, std::string& error, CGroupedPortfolio& out) {
    {
        CReadGuard guard(session.GetLock());
        int32_t aborted = kTsResultError;
        if (Aborting(session, aborted, error)) return aborted;
        if (!kStartupFlagOn) {
            error = ErrorCodeText(kTextNoData);
            return kCallNoData;
        }
        const std::string code = client ? client : "";
        // The client is copied out of the read, so it can still be used after the store reference
        // is gone.
        const std::optional<CClient> found =
            session.GetCache().Read([&](const CacheStores& s) { return s.clients.FindClientByCode(code); });
        if (!found || found->m_kind != kClientKindMct) {
            error = ErrorCodeText(8, "szClient");
            return kTsResultBadArgument;
        }
        try {
            const bool built = session.GetCache().Read([&](const CacheStores& s) {
                const std::optional<CMarginRecord> record = GetClientMargin(s, session.Templates(), found->m_id);
                if (!record) return false;
                // Fills `out` in place, so an exception here can leave it half written; the
                // failure path resets it for that reason.
                Build(s, code, *record, found->m_id, out);
                return true;
            });
            // A client without a margin record is an answer, not a failure: the session goes on.
            if (!built) {
                error = ErrorCodeText(kTextNoData);
                return kCallNoData;
            }
            return kTsResultOk;
        } catch (const std::exception& e) {
            XCLOG(xclog::error) << "GetGroupedPortfolio: " << e.what();
        }
    }
    // With the shared hold given back: the failure handling takes the lock exclusively.
    out = CGroupedPortfolio{};
    session.OnRequestFailure();
    return kTsResultError;
}

}  // namespace qxa::automation
