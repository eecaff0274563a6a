/*
 * Holds multileg orders in a map by transaction id and trades in a vector that only grows until
 * Clear, and classifies orders by status for the position keeping. The getters return copies, so a
 * held order is changed through SetMultilegOrder or SetMultilegOrderFlag.
 */
#include "cache/stores/MultilegStore.h"

namespace qxa {

namespace {

constexpr uint8_t kStatusActive = 8;
constexpr uint8_t kStateCountedActive = 2;

}  // namespace

std::optional<CMultilegOrder> CMultilegStore::SetMultilegOrder(const CMultilegOrder& order) {
    std::optional<CMultilegOrder> previous;
    // A held order is left untouched by try_emplace, so its old version can still be copied out.
    // The replacement is whole: a state set earlier by SetMultilegOrderFlag gives way to the one
    // in the new record.
    auto [it, inserted] = m_orders.try_emplace(order.transactionId, order);
    if (!inserted) {
        previous = it->second;
        it->second = order;
    }
    return previous;
}

std::optional<CMultilegOrder> CMultilegStore::GetMultilegOrder(uint32_t transactionId) const {
    const auto it = m_orders.find(transactionId);
    if (it == m_orders.end()) return std::nullopt;
    return it->second;
}

void CMultilegStore::SetMultilegOrderFlag(uint32_t transactionId, uint8_t state) {
    const auto it = m_orders.find(transactionId);
    if (it != m_orders.end()) it->second.stateClass = state;
}

void CMultilegStore::DeleteMultilegOrder(uint32_t transactionId) { m_orders.erase(transactionId); }

uint32_t CMultilegStore::PutMultilegTrade(const CMultilegTrade& trade) {
    m_trades.push_back(trade);
    // The position stays good until Clear, as trades are not removed singly or reordered.
    return static_cast<uint32_t>(m_trades.size() - 1);
}

std::optional<CMultilegTrade> CMultilegStore::GetMultilegTrade(uint32_t position) const {
    if (position >= m_trades.size()) return std::nullopt;
    return m_trades[position];
}

bool IsMultilegActive(const CMultilegOrder& order, bool strict) {
    // An order with status 9 and kept state 2 is active unless strict is set, although
    // IsMultilegDone holds for it too.
    return order.status == kStatusActive || (!strict && order.stateClass == kStateCountedActive);
}

int32_t GetMultilegActiveBalance(const CMultilegOrder& order, bool strict) {
    return IsMultilegActive(order, strict) ? order.balance : 0;
}

bool IsMultilegDone(const CMultilegOrder& order) {
    switch (order.status) {
        case 7:
        case 9:
        case 10:
        case 11: return true;
        default: return false;
    }
}

}  // namespace qxa
