// The power-of-ten scale: exact for the decimals a price may carry, the general
// power outside them.
#include <gtest/gtest.h>

#include "output/PowerOfTen.h"

using namespace qxa;

TEST(PowerOfTen, Scale) {
    const struct {
        int n;
        double value;
    } cases[] = {{0, 1.0}, {1, 10.0}, {2, 100.0}, {5, 1e5}, {9, 1e9}, {10, 1e10}, {-1, 0.1}, {-3, 1e-3}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(PowerOfTen(c.n), c.value) << c.n;
    EXPECT_EQ(12345 / PowerOfTen(2), 123.45);
}
