/*
 * Fetches a client's margin money and positions for a list of securities and returns them as a
 * flat record. The client and the list are resolved in the cache first, the request is sent with
 * plain ids, and the reply's ids are then matched with the cache again for codes, names and
 * prices. All of it runs under the write lock.
 */
#include "automation/MarginPositionsEx.h"

#include <optional>

#include "automation/CallShape.h"
#include "cache/stores/TSCache.h"
#include "model/FixedChars.h"
#include "risk/SecurityList.h"
#include "tradeclient/requests/MarginPosExRequest.h"
#include "tradeclient/requests/ParameterText.h"

namespace qxa::automation {

namespace {

constexpr uint32_t kTextListItem = 27;

// Passed to the list parser as its filter, so a security of another market is refused like an
// unknown item.
bool MarginMarket(const CSecurityData& security) {
    return IsSecuritiesMarket(security.m_byMarket) || IsMarket15(security.m_byMarket);
}

}  // namespace

int32_t GetMarginPositionsEx(CTSClient& session, const std::string& secList, const char* client, bool flag,
                             std::string& error, MarginPositionsEx& result) {
    result = MarginPositionsEx{};
    return UnderWriteLock(session, [&] {
        int32_t code = kTsResultError;
        if (Aborting(session, code, error)) return code;
        std::optional<CClient> found;
        std::vector<CSecurityData> listed;
        std::string bad;
        // Both lookups share one read and are judged after it. The securities are copies, so they
        // outlive it.
        const bool listOk = session.GetCache().Read([&](const CacheStores& s) {
            found = s.clients.FindClientByCode(client ? client : "");
            return ListedSecurities(s, secList, MarginMarket, listed, bad);
        });
        // Judged before the list, so when both arguments are bad the host hears about the client.
        if (!found || found->m_kind == kClientKindMct) {
            error = ParameterErrorText(kTextUnknownParameter, "szClient");
            return kTsResultBadArgument;
        }
        if (!listOk) {
            error = ParameterErrorText(kTextListItem, "szSecList", bad.c_str());
            return kTsResultBadArgument;
        }
        std::vector<uint16_t> ids;
        for (const CSecurityData& security : listed) ids.push_back(security.m_wSymbol);
        const CMarginPosExReply reply = MarginPosExRequest(session, ids, found->m_id, flag);
        result.clientCode = std::string(found->Code());
        for (std::size_t i = 0; i < result.amounts.size(); ++i) result.amounts[i] = reply.money[i] * 0.01;
        // The counts follow directly after the amounts in the reply, so the size of one array sets
        // the offset of the other. A raw 1250 gives 12 here but 12.5 as an amount.
        for (std::size_t i = 0; i < result.counts.size(); ++i)
            result.counts[i] = static_cast<int32_t>(reply.money[result.amounts.size() + i] / 100);
        session.GetCache().Read([&](const CacheStores& s) {
            for (const MarginPosListEntry& entry : reply.securities) {
                MarginPositionRow row;
                row.secid = entry.secid;
                row.figures = entry.figures;
                // The request made sure the cache knows it.
                if (const CSecurity* security = s.securities.Get(entry.secid)) {
                    row.secCode = std::string(security->DisplayCode());
                    row.shortName = std::string(FixedCharsView(security->m_shortName));
                    row.price = CurrentPrice(*security, kBoardNone);
                }
                // Added even when the lookup finds nothing, so the row still carries its id and
                // figures.
                result.rows.push_back(std::move(row));
            }
        });
        return kTsResultOk;
    });
}

}  // namespace qxa::automation
