/* The demo's reading of the orders message: each order as a line a trader reads,
 * e.g. "order 7 RTSF  buy 112400 x 2  balance 2  active" (its transaction id,
 * security, side, price, quantity, the balance still to fill and its status), and
 * each stop order, e.g. "stoporder 9 RTSF  sell  stop-loss at 112000 x 1  watching"
 * (its transaction id, security, side, the stop-loss's activation price and
 * quantity, and its status). */
#ifndef QXA_DEMO_ORDERS_H
#define QXA_DEMO_ORDERS_H

#include <stddef.h>

/* Calls `line` once per `order` and `stoporder` of an orders message, with
 * `context`; returns how many lines it gave (0 for another message). */
size_t DescribeOrders(const char* xml, void (*line)(const char* text, void* context), void* context);
/* The message is an orders message that shows order `id` with status `status`. */
int ShowsOrder(const char* xml, const char* id, const char* status);
/* The same for stop order `id`. */
int ShowsStopOrder(const char* xml, const char* id, const char* status);

#endif
