/*
 * Walks a trades message with the helpers of summary.h, either formatting each trade for a
 * callback or stopping at the first one that matches a security and client.
 */
#include "trades.h"

#include <stdio.h>
#include <string.h>

#include "summary.h"

size_t DescribeOwnTrades(const char* xml, void (*line)(const char* text, void* context), void* context) {
    const char* cursor = xml;
    const char* begin;
    const char* end;
    size_t lines = 0;
    if (!IsElement(xml, "trades")) return 0;
    /* The root `<trades>` is not taken for a trade, since NextElement wants `<trade>` or `<trade
       ...>`. */
    while (NextElement(&cursor, "trade", &begin, &end)) {
        char number[32], code[32], client[32], side[8], price[32], quantity[32], order[32], when[48], text[320];
        ChildText(begin, end, "tradeno", number, sizeof number);
        ChildText(begin, end, "seccode", code, sizeof code);
        ChildText(begin, end, "client", client, sizeof client);
        ChildText(begin, end, "buysell", side, sizeof side);
        ChildText(begin, end, "price", price, sizeof price);
        ChildText(begin, end, "quantity", quantity, sizeof quantity);
        ChildText(begin, end, "orderno", order, sizeof order);
        ChildText(begin, end, "time", when, sizeof when);
        /* Fields cut to their buffers need at most 266 bytes here, terminator included, so the
           line fits text; an absent field prints as nothing. */
        snprintf(text, sizeof text, "own trade %s %s %s  %s %s x %s  order %s  %s", number, code, client,
                 side[0] == 'B'   ? "buy"
                 : side[0] == 'S' ? "sell"
                                  : "-",
                 price, quantity, order, when);
        /* text lives on this stack frame, so the callback must copy what it keeps. */
        line(text, context);
        ++lines;
    }
    return lines;
}

int ShowsOwnTrade(const char* xml, const char* code, const char* client) {
    const char* cursor = xml;
    const char* begin;
    const char* end;
    if (!IsElement(xml, "trades")) return 0;
    while (NextElement(&cursor, "trade", &begin, &end)) {
        char shownCode[32], shownClient[32];
        ChildText(begin, end, "seccode", shownCode, sizeof shownCode);
        ChildText(begin, end, "client", shownClient, sizeof shownClient);
        /* Exact, case-sensitive match; a code or client over 31 characters never matches, as the
           shown values are cut. */
        if (strcmp(shownCode, code) == 0 && strcmp(shownClient, client) == 0) return 1;
    }
    return 0;
}
