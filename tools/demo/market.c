/*
 * Turns a quotes or alltrades message into text lines handed one at a time to a callback. The root
 * element's name picks the reader, which walks the message with a cursor that NextElement moves
 * forward, copies the wanted children into local buffers and formats one line per element. That
 * line lives in a buffer of the loop body, so the callback must copy whatever it wants to keep.
 */
#include "market.h"

#include <stdio.h>
#include <string.h>

#include "summary.h"

static size_t DescribeQuotes(const char* xml, void (*line)(const char*, void*), void* context) {
    const char* cursor = xml;
    const char* begin;
    const char* end;
    size_t lines = 0;
    while (NextElement(&cursor, "quote", &begin, &end)) {
        char board[32], code[32], price[32], buy[32], sell[32], text[256];
        const char* side;
        const char* quantity;
        ChildText(begin, end, "board", board, sizeof board);
        ChildText(begin, end, "seccode", code, sizeof code);
        ChildText(begin, end, "price", price, sizeof price);
        ChildText(begin, end, "buy", buy, sizeof buy);
        ChildText(begin, end, "sell", sell, sizeof sell);
        /* The side is told by which child has text: a quote with an empty or absent buy counts as
           an ask, and buy wins if both are filled. */
        side = buy[0] ? "bid" : "ask";
        quantity = buy[0] ? buy : sell;
        /* A quantity of exactly -1 is not printed as a size: with price 101.5 and buy -1 the line
           ends in "bid 101.5 gone". */
        if (strcmp(quantity, "-1") == 0) {
            snprintf(text, sizeof text, "book %s %s  %s %s gone", code, board, side, price);
        } else {
            snprintf(text, sizeof text, "book %s %s  %s %s x %s", code, board, side, price, quantity);
        }
        line(text, context);
        ++lines;
    }
    return lines;
}

static size_t DescribeTrades(const char* xml, void (*line)(const char*, void*), void* context) {
    const char* cursor = xml;
    const char* begin;
    const char* end;
    size_t lines = 0;
    while (NextElement(&cursor, "trade", &begin, &end)) {
        char number[32], board[32], code[32], price[32], quantity[32], side[8], when[48], text[256];
        ChildText(begin, end, "tradeno", number, sizeof number);
        ChildText(begin, end, "board", board, sizeof board);
        ChildText(begin, end, "seccode", code, sizeof code);
        ChildText(begin, end, "price", price, sizeof price);
        ChildText(begin, end, "quantity", quantity, sizeof quantity);
        ChildText(begin, end, "buysell", side, sizeof side);
        ChildText(begin, end, "time", when, sizeof when);
        /* Only the first letter of the side counts; a missing or other value prints a dash, so the
           line keeps its columns. */
        snprintf(text, sizeof text, "trade %s %s %s  %s x %s %s  %s", number, code, board, price, quantity,
                 side[0] == 'B'   ? "buy"
                 : side[0] == 'S' ? "sell"
                                  : "-",
                 when);
        line(text, context);
        ++lines;
    }
    return lines;
}

size_t DescribeMarketData(const char* xml, void (*line)(const char* text, void* context), void* context) {
    if (IsElement(xml, "quotes")) return DescribeQuotes(xml, line, context);
    if (IsElement(xml, "alltrades")) return DescribeTrades(xml, line, context);
    return 0;
}
