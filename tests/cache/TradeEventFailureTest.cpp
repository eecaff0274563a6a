// A subscriber's trade event that cannot be built leaves as the report of its
// own operation, with the failure's text, whoever called it. The allocation
// that fails is the first one after the test arms this binary's allocator.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

#include "cache/events/CacheEvents.h"
#include "cache/ops/TradeOps.h"
#include "cache/stores/CacheReport.h"
#include "cache/stores/CacheStores.h"

using namespace qxa;

namespace {
// The allocations of this thread until one fails; -1: none fails.
thread_local int t_allocationsBeforeFailure = -1;
}  // namespace

// Replacements of the global allocation functions (all but the aligned ones,
// which keep their own pair) for this binary; they pair malloc with free,
// which the compiler's mismatch check cannot see.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    if (t_allocationsBeforeFailure == 0) {
        t_allocationsBeforeFailure = -1;
        throw std::bad_alloc();
    }
    if (t_allocationsBeforeFailure > 0) --t_allocationsBeforeFailure;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return operator new(n);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t& tag) noexcept { return operator new(n, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

TEST(TradeEventFailure, TheSubscribersEventReportsItsOwnFailure) {
    CacheStores s;
    CTradeTrade trade;
    trade.tradeNo = 10;
    trade.side = 'B';
    trade.client = 7;
    const std::string text = std::bad_alloc().what();
    try {
        t_allocationsBeforeFailure = 0;
        PutTradeEvent(s, trade, 0x1234, 3);
        t_allocationsBeforeFailure = -1;
        ADD_FAILURE() << "no failure";
    } catch (const CExceptionReport& report) {
        EXPECT_EQ(report.Message(), text);
        EXPECT_NE(report.Function().find("PutTradeEvent"), std::string::npos) << report.Function();
        EXPECT_NE(report.File().find("TradeOps"), std::string::npos) << report.File();
    } catch (const std::exception& e) {
        t_allocationsBeforeFailure = -1;
        ADD_FAILURE() << "not a report: " << e.what();
    }
    EXPECT_EQ(s.events.GetQueuedEventCount(), 0u);
    EXPECT_EQ(s.events.GetDeferredEventCount(), 0u);
}

}  // namespace
