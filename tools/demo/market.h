/* The demo's reading of market-data messages: each book level and each trade as a
 * line a trader reads, e.g. "book ALFA TQBR  bid 101.5 x 10" or
 * "trade 5001 ALFA TQBR  101.6 x 3 buy  10:00:01". */
#ifndef QXA_DEMO_MARKET_H
#define QXA_DEMO_MARKET_H

#include <stddef.h>

/* Calls `line` once per `quote` of a quotes message or `trade` of an alltrades
 * message, with `context`; returns how many lines it gave (0 for another message). */
size_t DescribeMarketData(const char* xml, void (*line)(const char* text, void* context), void* context);

#endif
