/*
 * Prints the orders and stop orders of one message through a callback, and answers whether a given
 * one has a given status. One shared loop serves both kinds: a flag picks the element name, the
 * price child and the line's layout, while NextIdElement supplies the id and the bounds for the
 * child lookups. The two status questions go straight to ShowsStatus.
 */
#include "orders.h"

#include <stdio.h>
#include <string.h>

#include "summary.h"

static size_t DescribeElements(const char* xml, int stops, void (*line)(const char* text, void* context),
                               void* context) {
    const char* cursor = xml;
    const char* begin;
    const char* end;
    char id[32];
    size_t lines = 0;
    while (NextIdElement(&cursor, stops ? "stoporder" : "order", id, sizeof id, &begin, &end)) {
        char code[32], side[8], price[32], quantity[32], balance[32], status[32], text[256];
        ChildText(begin, end, "seccode", code, sizeof code);
        ChildText(begin, end, "buysell", side, sizeof side);
        ChildText(begin, end, stops ? "activationprice" : "price", price, sizeof price);
        ChildText(begin, end, "quantity", quantity, sizeof quantity);
        ChildText(begin, end, "status", status, sizeof status);
        if (stops) {
            /* The first part's figures: the stop-loss's when it has one. */
            const char* sl = strstr(begin, "<stoploss");
            /* The search for the tag does not stop at this element, so a hit at or past end
               belongs to a later part of the message and must not count. */
            const char* part = sl && sl < end ? "stop-loss" : "take-profit";
            snprintf(text, sizeof text, "stoporder %s %s  %s  %s at %s x %s  %s", id, code, SideWord(side), part, price,
                     quantity, status);
        } else {
            ChildText(begin, end, "balance", balance, sizeof balance);
            snprintf(text, sizeof text, "order %s %s  %s %s x %s  balance %s  %s", id, code, SideWord(side), price,
                     quantity, balance, status);
        }
        line(text, context);
        ++lines;
    }
    return lines;
}

size_t DescribeOrders(const char* xml, void (*line)(const char* text, void* context), void* context) {
    if (!IsElement(xml, "orders")) return 0;
    /* Each call walks the whole message with its own cursor, so orders and stop orders may be
       mixed in any sequence. */
    return DescribeElements(xml, 0, line, context) + DescribeElements(xml, 1, line, context);
}

int ShowsOrder(const char* xml, const char* id, const char* status) { return ShowsStatus(xml, "order", id, status); }

int ShowsStopOrder(const char* xml, const char* id, const char* status) {
    return ShowsStatus(xml, "stoporder", id, status);
}
