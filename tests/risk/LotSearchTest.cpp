#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "risk/LotSearch.h"

using namespace qxa;

namespace {

// The answer of a doubling from 1 and a bisection, the search's reference.
int64_t ByBisection(const std::function<double(int64_t)>& slack) {
    int64_t lo = 0, hi = 1;
    while (slack(hi) > 0) {
        lo = hi;
        hi *= 2;
        if (hi > kMaxLotsSearched) {
            if (slack(kMaxLotsSearched) > 0) return kMaxLotsSearched;
            hi = kMaxLotsSearched;
            break;
        }
    }
    while (hi - lo >= 2) {
        const int64_t mid = (lo + hi) / 2;
        (slack(mid) > 0 ? lo : hi) = mid;
    }
    return lo;
}

}  // namespace

// Each slack as a portfolio gives it: a requirement about linear in the lots,
// with rounding steps, kinks where a short is closed and a long opened, or a
// rate that rises with the size; and the ends of the range.
TEST(LotSearch, FindsWhatABisectionFindsWithFewerProbes) {
    struct Case {
        const char* name;
        std::function<double(int64_t)> slack;
        int maxProbes;  // a bisection takes about 40
    };
    const Case cases[] = {
        {"linear", [](int64_t q) { return 400000.0 - 5000.0 * (30 + q); }, 4},
        {"linear, boundary on a whole count", [](int64_t q) { return 350000.0 - 5000.0 * q; }, 4},
        {"rounded steps", [](int64_t q) { return 1e9 - std::round(q * 1234.56); }, 8},
        {"closing a short, then opening a long",
         [](int64_t q) { return 700000.0 - 5000.0 * std::abs(30.0 - q) - (q > 30 ? 2000.0 * (q - 30) : 0.0); }, 12},
        {"a rate rising with the size", [](int64_t q) { return 5e8 - 3.0 * q - 0.002 * double(q) * q; }, 12},
        {"a step", [](int64_t q) { return q <= 777 ? 1.0 : -1.0; }, 44},
        {"a cliff after a slow fall", [](int64_t q) { return q <= 1234 ? 1e8 - q : -1e15; }, 44},
        {"a cliff near the top", [](int64_t q) { return q <= 987654 ? 1e15 - q : -1.0; }, 44},
        {"one lot too many", [](int64_t) { return -1.0; }, 1},
        {"exactly one lot", [](int64_t q) { return q == 1 ? 10.0 : -10.0; }, 2},
        {"nothing required", [](int64_t) { return 1e6; }, 22},
        {"infinite slack", [](int64_t) { return std::numeric_limits<double>::infinity(); }, 22},
        {"no total", [](int64_t) { return -std::numeric_limits<double>::infinity(); }, 1},
        {"boundary at the last count", [](int64_t q) { return double(kMaxLotsSearched - q) + 0.5; }, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int probes = 0;
        const int64_t found = MaxLots([&](int64_t q) {
            EXPECT_GE(q, 1);
            EXPECT_LE(q, kMaxLotsSearched);
            ++probes;
            return c.slack(q);
        });
        EXPECT_EQ(found, ByBisection(c.slack));
        EXPECT_LE(probes, c.maxProbes);
        // The slack without an order steers the first guess only: the same answer.
        EXPECT_EQ(MaxLots(c.slack, c.slack(0)), found);
    }
    // With it a linear slack takes a probe less: 1 lot, its guess, the count past.
    int probes = 0;
    const auto linear = [&](int64_t q) {
        ++probes;
        return 400000.0 - 5000.0 * (30 + q);
    };
    EXPECT_EQ(MaxLots(linear, 250000.0), 49);
    EXPECT_EQ(probes, 3);
}
