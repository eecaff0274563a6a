#include "orders.h"

#include <stdio.h>
#include <string.h>

#include "summary.h"

/* Each order element in turn: its transaction id, and [*begin, *end) its inside. */
static int NextOrder(const char** cursor, char* id, size_t idSize, const char** begin, const char** end) {
    static const char open[] = "<order transactionid=\"";
    const char* p = strstr(*cursor, open);
    const char* quote;
    size_t length;
    if (!p) return 0;
    p += sizeof open - 1;
    quote = strchr(p, '"');
    if (!quote) return 0;
    length = (size_t)(quote - p);
    if (length >= idSize) length = idSize - 1;
    memcpy(id, p, length);
    id[length] = '\0';
    *begin = quote;
    *end = strstr(*begin, "</order>");
    if (!*end) return 0;
    *cursor = *end + strlen("</order>");
    return 1;
}

size_t DescribeOrders(const char* xml, void (*line)(const char* text, void* context), void* context) {
    const char* cursor = xml;
    const char* begin;
    const char* end;
    char id[32];
    size_t lines = 0;
    if (!IsElement(xml, "orders")) return 0;
    while (NextOrder(&cursor, id, sizeof id, &begin, &end)) {
        char code[32], side[8], price[32], quantity[32], balance[32], status[32], text[256];
        ChildText(begin, end, "seccode", code, sizeof code);
        ChildText(begin, end, "buysell", side, sizeof side);
        ChildText(begin, end, "price", price, sizeof price);
        ChildText(begin, end, "quantity", quantity, sizeof quantity);
        ChildText(begin, end, "balance", balance, sizeof balance);
        ChildText(begin, end, "status", status, sizeof status);
        snprintf(text, sizeof text, "order %s %s  %s %s x %s  balance %s  %s", id, code,
                 side[0] == 'B'   ? "buy"
                 : side[0] == 'S' ? "sell"
                                  : "-",
                 price, quantity, balance, status);
        line(text, context);
        ++lines;
    }
    return lines;
}

int ShowsOrder(const char* xml, const char* id, const char* status) {
    const char* cursor = xml;
    const char* begin;
    const char* end;
    char shown[32];
    if (!IsElement(xml, "orders")) return 0;
    while (NextOrder(&cursor, shown, sizeof shown, &begin, &end)) {
        char now[32];
        if (strcmp(shown, id) != 0) continue;
        ChildText(begin, end, "status", now, sizeof now);
        if (strcmp(now, status) == 0) return 1;
    }
    return 0;
}
