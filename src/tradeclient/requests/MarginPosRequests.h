#pragma once
// RQ_MARGIN_POS (84), RQ_MARGIN_POS_LIST (85) and RQ_FOND_PORTFOLIO (86): a
// client's margin position in one security or in a list of them, and its fund
// portfolio. Each holds the session's lock; a failure is logged with the
// stream's trace and thrown.
#include <cstdint>
#include <optional>
#include <vector>

#include "model/MarginPosRecords.h"

namespace qxa {

class CSocketStream;
class CTSClient;

// The list with each entry's figures filled; unchanged after an empty reply.
std::vector<MarginPosListEntry> MarginPosRequestList(CTSClient& session, std::vector<MarginPosListEntry> list,
                                                     uint32_t clientId, int16_t flag);
// None without sending for a security the cache does not hold or of a market
// without a margin form, and after an empty reply.
std::optional<CMarginPosRecord> MarginPosRequest(CTSClient& session, uint16_t secid, uint32_t clientId, int16_t flag);
// True with the record's figures filled.
bool FondPortfolioRequest(CTSClient& session, CFondPortfolio& record);

// The reply of one margin position in its form: false when it breaks off.
bool ReadMarginPosReply(CSocketStream& stream, CMarginPosRecord& record);

}  // namespace qxa
