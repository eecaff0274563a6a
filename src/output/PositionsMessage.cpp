/*
 * Copies what one client's positions need out of the cache, turns it into text and pushes the
 * result to the host. The security lines are written while the cache is being read, because they
 * draw on its stores. The money positions are only copied there and become text afterwards.
 * Sending builds on the same text, and hands over the unknown securities before it decides what to
 * push.
 */
#include "output/PositionsMessage.h"

#include <optional>
#include <utility>

#include "cache/ops/ClientOps.h"
#include "cache/stores/TSCache.h"
#include "common/CurrencyDict.h"
#include "output/MoneyPositionElement.h"
#include "output/OutputHost.h"
#include "output/SecPositionElement.h"

namespace qxa {

namespace {

constexpr uint32_t kPositionsKind = 5;

struct ClientCopy {
    std::optional<CClient> client;
    std::string unionCode;
    std::string securityLines;
    std::vector<std::pair<uint16_t, CAsset>> money;
};

}  // namespace

ClientPositionsText WriteClientPositions(const CTSCache& cache, uint32_t clientId, const PositionSettings& settings,
                                         bool withEquity) {
    ClientPositionsText result;
    if (!settings.enabled) return result;
    // Two ways out of the read: the unknown securities go straight into result through the
    // captured reference, the rest comes back in the copy. An unknown client returns early, with
    // both still empty.
    ClientCopy copy = cache.Read([&](const CacheStores& s) {
        ClientCopy c;
        c.client = s.clients.GetClient(clientId);
        if (!c.client) return c;
        c.unionCode = GetClientUnion(s, clientId, false).value_or(std::string());
        AppendSecPositions(c.securityLines, s, *c.client, c.unionCode, settings.micexRegisters, withEquity,
                           result.unknownSecurities);
        c.money = s.assets.ClientPositions(clientId, false);
        return c;
    });
    if (!copy.client) return result;
    result.clientKnown = true;
    result.body = std::move(copy.securityLines);
    // The dictionary has a lock of its own: its codes are read after the cache's.
    for (const auto& [index, asset] : copy.money) {
        // An index without a code gives null here, and the money line is then written with an
        // empty currency.
        const char* code = CurrencyDictionary().GetCode(index, false);
        AppendMoneyPositions(result.body, *copy.client, copy.unionCode, code ? code : "", asset,
                             settings.micexRegisters);
    }
    return result;
}

void SendPositionsOfClient(IOutputHost& host, CTSCache& cache, uint32_t clientId, const PositionSettings& settings,
                           bool withEquity) {
    if (!settings.enabled) return;
    ClientPositionsText text = WriteClientPositions(cache, clientId, settings, withEquity);
    // Done before the checks below, so that the ids are passed on even when no message follows.
    AddPendingSecurities(cache, text.unknownSecurities);
    if (!text.clientKnown) {
        host.PushCallbackMessage(ClientMessage("<error>Trade on unknown client.</error>", 0));
        return;
    }
    if (text.body.empty()) return;
    host.PushCallbackMessage(ClientMessage("<positions>" + text.body + "</positions>", kPositionsKind));
}

}  // namespace qxa
