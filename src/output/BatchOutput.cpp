#include "output/BatchOutput.h"

#include <string>

#include "cache/TSCache.h"
#include "model/MainData.h"
#include "output/GuardedRun.h"
#include "output/OutputHost.h"
#include "output/ReferenceMessages.h"
#include "output/SecuritiesMessages.h"
#include "output/ServerStatus.h"

namespace qxa {

// The blocks in their order. A null writer is a block whose writer is still to
// come: it keeps its place and sends nothing.
using B = CBatchOutput;
const B::Block B::kBlocks[] = {
    {"Intraday status callback", &B::SendOvernight, __LINE__},
    {"New securities callback", &B::SendNewSecurities, __LINE__},
    {"Pits callback", nullptr, __LINE__},
    {"Boards callback", &B::SendBatchBoards, __LINE__},
    {"Candles callback", nullptr, __LINE__},
    {"All trades callback", nullptr, __LINE__},
    {"Quotations callback", nullptr, __LINE__},
    {"Quotes callback", nullptr, __LINE__},
    {"Clients callback", nullptr, __LINE__},
    {"callback out client", nullptr, __LINE__},
    {"callback orders", nullptr, __LINE__},
    {"callback own trades", nullptr, __LINE__},
    {"callback us trades", nullptr, __LINE__},
    {"callback changed positions", nullptr, __LINE__},
    {"Limits flush", nullptr, __LINE__},
    {"callback ticks", nullptr, __LINE__},
    {"callback news", nullptr, __LINE__},
    {"callback SecInfoUpd", nullptr, __LINE__},
    {"Server messages callback", nullptr, __LINE__},
    {"Unions callback", nullptr, __LINE__},
};

void CBatchOutput::OnCallbackAtom(CMainData& batch, uint32_t snapshotCompleted) noexcept {
    for (const Block& block : kBlocks) {
        if (!block.run) continue;
        RunGuarded(m_host, block.name, block.line, [&] { (this->*block.run)(block, batch, snapshotCompleted); });
    }
}

void CBatchOutput::SendOvernight(const Block&, CMainData& batch, uint32_t) {
    // Only the value 0 announces the overnight state; another value is a different notice.
    bool announced = false;
    for (const CEventKindPair& notice : batch.m_Notices) {
        if (notice == CEventKindPair(kOvernightEvent, 0)) announced = true;
    }
    if (!announced) return;
    SendOvernightStatus(m_host, m_cache);
}

void CBatchOutput::SendBatchBoards(const Block& self, CMainData& batch, uint32_t) {
    std::string elements;
    ForEachGuarded(m_host, self.name, self.line, batch.m_Boards,
                   [&](const CBoard& board) { elements += WriteBoardXml(board); });
    if (elements.empty()) return;
    m_host.PushCallbackMessage(ClientMessage("<boards>" + elements + "</boards>", 0));
}

void CBatchOutput::SendNewSecurities(const Block&, CMainData& batch, uint32_t) {
    if (batch.m_NewSecurities.empty()) return;
    std::string text = WriteNewSecuritiesMessage(m_cache, batch.m_NewSecurities, m_zoneNames);
    if (!text.empty()) m_host.PushCallbackMessage(ClientMessage(std::move(text), 0));
}

}  // namespace qxa
