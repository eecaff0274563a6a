#pragma once
// The cache's own trades and US-form trades, each list in order of arrival and
// indexed by the trade's identity (number and side). A trade that arrives
// again replaces the record held in place: a replayed snapshot or a repeated
// event never makes a second record. No lock of its own: the cache holds the
// lists under its lock.
//
// A position is valid only until trades of deleted clients are removed
// (RemoveClients shifts the later ones down); whatever must outlive that, the
// poll's batch among them, names a trade by its key.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "model/TradeTrade.h"
#include "model/USTrade.h"

namespace qxa {

inline uint32_t ClientOf(const CTradeTrade& trade) { return trade.client; }
inline uint32_t ClientOf(const CUSTrade& trade) { return trade.trade.client; }

template <typename Record>
class CTradeList {
public:
    struct Stored {
        uint32_t position = 0;
        bool added = false;              // false: a record held was replaced
        std::optional<Record> previous;  // the record replaced
    };

    // Stores the record under its key: replaces the one held, else appends.
    Stored Put(const Record& record) {
        const CTradeKey key = record.Key();
        const auto it = m_byKey.find(key);
        if (it != m_byKey.end()) {
            Stored stored{it->second, false, m_records[it->second]};
            m_records[it->second] = record;
            return stored;
        }
        const auto position = static_cast<uint32_t>(m_records.size());
        m_records.push_back(record);
        m_byKey.emplace(key, position);
        return {position, true, std::nullopt};
    }
    const Record* Find(const CTradeKey& key) const {
        const auto it = m_byKey.find(key);
        return it != m_byKey.end() ? &m_records[it->second] : nullptr;
    }
    std::optional<Record> Get(const CTradeKey& key) const {
        const Record* record = Find(key);
        return record != nullptr ? std::optional<Record>(*record) : std::nullopt;
    }
    // The first record of the number (either side); none when it is not held.
    std::optional<Record> GetByNumber(int64_t number) const {
        const std::optional<uint32_t> position = PositionOfNumber(number);
        return position ? std::optional<Record>(m_records[*position]) : std::nullopt;
    }
    std::optional<uint32_t> PositionOfNumber(int64_t number) const {
        const auto it = m_byKey.lower_bound(CTradeKey{number, 0});
        if (it == m_byKey.end() || it->first.tradeNo != number) return std::nullopt;
        return it->second;
    }
    std::optional<uint32_t> PositionOf(const CTradeKey& key) const {
        const auto it = m_byKey.find(key);
        return it != m_byKey.end() ? std::optional<uint32_t>(it->second) : std::nullopt;
    }
    const Record* At(std::size_t position) const {
        return position < m_records.size() ? &m_records[position] : nullptr;
    }
    std::size_t Count() const { return m_records.size(); }
    const std::vector<Record>& All() const { return m_records; }

    // Removes the records of the clients, keeping the order of the others;
    // how many went.
    std::size_t RemoveClients(const std::vector<uint32_t>& clients) {
        if (clients.empty()) return 0;
        const auto listed = [&](const Record& r) {
            return std::find(clients.rbegin(), clients.rend(), ClientOf(r)) != clients.rend();
        };
        const auto end = std::remove_if(m_records.begin(), m_records.end(), listed);
        const auto removed = static_cast<std::size_t>(m_records.end() - end);
        m_records.erase(end, m_records.end());
        if (removed != 0) Reindex();
        return removed;
    }
    void Clear() {
        m_records.clear();
        m_byKey.clear();
    }

private:
    void Reindex() {
        m_byKey.clear();
        for (std::size_t i = 0; i < m_records.size(); ++i) m_byKey[m_records[i].Key()] = static_cast<uint32_t>(i);
    }

    std::vector<Record> m_records;
    std::map<CTradeKey, uint32_t> m_byKey;
};

using CTradeStore = CTradeList<CTradeTrade>;
using CUSTradeStore = CTradeList<CUSTrade>;

}  // namespace qxa
