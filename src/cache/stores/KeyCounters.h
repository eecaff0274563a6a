#pragma once
// Small keyed counters and id sets of the cache: the category tables (category
// -> {risk template id, number of users}), the 32-bit id sets and the event keys
// of the event queue.
#include <cstdint>
#include <map>
#include <set>

#include "model/MultilegOrder.h"
#include "model/TradeOrder.h"
#include "model/TradeStop.h"

namespace qxa {

struct CCategoryEntry {
    uint8_t templateId = 0;  // 0 none
    uint32_t count = 0;      // the clients (or unions) of the category the cache holds
};

using CCategoryMap = std::map<uint8_t, CCategoryEntry>;
using CIdSet = std::set<uint32_t>;

// The template id stored for the category; 0 when it has no entry.
inline uint8_t GetMapByte(const CCategoryMap& map, uint8_t key) {
    const auto it = map.find(key);
    return it == map.end() ? 0 : it->second.templateId;
}

// The user count of the category; 0 when it has no entry.
inline uint32_t GetMapInt(const CCategoryMap& map, uint8_t key) {
    const auto it = map.find(key);
    return it == map.end() ? 0 : it->second.count;
}

// Stores {template id, (stored count or 0) + delta}: a remapped category keeps its count.
inline void AddToPairCounter(CCategoryMap& map, uint8_t category, uint8_t templateId, uint32_t delta) {
    CCategoryEntry& entry = map[category];
    entry.templateId = templateId;
    entry.count += delta;
}

// A key without an entry is not created: the delta comes back and nothing is stored.
inline int64_t IncKeyCounter(CCategoryMap& map, uint8_t key, int32_t delta) {
    const auto it = map.find(key);
    if (it == map.end()) return delta;
    it->second.count = static_cast<uint32_t>(static_cast<int64_t>(it->second.count) + delta);
    return it->second.count;
}

// Never below 0; a key without an entry gives the delta back.
inline int64_t DecKeyCounter(CCategoryMap& map, uint8_t key, int32_t delta) {
    const auto it = map.find(key);
    if (it == map.end()) return delta;
    const int64_t left = static_cast<int64_t>(it->second.count) - delta;
    it->second.count = left < 0 ? 0 : static_cast<uint32_t>(left);
    return it->second.count;
}

inline void AddToIdSet(CIdSet& set, uint32_t id) { set.insert(id); }
inline bool IsInIdSet(const CIdSet& set, uint32_t id) { return set.count(id) != 0; }

// The key of an event of the event queue: its kind and the record it names.
struct CEventRef {
    uint32_t kind = 0;
    uint64_t pointer = 0;
    friend auto operator<=>(const CEventRef&, const CEventRef&) = default;
};

inline CEventRef MakeEventRef(uint32_t kind, uint64_t pointer) { return {kind, pointer}; }
// The keys of the order (kind 2 or 64), stop-order (32) and multileg-order
// (0x10000) events: the kind and the record's transaction id.
inline CEventRef MakeOrderEventRef(const CTradeOrder& order, uint32_t kind) { return {kind, order.transactionId}; }
inline CEventRef MakeStopEventRef(const CTradeStop& stop) { return {0x20, stop.transactionId}; }
inline CEventRef MakeMultilegEventRef(const CMultilegOrder& order) { return {0x10000, order.transactionId}; }

}  // namespace qxa
