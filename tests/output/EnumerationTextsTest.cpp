/*
 * Checks the functions that turn one-byte codes into text, and the two that write such a text as a
 * status element. A shared helper tries every possible byte, so a code that gains or loses a text
 * fails just like a listed one with the wrong text. The table tests give it the listed codes and
 * what the rest must yield. The last test writes several elements to one stream and compares the
 * whole string.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <sstream>
#include <string>

#include "output/EnumerationTexts.h"

using namespace qxa;

namespace {

// Every code 0..255: the listed ones give their text, all others the fallback.
template <typename F>
void ExpectTable(F text, const std::map<int, std::string>& listed, const std::string& fallback) {
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would never
    // end.
    for (int code = 0; code <= 255; ++code) {
        const auto it = listed.find(code);
        const char* got = text(static_cast<uint8_t>(code));
        SCOPED_TRACE(code);
        if (it != listed.end()) {
            // Leaves the helper on a null, since the comparison below reads the characters.
            ASSERT_NE(got, nullptr);
            EXPECT_EQ(got, it->second);
        } else if (fallback.empty()) {
            // An empty fallback asks for a null pointer, not for a text of length zero.
            EXPECT_EQ(got, nullptr);
        } else {
            ASSERT_NE(got, nullptr);
            EXPECT_EQ(got, fallback);
        }
    }
}

}  // namespace

TEST(EnumerationTexts, InstrumentKinds) {
    ExpectTable(InstrumentKindText,
                {{0, "SHARE"},
                 {1, "BOND"},
                 {2, "GKO"},
                 {3, "FOB"},
                 {4, "FUT"},
                 {5, "OPT"},
                 {6, "GZP"},
                 {7, "IDX"},
                 {8, "QUOTES"},
                 {9, "CURRENCY"},
                 {10, "ADR"},
                 {11, "NYSE"},
                 {12, "METAL"},
                 {13, "OIL"},
                 {14, "MCT"},
                 {15, "ETS_CURRENCY"},
                 {16, "ETS_SWAP"}},
                "ERROR");
}

// Codes 15 to 23 have texts only in the stop table, so here they give the fallback, as 24 to 255
// do.
TEST(EnumerationTexts, OrderStatuses) {
    ExpectTable(OrderStatusText,
                {{0, "none"},
                 {1, "watching"},
                 {2, "disabled"},
                 {3, "expired"},
                 {4, "denied"},
                 {5, "forwarding"},
                 {6, "rejected"},
                 {7, "failed"},
                 {8, "active"},
                 {9, "cancelled"},
                 {10, "removed"},
                 {11, "matched"},
                 {12, "refused"},
                 {13, "wait"},
                 {14, "inactive"}},
                "erorr: unknown status");
}

// A code listed both here and for orders has the same text in both, such as 9, cancelled.
TEST(EnumerationTexts, StopStates) {
    // 5, 8 and 10 to 14 are order statuses a stop order never takes.
    ExpectTable(StopStatusText,
                {{0, "none"},
                 {1, "watching"},
                 {2, "disabled"},
                 {3, "expired"},
                 {4, "denied"},
                 {6, "rejected"},
                 {7, "failed"},
                 {9, "cancelled"},
                 {15, "linkwait"},
                 {16, "sl_guardtime"},
                 {17, "sl_executed"},
                 {18, "sl_forwarding"},
                 {19, "tp_guardtime"},
                 {20, "tp_executed"},
                 {21, "tp_correction"},
                 {22, "tp_forwarding"},
                 {23, "tp_correction_guardtime"}},
                "erorr: unknown stop status");
}

// The list starts at 1, so code 0 takes the fallback branch together with 10 to 255.
TEST(EnumerationTexts, ConditionNames) {
    ExpectTable(ConditionName,
                {{1, "Bid"},
                 {2, "BidOrLast"},
                 {3, "Ask"},
                 {4, "AskOrLast"},
                 {5, "Time"},
                 {6, "CovDown"},
                 {7, "CovUp"},
                 {8, "LastUp"},
                 {9, "LastDown"}},
                "");
}

// The same number can differ by writer: 5 is forwarding for an order but unknown for a stop.
TEST(EnumerationTexts, StatusElements) {
    std::ostringstream out;
    WriteOrderStatus(out, 8);
    WriteOrderStatus(out, 15);
    WriteStopStatus(out, 5);
    WriteStopStatus(out, 23);
    EXPECT_EQ(out.str(),
              "<status>active</status><status>erorr: unknown status</status>"
              "<status>erorr: unknown stop status</status><status>tp_correction_guardtime</status>");
}
