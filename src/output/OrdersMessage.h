#pragma once
// The `orders` message of a batch: <orders>...</orders>, one element for each
// order-like record the batch's changes name, in the order of the changes. The
// batch names records by key; each element shows the record as the cache holds
// it when the batch is written, so an order changed twice in one poll is written
// once, in its final state.
//
// Besides the text, each order's change marks its client's positions to be
// reported (or, with autopos, a derivatives client's positions to be asked for
// again), names its client's union as touched by the batch, and, with notes on,
// ties the order's note to the order number once the exchange gives one.
//
// A change that cannot be written (its order, security or client is not in the
// cache) is logged under the loop of its form ("Callback order inner loop",
// "Callback negdeal inner loop", ...) and the others are still written; every
// lookup comes before the element's first character.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace qxa {

struct COrderChange;
class CTSCache;
class IOutputHost;

inline constexpr uint16_t kOrdersMessageKind = 2;

// The element a change gets, by the record's transaction kind.
enum class OrderForm {
    None,            // passed over
    Order,           // 1 new order, 2 cancel, 26 repo order with the central counterparty
    NegotiatedDeal,  // 4, 5, 14, 15, 27
    Report,          // 7
    StopOrder,       // 20 stop order, 23 its cancel
};
OrderForm FormOfKind(uint8_t kind);

// Writes the elements of one batch into `out`, which holds "<orders>" already.
class OrdersCallback {
public:
    // All three outlive the writer.
    OrdersCallback(IOutputHost& host, const CTSCache& cache, std::string& out);

    // One change; a failure is logged and contained.
    void operator()(const COrderChange& change) noexcept;
    // At least one element was written.
    bool HasOutput() const { return !m_orders.empty() || !m_stops.empty() || !m_reports.empty(); }

private:
    void WriteOrder(const COrderChange& change);
    void WriteNegDeal(const COrderChange& change);

    IOutputHost& m_host;
    const CTSCache& m_cache;
    std::string& m_out;
    bool m_utcTime;
    uint64_t m_dayStart;  // of the last server time: negotiated deals and reports show times of day on it
    // The orders written so far; negotiated deals share their ids and this set.
    std::set<uint32_t> m_orders;
    // The stop orders written so far.
    std::set<uint32_t> m_stops;
    // The reports taken so far, also those that then failed.
    std::set<uint32_t> m_reports;
};

// Pushes the batch's `orders` message (kind 2) when at least one element was written.
void SendOrders(IOutputHost& host, const CTSCache& cache, const std::vector<COrderChange>& changes);

}  // namespace qxa
