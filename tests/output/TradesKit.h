#pragma once
// What the tests of the `trades` and `ustrades` messages share: a host that
// records the marks the trades leave and keeps notes by order number, a cache
// with the market fixture's securities and three clients, and the text of a
// one-message batch without its wrapper.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "cache/ops/ClientOps.h"
#include "cache/stores/TSCache.h"
#include "model/TradeTrade.h"
#include "model/USTrade.h"
#include "output/MarketFixture.h"
#include "output/OrderNotes.h"
#include "output/OrdersKit.h"
#include "support/AccountRecords.h"

namespace qxa::test {

inline constexpr uint32_t kPlainClient = 1;  // "C1", no union
inline constexpr uint32_t kUnionClient = 2;  // "C2", union 7 "U7"
inline constexpr uint32_t kStranger = 77;    // a client the cache does not know

class TradesHost : public AccountMarksHost, public IOrderNotes {
public:
    IOrderNotes& OrderNotes() override { return *this; }
    bool NotesOn() const override { return notesOn; }
    void SetNoteTradeTime(int64_t orderNo, uint32_t tradeTime) override {
        tradeTimes.push_back(std::to_string(orderNo) + " at " + std::to_string(tradeTime));
    }
    std::string GetNoteByOrderNo(int64_t orderNo) const override {
        const auto it = byNumber.find(orderNo);
        return it == byNumber.end() ? std::string() : it->second;
    }

    bool notesOn = false;
    std::map<int64_t, std::string> byNumber;
    std::vector<std::string> tradeTimes;  // "orderno at moment"
};

struct TradesCache : MarketCache {
    TradesCache() {
        cache.Write([](CacheStores& s) {
            PutUnion(s, 7, accounttest::Union("U7"));
            PutClient(s, accounttest::Client(kPlainClient, "C1"));
            PutClient(s, accounttest::Client(kUnionClient, "C2", 7));
        });
    }
    void Put(const CTradeTrade& trade) {
        cache.Write([&](CacheStores& s) { s.trades.Put(trade); });
    }
    void Put(const CUSTrade& trade) {
        cache.Write([&](CacheStores& s) { s.usTrades.Put(trade); });
    }
    CTSCache& operator*() { return cache; }
};

// What is between <wrapper> and </wrapper> of the only message.
inline std::string Inside(const std::vector<std::string>& texts, const std::string& wrapper) {
    if (texts.size() != 1) return "(" + std::to_string(texts.size()) + " messages)";
    const std::string& t = texts[0];
    const std::string head = "<" + wrapper + ">", tail = "</" + wrapper + ">";
    if (t.rfind(head, 0) != 0 || t.size() < head.size() + tail.size() ||
        t.compare(t.size() - tail.size(), tail.size(), tail) != 0)
        return "(no " + wrapper + " wrapper) " + t;
    return t.substr(head.size(), t.size() - head.size() - tail.size());
}

}  // namespace qxa::test
