/* The demo's reading of the mc_portfolio message: its top figures as a line, e.g.
 * "portfolio of C001  equity 100250.00  cover 90000.00  initial 1250.00  maintenance 625.00",
 * then a line per money and per security holding, e.g.
 * "  money Stock market RUB  balance 98750.00" and "  security ALFA  balance 502  equity 75300.00". */
#ifndef QXA_DEMO_PORTFOLIO_H
#define QXA_DEMO_PORTFOLIO_H

#include <stddef.h>

/* Calls `line` once per line of an mc_portfolio message, with `context`; returns how
 * many lines it gave (0 for another message). */
size_t DescribePortfolio(const char* xml, void (*line)(const char* text, void* context), void* context);

#endif
