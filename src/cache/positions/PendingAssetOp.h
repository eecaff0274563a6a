#pragma once
// A change of positions that waits for its security: the cache does not know
// the security yet, so the change cannot be valued. It is applied once the
// security arrives; a change applied in part keeps only the part not applied.
#include <cstdint>
#include <optional>
#include <variant>

#include "cache/positions/Asset.h"
#include "cache/positions/AssetChange.h"
#include "cache/positions/AssetKey.h"
#include "model/MultilegOrder.h"
#include "model/TradeOrder.h"
#include "model/TradeTrade.h"
#include "model/USTrade.h"

namespace qxa {

// A new version of an order and the version it replaces (either may be none).
struct CPendingOrder {
    std::optional<CTradeOrder> newOrder;
    std::optional<CTradeOrder> oldOrder;
};
struct CPendingMultilegOrder {
    std::optional<CMultilegOrder> newOrder;
    std::optional<CMultilegOrder> oldOrder;
};
struct CPendingTrade {
    CTradeTrade trade;
};
struct CPendingMultilegTrade {
    CMultilegTrade trade;
};
// A US-form trade that settles.
struct CPendingUsTrade {
    CUSTrade trade;
};
// A US-form trade entering (status 'P') or leaving pending.
struct CPendingUsReserve {
    CUSTrade trade;
};
// A position event as the server sent it; applied against the client's figures
// of the moment it is applied, so that a repeated event changes nothing.
struct CPendingPositionChange {
    uint32_t client = 0;
    CAssetId id;
    CAsset values;
    CChangeList changes;
    bool fanOut = false;
};

using CPendingAssetOp = std::variant<CPendingOrder, CPendingTrade, CPendingUsTrade, CPendingUsReserve,
                                     CPendingPositionChange, CPendingMultilegOrder, CPendingMultilegTrade>;

}  // namespace qxa
