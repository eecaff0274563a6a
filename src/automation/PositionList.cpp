/*
 * Lists the opening balances of the clients named in a comma-separated text, one row per register.
 * GetClientsPositionList splits the text and finds each client, and AddRows is run twice for it,
 * money first and then securities. The lookups and the rows share one cache read under the
 * session's shared lock.
 */
#include "automation/PositionList.h"

#include <sstream>

#include "automation/CallShape.h"
#include "cache/positions/Asset.h"
#include "cache/stores/TSCache.h"
#include "model/MarketBits.h"

namespace qxa::automation {

namespace {

std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    // A blank text stops here, so the search from the end below always finds a character.
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

void AddRows(const CacheStores& s, const CClient& client, bool security, std::vector<PositionListRow>& out) {
    for (const auto& [id, asset] : s.assets.ClientPositions(client.m_id, security)) {
        PositionListRow base;
        base.clientCode = std::string(client.Code());
        base.money = !security;
        if (security) {
            const CSecurity* held = s.securities.Get(id);
            base.code = held ? std::string(held->DisplayCode()) : "???";
            base.marketBit = held ? MarketToBit(held->m_byMarket, held->m_bySecType) : 0;
        } else {
            base.code = CurrencyCodeOf(CurrencyIndex(id));
            base.trailing = 255;
        }
        for (const auto& [reg, figures] : asset.Registers()) {
            // The sum register is left out, as are registers that opened at zero, so a position
            // may add no row at all.
            if (reg == kRegisterSum || figures[kFigOpening] == 0) continue;
            PositionListRow row = base;
            row.reg = RegisterName(reg);
            row.figure = figures[kFigOpening];
            out.push_back(std::move(row));
        }
    }
}

}  // namespace

int32_t GetClientsPositionList(CTSClient& session, const char* clients, std::string& error,
                               std::vector<PositionListRow>& result) {
    // Cleared before any test, so a failed call leaves no rows of an earlier one.
    result.clear();
    return UnderSharedLock(session, [&] {
        int32_t code = kTsResultError;
        if (Aborting(session, code, error)) return code;
        if (!clients || clients[0] == 0) return kTsResultError;
        std::istringstream list(clients);
        std::string item;
        session.GetCache().Read([&](const CacheStores& s) {
            while (std::getline(list, item, ',')) {
                const std::optional<CClient> client = s.clients.FindClientByCode(Trimmed(item));
                // An unknown code is skipped without an error, so the call can succeed with no
                // rows. A code listed twice gives its rows twice.
                if (!client) continue;
                AddRows(s, *client, false, result);
                AddRows(s, *client, true, result);
            }
        });
        return kTsResultOk;
    });
}

}  // namespace qxa::automation
