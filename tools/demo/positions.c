/*
 * Picks one client's money line or one derivatives holding out of a positions message and formats
 * it into the caller's buffer. Both public functions check the root first, then let NextLine find
 * the elements of the right client. When nothing matches, the output buffer is left untouched, so
 * callers must look at the return value before reading it.
 */
#include "positions.h"

#include <stdio.h>
#include <string.h>

#include "summary.h"

/* The first <tag> element after *cursor whose client is `client`: [*begin, *end) its
 * inside; the cursor moves past it. */
static int NextLine(const char** cursor, const char* tag, const char* client, const char** begin, const char** end) {
    char open[32], close[32], shown[64];
    snprintf(open, sizeof open, "<%s>", tag);
    snprintf(close, sizeof close, "</%s>", tag);
    for (;;) {
        const char* p = strstr(*cursor, open);
        if (!p) return 0;
        *begin = p + strlen(open);
        *end = strstr(*begin, close);
        if (!*end) return 0;
        *cursor = *end + strlen(close);
        /* The cursor is already past this element, so a mismatch goes on to the next one instead
           of finding the same one again. */
        ChildText(*begin, *end, "client", shown, sizeof shown);
        if (strcmp(shown, client) == 0) return 1;
    }
}

int DescribeMoney(const char* xml, const char* client, char* out, size_t size) {
    const char* cursor = xml;
    const char* begin;
    const char* end;
    char currency[16], in[32], now[32], held[32];
    /* Only the client's first money_position is reported, even if others follow in another
       currency. */
    if (!IsElement(xml, "positions") || !NextLine(&cursor, "money_position", client, &begin, &end)) return 0;
    ChildText(begin, end, "currency", currency, sizeof currency);
    ChildText(begin, end, "saldoin", in, sizeof in);
    /* The tag is matched with its closing bracket, so saldo does not hit saldoin. */
    ChildText(begin, end, "saldo", now, sizeof now);
    ChildText(begin, end, "ordbuy", held, sizeof held);
    snprintf(out, size, "money %s %s  in %s  now %s  held by orders %s", client, currency, in, now, held);
    return 1;
}

int DescribeFortsPosition(const char* xml, const char* client, const char* code, char* out, size_t size) {
    const char* cursor = xml;
    const char* begin;
    const char* end;
    if (!IsElement(xml, "positions")) return 0;
    while (NextLine(&cursor, "forts_position", client, &begin, &end)) {
        char shown[32], in[32], now[32];
        ChildText(begin, end, "seccode", shown, sizeof shown);
        /* A client may hold several securities, so another code only moves on to the client's next
           position. */
        if (strcmp(shown, code) != 0) continue;
        ChildText(begin, end, "startnet", in, sizeof in);
        ChildText(begin, end, "totalnet", now, sizeof now);
        snprintf(out, size, "position %s %s  in %s  now %s", client, code, in, now);
        return 1;
    }
    return 0;
}
