/*
 * Reads negotiated deals and trade reports out of an orders message, and one trade's number out of
 * a trades message. The two describing passes walk the same text one after the other, each
 * building a line on its stack and handing it to the caller's function. The trade lookup scans for
 * its own tags, as it selects by security and client rather than by id.
 */
#include "deals.h"

#include <stdio.h>
#include <string.h>

#include "summary.h"

static size_t DescribeNegDeals(const char* xml, void (*line)(const char* text, void* context), void* context) {
    const char* cursor = xml;
    const char* begin;
    const char* end;
    char id[32];
    size_t lines = 0;
    /* `begin` and `end` bound the deal just found, so each field is looked up in that deal and not
       in the one after it. */
    while (NextIdElement(&cursor, "negdeal", id, sizeof id, &begin, &end)) {
        char code[32], client[32], side[8], price[32], items[32], firm[48], match[32], status[32], text[320];
        ChildText(begin, end, "seccode", code, sizeof code);
        ChildText(begin, end, "client", client, sizeof client);
        ChildText(begin, end, "buysell", side, sizeof side);
        ChildText(begin, end, "price", price, sizeof price);
        ChildText(begin, end, "items", items, sizeof items);
        ChildText(begin, end, "cpfirmid", firm, sizeof firm);
        ChildText(begin, end, "matchref", match, sizeof match);
        ChildText(begin, end, "status", status, sizeof status);
        snprintf(text, sizeof text, "negdeal %s %s %s  %s %s  items %s  counterparty %s  match %s  %s", id, code,
                 client, SideWord(side), price, items, firm, match, status);
        /* `text` lasts only for this turn of the loop: a callback that keeps the line must copy
           it. */
        line(text, context);
        ++lines;
    }
    return lines;
}

static size_t DescribeReports(const char* xml, void (*line)(const char* text, void* context), void* context) {
    const char* cursor = xml;
    const char* begin;
    const char* end;
    char id[32];
    size_t lines = 0;
    while (NextIdElement(&cursor, "report", id, sizeof id, &begin, &end)) {
        char code[32], number[32], quantity[32], volume[32], status[8], text[256];
        ChildText(begin, end, "seccode", code, sizeof code);
        ChildText(begin, end, "reportno", number, sizeof number);
        ChildText(begin, end, "quantity", quantity, sizeof quantity);
        ChildText(begin, end, "volume", volume, sizeof volume);
        ChildText(begin, end, "status", status, sizeof status);
        snprintf(text, sizeof text, "report %s %s  no %s  quantity %s  volume %s  status %s", id, code, number,
                 quantity, volume, status);
        line(text, context);
        ++lines;
    }
    return lines;
}

size_t DescribeDeals(const char* xml, void (*line)(const char* text, void* context), void* context) {
    size_t lines;
    if (!IsElement(xml, "orders")) return 0;
    /* Deals come first and reports second, whatever their order in the message; an orders message
       with neither also gives 0. */
    lines = DescribeNegDeals(xml, line, context);
    return lines + DescribeReports(xml, line, context);
}

int ShowsDeal(const char* xml, const char* id, const char* status) { return ShowsStatus(xml, "negdeal", id, status); }

int ShowsReport(const char* xml, const char* id, const char* status) { return ShowsStatus(xml, "report", id, status); }

void OwnTradeNumber(const char* xml, const char* code, const char* client, char* out, size_t size) {
    static const char open[] = "<trade>";
    static const char close[] = "</trade>";
    const char* cursor = xml;
    /* Emptied before the early returns, so that the caller can tell "none shown" by the first
       character. */
    if (size) out[0] = '\0';
    if (!IsElement(xml, "trades")) return;
    for (;;) {
        const char* begin = strstr(cursor, open);
        const char* end;
        char shownCode[32], shownClient[32];
        if (!begin) return;
        /* sizeof counts the terminating NUL: "<trade>" is 7 characters in an array of 8. Its
           closing bracket keeps the enclosing "<trades>" from matching. */
        begin += sizeof open - 1;
        end = strstr(begin, close);
        if (!end) return;
        /* Moved past this trade before the comparison, so that a trade that does not match is not
           found again. */
        cursor = end + sizeof close - 1;
        ChildText(begin, end, "seccode", shownCode, sizeof shownCode);
        ChildText(begin, end, "client", shownClient, sizeof shownClient);
        if (strcmp(shownCode, code) == 0 && strcmp(shownClient, client) == 0) {
            ChildText(begin, end, "tradeno", out, size);
            return;
        }
    }
}
