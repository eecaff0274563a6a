/*
 * Turns one union or client message into a single line of text, picking its fields out with the
 * helpers of summary.h and formatting them into the caller's buffer, cut to its size.
 */
#include "accounts.h"

#include <stdio.h>
#include <string.h>

#include "summary.h"

int DescribeAccount(const char* xml, char* out, size_t size) {
    char id[64];
    if (IsElement(xml, "union")) {
        AttributeText(xml, "id", id, sizeof id);
        snprintf(out, size, "union %s%s", id, HasAttribute(xml, "remove", "true") ? " removed" : "");
        return 1;
    }
    /* Another message leaves `out` untouched, so the caller may read it only after a 1. */
    if (!IsElement(xml, "client")) return 0;
    AttributeText(xml, "id", id, sizeof id);
    if (HasAttribute(xml, "remove", "true")) {
        snprintf(out, size, "account %s removed", id);
    } else {
        const char* end = xml + strlen(xml);
        char type[32], market[16], currency[16], unionCode[64], derivatives[32];
        ChildText(xml, end, "type", type, sizeof type);
        ChildText(xml, end, "market", market, sizeof market);
        ChildText(xml, end, "currency", currency, sizeof currency);
        ChildText(xml, end, "union", unionCode, sizeof unionCode);
        ChildText(xml, end, "forts_acc", derivatives, sizeof derivatives);
        /* The union and derivatives labels are printed only with a value: when the code is empty,
           label and code are both empty strings and the part vanishes. */
        snprintf(out, size, "account %s  %s  market %s  %s%s%s%s%s", id, type, market, currency[0] ? currency : "-",
                 unionCode[0] ? "  union " : "", unionCode, derivatives[0] ? "  derivatives " : "", derivatives);
    }
    return 1;
}
