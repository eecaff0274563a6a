/* The demo's reading of the trades message: each of the client's own trades as a
 * line a trader reads, e.g. "own trade 7 RTSF C002  buy 112510 x 1  order 3  15.03.2024 10:06:12"
 * (its number, security, client, side, price, quantity in lots, the order that
 * traded and when). */
#ifndef QXA_DEMO_TRADES_H
#define QXA_DEMO_TRADES_H

#include <stddef.h>

/* Calls `line` once per `trade` of a trades message, with `context`; returns how
 * many lines it gave (0 for another message). */
size_t DescribeOwnTrades(const char* xml, void (*line)(const char* text, void* context), void* context);
/* The message is a trades message with a trade of `client` in security `code`. */
int ShowsOwnTrade(const char* xml, const char* code, const char* client);

#endif
