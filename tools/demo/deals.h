/* The demo's reading of the negotiated deals and trade reports of the orders
 * message: each deal as a line a trader reads, e.g.
 * "negdeal 5 ALFA C002  sell 150.0  items 20  counterparty demo  match DEMO1  active"
 * (its transaction id, security, client, side, price, the quantity in pieces, the
 * firm it is addressed to, the match reference and its status), and each report,
 * e.g. "report 7 ALFA  no 27  quantity 2  volume 3000.0  status O" (its transaction
 * id, security, the exchange's number, the quantity and volume reported and the
 * server's status letter: O active, W withdrawn). */
#ifndef QXA_DEMO_DEALS_H
#define QXA_DEMO_DEALS_H

#include <stddef.h>

/* Calls `line` once per `negdeal` and `report` of an orders message, with
 * `context`; returns how many lines it gave (0 for another message). */
size_t DescribeDeals(const char* xml, void (*line)(const char* text, void* context), void* context);
/* The message is an orders message that shows deal `id` with status `status`. */
int ShowsDeal(const char* xml, const char* id, const char* status);
/* The same for report `id` and its status letter. */
int ShowsReport(const char* xml, const char* id, const char* status);
/* The number of the own trade of `client` in security `code` that a trades message
 * shows, cut to the buffer; empty when it shows none. */
void OwnTradeNumber(const char* xml, const char* code, const char* client, char* out, size_t size);

#endif
