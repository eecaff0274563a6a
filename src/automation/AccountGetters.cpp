/*
 * Answers an automation host from the session's cache, turning the codes it passes into the ids
 * the cache is queried by. The client getters and the three web getters run behind the session
 * gate, while the template getter goes straight to the session's templates and then the cache. The
 * web getters share one path: Resolve looks up the codes, WebGetter compares the result with the
 * key the caller kept from its previous call, and a query then fills the caller's vector. Key,
 * counter and vector belong to the caller and must be passed together from call to call.
 */
#include "automation/AccountGetters.h"

#include <cstring>
#include <utility>

#include "automation/WrapperRules.h"
#include "cache/ops/SecurityOps.h"
#include "cache/queries/AccountTexts.h"
#include "cache/securities/Security.h"
#include "cache/stores/TSCache.h"
#include "model/FixedChars.h"
#include "model/MarketBits.h"
#include "tradeclient/requests/ParameterText.h"
#include "tradeclient/transactions/TransactionOps.h"

namespace qxa::automation {

namespace {

constexpr int32_t kWrongParameter = -2005;
// Stands for no particular security in a selection; a risk template's entry under the same id is
// left out of the instrument list.
constexpr uint16_t kAllSecurities = 65535;
constexpr uint16_t kAllBoards = 65534;

bool Empty(const char* text) { return !text || text[0] == 0; }

// The selection's ids, or the refused parameter's text.
struct Resolved {
    // Ids and flags, the part WebGetter compares with the caller's key and stores there.
    CWebKey key;
    uint16_t board = kAllBoards;
    std::string error;
};

// Looks up board, security and then client or union. The first refusal skips the lookups after it,
// so error names the earliest bad parameter. The key is completed even then, but WebGetter returns
// before using it.
Resolved Resolve(const CacheStores& s, const CWebSelection& w) {
    Resolved r;
    r.key.secId = kAllSecurities;
    if (!Empty(w.secBoard)) {
        r.board = s.lists.FindBoardByCode(w.secBoard);
        if (r.board == kNoBoard) r.error = ParameterErrorText(kTextUnknownSecurity, "szSecBoard", "szSecCode");
    }
    if (r.error.empty() && !Empty(w.secCode)) {
        // A security code without a board is searched with an empty board; r.board then stays
        // 65534.
        const auto security = GetSecurityByCode(s, w.secCode, "", Empty(w.secBoard) ? "" : w.secBoard);
        if (security)
            r.key.secId = security->m_wSymbol;
        else
            r.error = ParameterErrorText(kTextUnknownSecurity, "szSecBoard", "szSecCode");
    }
    if (r.error.empty()) {
        if (w.unionMode) {
            r.key.id = s.unions.GetUnionByCode(Empty(w.client) ? "" : w.client);
            // Id 0 is the union lookup's answer for an unknown code, so it must not reach a query.
            if (r.key.id == 0) r.error = ParameterErrorText(kTextUnknownParameter, "szClUnion");
        } else {
            const auto client = s.clients.FindClientByCode(Empty(w.client) ? "" : w.client);
            if (client)
                r.key.id = client->m_id;
            else
                r.error = ParameterErrorText(kTextUnknownParameter, "szClient");
        }
    }
    r.key.flags = {w.active, w.third, w.closed};
    r.key.unionMode = w.unionMode ? 1 : 0;
    // A caller's fresh key has used false, so it differs from every resolved key and the first
    // call always starts from counter 0 and an empty vector.
    r.key.used = true;
    return r;
}

// The common steps of the three getters: `list` fills the output from the cache.
template <typename Record, typename List>
int32_t WebGetter(CTSClient& session, const CWebSelection& selection, CWebKey& key, int32_t& counter,
                  std::vector<Record>& out, std::string& error, List&& list) {
    return GatedRun(session, EndsSession(kSessionAndLoaded), kTsResultError, [&] {
        return session.GetCache().Read([&](const CacheStores& s) {
            const Resolved r = Resolve(s, selection);
            // Leaves before the key is touched: after a refused call the caller's key, counter and
            // records are as they were, and the earlier selection can be continued.
            if (!r.error.empty()) {
                error = r.error;
                return kWrongParameter;
            }
            // Going from client A to client B, for example, sets a counter of 40 back to 0 and
            // drops A's records. With an equal key both are handed on as the previous call left
            // them.
            if (!(r.key == key)) {
                counter = 0;
                key = r.key;
                out.clear();
            }
            return list(s, r, counter) ? kTsResultOk : kTsResultError;
        });
    });
}

}  // namespace

int32_t GetClientInfoList(CTSClient& session, std::vector<CClientInfoShort>& out) {
    return GatedRun(session, EndsSession(kSessionAndSnapshot), int32_t{-1}, [&] {
        // The list is built apart and assigned when complete, so an exception while copying leaves
        // the caller's vector as it was.
        out = session.GetCache().Read([](const CacheStores& s) {
            std::vector<CClientInfoShort> list;
            for (const CClient& c : s.clients.All()) list.push_back(CopyToClientInfoShort(s, c));
            return list;
        });
        return static_cast<int32_t>(out.size());
    });
}

int32_t GetClientInfo(CTSClient& session, const char* client, CClientInfo& out, std::string& error) {
    return GatedRun(session, EndsSession(kSessionAndSnapshot), kTsResultError, [&] {
        const bool found = session.GetCache().Read([&](const CacheStores& s) {
            // A null code is looked up as an empty one. For an unknown client, out is not written.
            const auto c = s.clients.FindClientByCode(Empty(client) ? "" : client);
            if (c) out = CopyToClientInfo(s, *c);
            return c.has_value();
        });
        if (found) return kTsResultOk;
        error = ParameterErrorText(kTextUnknownParameter, "szClient");
        return kWrongParameter;
    });
}

namespace {

// The cache's query of the orders or stop orders the selection names.
CWebQuery WebQuery(const CWebSelection& selection, const Resolved& r) {
    // Without a security code secId is 65535, and without a board code boardId is 65534. The board
    // comes from Resolved because the key does not hold it.
    CWebQuery q;
    q.id = r.key.id;
    q.secId = r.key.secId;
    q.boardId = r.board;
    q.includeActive = selection.active;
    q.includeThird = selection.third;
    q.includeClosed = selection.closed;
    q.unionMode = r.key.unionMode;
    return q;
}

}  // namespace

int32_t GetWebOrders(CTSClient& session, const CWebSelection& selection, CWebKey& key, int32_t& counter,
                     std::vector<CWebOrder>& out, std::string& error) {
    // Orders are listed without a position, so the callback ignores the counter; WebGetter still
    // resets it when the selection changes.
    return WebGetter(session, selection, key, counter, out, error,
                     [&](const CacheStores& s, const Resolved& r, int32_t&) {
                         return qxa::GetWebOrders(s, WebQuery(selection, r), out);
                     });
}

int32_t GetWebStops(CTSClient& session, const CWebSelection& selection, CWebKey& key, int32_t& counter,
                    std::vector<CWebStop>& out, std::string& error) {
    return WebGetter(session, selection, key, counter, out, error,
                     [&](const CacheStores& s, const Resolved& r, int32_t&) {
                         return qxa::GetWebStops(s, WebQuery(selection, r), out);
                     });
}

int32_t GetWebTrades(CTSClient& session, const CWebSelection& selection, CWebKey& key, int32_t& counter,
                     std::vector<tagCWebTrade>& out, std::string& error) {
    return WebGetter(session, selection, key, counter, out, error,
                     [&](const CacheStores& s, const Resolved& r, int32_t& start) {
                         CWebTradeQuery q;
                         q.id = r.key.id;
                         q.secId = r.key.secId;
                         q.boardId = r.board;
                         // Points at the caller's own counter, already set to 0 if the selection
                         // is new, so the query works on the value that the caller passes again
                         // next time.
                         q.start = &start;
                         // The trade query takes no state flags, yet they are part of the key:
                         // changing closed from 1 to 0 restarts the trade list too.
                         q.unionMode = r.key.unionMode;
                         return qxa::GetWebTrades(s, q, out);
                     });
}

int32_t GetTemplateInstruments(CTSClient& session, uint8_t templateId, CTemplateInstrumentList& out) {
    // A copy: the store's lock is held for the search only, and a template
    // replaced meanwhile must not be read.
    CRiskTemplate risk;
    if (!session.Templates().Get(templateId, &risk)) return kWrongParameter;
    CTemplateInstrumentList list;
    list.templateId = templateId;
    session.GetCache().Read([&](const CacheStores& s) {
        for (const auto& [secid, entry] : risk.m_instruments) {
            // Skips the entry for all securities, which names no instrument, and entries without
            // base coefficients.
            if (secid == kAllSecurities || !entry.m_coefficients.HasBase()) continue;
            CTemplateInstrument item;
            if (const CSecurity* security = s.securities.Get(secid)) {
                item.marketBit = MarketToBit(security->m_byMarket, security->m_bySecType);
                SetFixedChars(item.secCode, FixedCharsView(security->m_code));
            } else {
                SetFixedChars(item.secCode, "?????");
            }
            entry.m_coefficients.GetTotals(item.longTotal, item.shortTotal);
            list.entries.push_back(item);
        }
    });
    // Assigned only here, so an unknown template leaves the caller's list unchanged.
    out = std::move(list);
    return kTsResultOk;
}

}  // namespace qxa::automation
