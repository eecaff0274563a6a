#pragma once
// The cache's multileg orders, one per transaction id, and its multileg trades
// in order of arrival; orders are replaced by id, trades only accumulate. No
// lock of its own: the cache holds it under its lock.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "model/MultilegOrder.h"

namespace qxa {

class CMultilegStore {
public:
    // Stores the order under its transaction id, replacing the version held;
    // the replaced version, when there was one.
    std::optional<CMultilegOrder> SetMultilegOrder(const CMultilegOrder& order);
    std::optional<CMultilegOrder> GetMultilegOrder(uint32_t transactionId) const;
    // Sets the kept state of a held order; an unknown id changes nothing.
    void SetMultilegOrderFlag(uint32_t transactionId, uint8_t state);
    void DeleteMultilegOrder(uint32_t transactionId);
    std::size_t OrderCount() const { return m_orders.size(); }

    // Appends the trade; its position in the list.
    uint32_t PutMultilegTrade(const CMultilegTrade& trade);
    std::optional<CMultilegTrade> GetMultilegTrade(uint32_t position) const;
    std::size_t TradeCount() const { return m_trades.size(); }
    // The orders by id, the trades in list order.
    template <typename Visit>
    void ForEachOrder(Visit&& visit) const {
        for (const auto& [id, order] : m_orders) visit(order);
    }
    template <typename Visit>
    void ForEachTrade(Visit&& visit) const {
        for (const CMultilegTrade& trade : m_trades) visit(trade);
    }

    void Clear() {
        m_orders.clear();
        m_trades.clear();
    }

private:
    std::map<uint32_t, CMultilegOrder> m_orders;
    std::vector<CMultilegTrade> m_trades;
};

// Active to the position keeping: status 8, or (not strict) the kept state 2.
bool IsMultilegActive(const CMultilegOrder& order, bool strict);
// The balance of an active order, else 0.
int32_t GetMultilegActiveBalance(const CMultilegOrder& order, bool strict);
// Matched, withdrawn, expired or killed: statuses 7, 9, 10 and 11.
bool IsMultilegDone(const CMultilegOrder& order);
// Every multileg order and trade is taken into the positions.
inline int32_t CheckMultilegOrderForAssets(const CMultilegOrder& /*order*/) { return 1; }
inline int32_t CheckMultilegTradeForAssets(const CMultilegTrade& /*trade*/) { return 1; }

}  // namespace qxa
