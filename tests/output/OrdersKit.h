#pragma once
// What the tests of the `orders` message share: a host that records the marks
// the changes leave on positions and unions, the message and element texts, and
// the milliseconds switch held for one test.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "cache/events/MainData.h"
#include "cache/stores/TSCache.h"
#include "common/ProcessSwitches.h"
#include "output/AccountBook.h"
#include "output/OrdersMessage.h"
#include "output/Support.h"

namespace qxa::test {

// A host that records what the orders ask of the dispatcher.
class AccountMarksHost : public RecordingHost, public IAccountBook {
public:
    IAccountBook& Accounts() override { return *this; }
    void ReportPositions(uint32_t clientId) override { reports.insert(clientId); }
    void AddTouchedUnion(uint32_t unionId) override { touched.insert(unionId); }
    bool IsAutoPositions() const override { return autopos; }
    void MarkPositionsChanged(std::string_view clientCode) override { marked.emplace_back(clientCode); }

    std::set<uint32_t> reports;
    std::set<uint32_t> touched;
    std::vector<std::string> marked;
    bool autopos = false;
};

// The messages the changes make, each checked to be an `orders` message.
inline std::vector<std::string> Send(RecordingHost& host, const CTSCache& cache,
                                     const std::vector<COrderChange>& changes) {
    SendOrders(host, cache, changes);
    for (const ClientMessage& m : host.messages) EXPECT_EQ(m.kind, kOrdersMessageKind);
    return host.Texts();
}

// The one element of a one-element message.
inline std::string Element(const std::vector<std::string>& texts) {
    if (texts.size() != 1) return "(" + std::to_string(texts.size()) + " messages)";
    const std::string& t = texts[0];
    const std::string head = "<orders>", tail = "</orders>";
    if (t.rfind(head, 0) != 0 || t.size() < head.size() + tail.size()) return "(no orders wrapper) " + t;
    return t.substr(head.size(), t.size() - head.size() - tail.size());
}

// The text of `name` inside the element, or "(none)".
inline std::string Field(const std::string& element, const std::string& name) {
    const std::string open = "<" + name + ">", close = "</" + name + ">";
    const size_t from = element.find(open);
    if (from == std::string::npos) return "(none)";
    const size_t to = element.find(close, from);
    return element.substr(from + open.size(), to - from - open.size());
}

struct MillisecondsScope {
    explicit MillisecondsScope(bool on) : was(MillisecondsInTimes.exchange(on)) {}
    ~MillisecondsScope() { MillisecondsInTimes.store(was); }
    bool was;
};

}  // namespace qxa::test
