/*
 * Builds a response item with one risk record per requested client id, in a single loop that the
 * three public builders share and steer by a fill mode. The mode decides which clients qualify and
 * which of two calculations fills their record. A client that does not qualify keeps its record as
 * Init left it.
 */
#include "risk/RiskPackets.h"

#include "risk/ClientSecurityRisk.h"

namespace qxa {

namespace {

enum class Fill { Margin, Portfolio, Union };

// Whether the client is one the packet fills; a client not held is none.
bool Takes(const CTSCache& cache, uint32_t clientId, Fill fill) {
    // The found client is used only inside the callback; just the yes or no leaves it, never the
    // client's address.
    return cache.Read([&](const CacheStores& s) {
        const CClient* client = s.clients.Find(clientId);
        if (!client) return false;
        switch (fill) {
            case Fill::Margin: return client->m_kind == kClientKindMct;
            case Fill::Portfolio: return true;
            case Fill::Union: return client->m_unionId != 0;
        }
        return false;
    });
}

CSecPacketItem BuildPacket(const CTSCache& cache, const CRiskTemplateStore& templates, const CSecPacketItem& request,
                           Fill fill) {
    CSecPacketItem item(request.kind, request.secId);
    item.clientIds = request.clientIds;
    item.results.reserve(request.clientIds.size());
    for (const uint32_t clientId : request.clientIds) {
        CPacketClientEntry entry;
        entry.Init(clientId);
        if (Takes(cache, clientId, fill)) {
            // Only the margin mode uses the margin calculation; portfolio and union differ just in
            // the clients they take.
            if (fill == Fill::Margin)
                CalcClientSecurityRisk(cache, templates, clientId, request.secId, request.kind, entry);
            else
                CalcClientSecurityRiskByPortfolio(cache, templates, clientId, request.secId, request.kind, entry);
        }
        // Outside the condition, so results[i] belongs to clientIds[i] even for an unknown client
        // or an id listed twice.
        item.results.push_back(entry);
    }
    return item;
}

}  // namespace

CSecPacketItem BuildMarginRiskPacket(const CTSCache& cache, const CRiskTemplateStore& templates,
                                     const CSecPacketItem& request) {
    return BuildPacket(cache, templates, request, Fill::Margin);
}

CSecPacketItem BuildPortfolioRiskPacket(const CTSCache& cache, const CRiskTemplateStore& templates,
                                        const CSecPacketItem& request) {
    return BuildPacket(cache, templates, request, Fill::Portfolio);
}

CSecPacketItem BuildUnionRiskPacket(const CTSCache& cache, const CRiskTemplateStore& templates,
                                    const CSecPacketItem& request) {
    return BuildPacket(cache, templates, request, Fill::Union);
}

}  // namespace qxa
