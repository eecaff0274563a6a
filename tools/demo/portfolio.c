/*
 * Reports an mc_portfolio message as one line of totals, then lines for money and for securities.
 * The totals are taken by first match in the whole message; two cursor walks follow, each starting
 * again at the top. The lines share one text buffer that the next line overwrites, so the callback
 * must use or copy it before returning.
 */
#include "portfolio.h"

#include <stdio.h>
#include <string.h>

#include "summary.h"

size_t DescribePortfolio(const char* xml, void (*line)(const char* text, void* context), void* context) {
    /* xml must not be null, since its length is taken before the root is checked. */
    const char* end = xml + strlen(xml);
    const char* cursor;
    const char* begin;
    const char* stop;
    char owner[64], equity[32], cover[32], initial[32], maintenance[32], text[320];
    size_t lines = 0;
    if (!IsElement(xml, "mc_portfolio")) return 0;
    AttributeText(xml, "union", owner, sizeof owner);
    /* The client attribute is read only when union is absent or empty. */
    if (!owner[0]) AttributeText(xml, "client", owner, sizeof owner);
    /* The top figures come before any holding, so the first of each name is theirs. */
    ChildText(xml, end, "equity", equity, sizeof equity);
    ChildText(xml, end, "cover", cover, sizeof cover);
    ChildText(xml, end, "init_req", initial, sizeof initial);
    ChildText(xml, end, "maint_req", maintenance, sizeof maintenance);
    snprintf(text, sizeof text, "portfolio of %s  equity %s  cover %s  initial %s  maintenance %s", owner, equity,
             cover, initial, maintenance);
    line(text, context);
    ++lines;
    cursor = xml;
    while (NextElement(&cursor, "money", &begin, &stop)) {
        char market[64], currency[16], balance[32];
        /* begin stands on the money element's own opening bracket, so AttributeText takes that
           element as its root. */
        AttributeText(begin, "name", market, sizeof market);
        AttributeText(begin, "currency", currency, sizeof currency);
        ChildText(begin, stop, "balance", balance, sizeof balance);
        snprintf(text, sizeof text, "  money %s %s  balance %s", market, currency, balance);
        line(text, context);
        ++lines;
    }
    cursor = xml;
    while (NextElement(&cursor, "security", &begin, &stop)) {
        char code[32], balance[32], value[32];
        ChildText(begin, stop, "seccode", code, sizeof code);
        ChildText(begin, stop, "balance", balance, sizeof balance);
        /* Bounded by stop, this finds the holding's own equity, not the total read above. */
        ChildText(begin, stop, "equity", value, sizeof value);
        snprintf(text, sizeof text, "  security %s  balance %s  equity %s", code, balance, value);
        line(text, context);
        ++lines;
    }
    return lines;
}
