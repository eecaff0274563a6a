#pragma once
// One item of a securities packet: what is asked (the kind byte, kRiskBalance
// and the amount bits of ClientSecurityRisk.h) of one security for a list of
// clients, and the records worked out for them.
#include <cstdint>
#include <vector>

#include "model/PacketClientEntry.h"
#include "model/SecurityData.h"

namespace qxa {

struct CSecPacketItem {
    uint8_t kind = 0;
    uint16_t secId = kNoSecurity;
    std::vector<uint32_t> clientIds;
    std::vector<CPacketClientEntry> results;

    CSecPacketItem() = default;
    // The kind and the security; both lists empty.
    CSecPacketItem(uint8_t k, uint16_t security) : kind(k), secId(security) {}
};

}  // namespace qxa
