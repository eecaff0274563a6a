/*
 * Reads XML messages by scanning the text in place, with no tree built, and writes short summaries
 * or single values from them. RootName and ForEachAttribute find the root and walk a start tag,
 * handing raw slices to small visitor functions; struct Line collects output, cut to the caller's
 * buffer. NextElement and NextIdElement step a caller's cursor from element to element and give
 * bounds that ChildText then searches. Slices point into the message and are not terminated, so
 * they are valid only with their lengths and while the message lives.
 */
#include "summary.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { kMaxLabels = 6 };

static int IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
static int EndsName(char c) { return c == '\0' || IsSpace(c) || c == '/' || c == '>' || c == '='; }

/* The start of the root element's name, past an XML declaration, comments and blanks. */
static const char* RootName(const char* xml) {
    const char* p = xml;
    for (;;) {
        while (IsSpace(*p)) ++p;
        if (strncmp(p, "<?", 2) == 0 || strncmp(p, "<!--", 4) == 0) {
            /* The second character tells the two cases apart: a declaration's end mark has two
               characters, a comment's three, and p must land just past it. */
            const char* end = strstr(p, p[1] == '?' ? "?>" : "-->");
            if (!end) return NULL;
            p = end + (p[1] == '?' ? 2 : 3);
            continue;
        }
        return *p == '<' ? p + 1 : NULL;
    }
}

static size_t NameLength(const char* p) {
    size_t n = 0;
    while (!EndsName(p[n])) ++n;
    return n;
}

/* Lengths are compared as well as characters, so order does not match a root named orders. A null
   xml gives 0; name must not be null. */
int IsElement(const char* xml, const char* name) {
    const char* root = xml ? RootName(xml) : NULL;
    const size_t n = strlen(name);
    return root && NameLength(root) == n && strncmp(root, name, n) == 0;
}

/* Calls visit for each attribute of the start tag at tag (just past its name) until
 * it returns nonzero; returns the position past the tag's '>' (or its end). */
typedef int (*AttributeVisitor)(const char* name, size_t nameLength, const char* value, size_t valueLength,
                                void* context);

static const char* ForEachAttribute(const char* p, AttributeVisitor visit, void* context) {
    for (;;) {
        while (IsSpace(*p)) ++p;
        if (*p == '\0') return p;
        if (*p == '>') return p + 1;
        if (*p == '/') {
            ++p;
            continue;
        }
        const char* name = p;
        const size_t nameLength = NameLength(p);
        /* A stray equals sign gives a name of length 0; stepping over one character keeps the loop
           moving. */
        p += nameLength ? nameLength : 1;
        while (IsSpace(*p)) ++p;
        if (*p != '=') continue;
        ++p;
        while (IsSpace(*p)) ++p;
        if (*p != '"' && *p != '\'') continue;
        const char quote = *p++;
        const char* value = p;
        while (*p && *p != quote) ++p;
        /* Once the visitor is satisfied it is dropped, but the walk goes on, because callers need
           the position after the tag. Quoted values are passed over whole, so a '>' inside one
           does not end the tag. */
        if (visit && nameLength && visit(name, nameLength, value, (size_t)(p - value), context)) visit = NULL;
        if (*p) ++p;
    }
}

struct Wanted {
    const char* name;
    const char* value;
    int found;
};

static int MatchAttribute(const char* name, size_t nameLength, const char* value, size_t valueLength, void* context) {
    struct Wanted* w = context;
    if (strlen(w->name) != nameLength || strncmp(w->name, name, nameLength) != 0) return 0;
    /* The value is compared as written in the message, with entities not read back. Once the name
       has matched, no later attribute is tried, whether or not the value fits. */
    w->found = strlen(w->value) == valueLength && strncmp(w->value, value, valueLength) == 0;
    return 1;
}

int HasAttribute(const char* xml, const char* name, const char* value) {
    const char* root = xml ? RootName(xml) : NULL;
    struct Wanted w = {name, value, 0};
    if (!root) return 0;
    ForEachAttribute(root + NameLength(root), MatchAttribute, &w);
    return w.found;
}

/* Appends to a terminated buffer, cutting at its end. */
struct Line {
    char* out;
    size_t size;
    /* Characters written so far, without the terminator; it stays below size, which must be at
       least 1. */
    size_t used;
};

static void Put(struct Line* line, const char* text, size_t length) {
    /* One place is kept for the terminator: a size of 8 takes 7 characters and drops the rest.
       Line breaks and tabs become blanks to keep the output on one line. */
    while (length-- && line->used + 1 < line->size) {
        const char c = *text++;
        line->out[line->used++] = (c == '\n' || c == '\r' || c == '\t') ? ' ' : c;
    }
    line->out[line->used] = '\0';
}

static void PutText(struct Line* line, const char* text) { Put(line, text, strlen(text)); }

/* Text with the five predefined entities read back. */
static void PutDecoded(struct Line* line, const char* text, size_t length) {
    static const struct {
        const char* entity;
        char c;
    } entities[] = {{"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}};
    size_t i = 0;
    while (i < length) {
        size_t e;
        int decoded = 0;
        for (e = 0; e < sizeof entities / sizeof entities[0]; ++e) {
            const size_t n = strlen(entities[e].entity);
            if (i + n <= length && strncmp(text + i, entities[e].entity, n) == 0) {
                Put(line, &entities[e].c, 1);
                /* Decoding happens once: for &amp;lt; the first five characters become &, then lt;
                   is copied as it stands, giving &lt;. */
                i += n;
                decoded = 1;
                break;
            }
        }
        if (!decoded) Put(line, text + i++, 1);
    }
}

static int PutAttribute(const char* name, size_t nameLength, const char* value, size_t valueLength, void* context) {
    struct Line* line = context;
    /* A value with blanks is quoted, so that the next attribute stands apart. */
    const int quoted = memchr(value, ' ', valueLength) != NULL || valueLength == 0;
    PutText(line, " ");
    Put(line, name, nameLength);
    PutText(line, quoted ? "=\"" : "=");
    PutDecoded(line, value, valueLength);
    if (quoted) PutText(line, "\"");
    return 0;
}

struct Label {
    const char* text;
    size_t length;
};

static int TakeId(const char* name, size_t nameLength, const char* value, size_t valueLength, void* context) {
    struct Label* label = context;
    /* A pit has no id of its own: its security's code names it. */
    const int isId = nameLength == 2 && strncmp(name, "id", 2) == 0;
    const int isCode = nameLength == 7 && strncmp(name, "seccode", 7) == 0;
    /* Whichever of the two comes first in the tag wins, as returning 1 ends the visits. */
    if (!isId && !isCode) return 0;
    label->text = value;
    label->length = valueLength;
    return 1;
}

/* The first text run from p on that is not only blanks, up to limit. */
static struct Label FirstText(const char* p, const char* limit) {
    struct Label label = {NULL, 0};
    while (p < limit && *p) {
        if (*p == '<') {
            while (p < limit && *p && *p != '>') ++p;
            if (p < limit && *p) ++p;
            continue;
        }
        const char* start = p;
        while (p < limit && *p && *p != '<') ++p;
        const char* a = start;
        const char* b = p;
        while (a < b && IsSpace(*a)) ++a;
        while (b > a && IsSpace(b[-1])) --b;
        /* A run of blanks only, such as indentation between tags, is trimmed to nothing here and
           the scan goes on. */
        if (a < b) {
            label.text = a;
            label.length = (size_t)(b - a);
            return label;
        }
    }
    return label;
}

/* Past the element whose start tag's content begins at p (depth 1 at p). */
static const char* SkipElement(const char* p) {
    int depth = 1;
    while (*p && depth > 0) {
        if (*p != '<') {
            ++p;
            continue;
        }
        const int closing = p[1] == '/';
        const char* end = strchr(p, '>');
        if (!end) return p + strlen(p);
        /* Empty elements, declarations and comments leave the depth alone. From depth 1, a nested
           start tag and its end tag go to 2 and back to 1, and the next end tag ends the loop at
           0. */
        if (closing) {
            --depth;
        } else if (end[-1] != '/' && p[1] != '?' && p[1] != '!') {
            ++depth;
        }
        p = end + 1;
    }
    return p;
}

/* The text of the first <tag> child between p and limit; none when absent. */
static struct Label FirstChildText(const char* p, const char* limit, const char* tag) {
    struct Label label = {NULL, 0};
    char open[40];
    snprintf(open, sizeof open, "<%s>", tag);
    const char* at = strstr(p, open);
    if (!at || at >= limit) return label;
    at += strlen(open);
    const char* end = strchr(at, '<');
    if (!end || end > limit) return label;
    /* An empty child gives a length of 0 but a non-null text, so callers still see it as present. */
    label.text = at;
    label.length = (size_t)(end - at);
    return label;
}

/* A positions message as a trader reads it: each position's client, what it
 * holds (the security's code, or the money's currency) and its saldo, the
 * quantity in pieces or the money in units. Other children (derivatives
 * holdings, limits) by their name. Zero when the root is not `positions`. */
static int SummarizePositions(const char* root, struct Line* line) {
    const char* p = strchr(root, '>');
    const char* end = strstr(root, "</positions>");
    size_t shown = 0;
    /* The name must be followed at once by the closing bracket; a positions root with attributes
       falls back to the general summary. Nothing has been written by this function yet, so the
       caller can simply go on. */
    if (strncmp(root, "positions>", 10) != 0 || !p || !end) return 0;
    for (++p; p < end && (p = strchr(p, '<')) != NULL && p < end;) {
        const char* name = p + 1;
        const size_t nameLength = NameLength(name);
        char close[48];
        snprintf(close, sizeof close, "</%.*s>", (int)(nameLength < 40 ? nameLength : 40), name);
        const char* after = strstr(name, close);
        if (!after || after > end) break;
        PutText(line, shown++ == 0 ? ": " : ", ");
        const struct Label client = FirstChildText(name, after, "client");
        struct Label what = FirstChildText(name, after, "seccode");
        if (!what.text) what = FirstChildText(name, after, "currency");
        const struct Label saldo = FirstChildText(name, after, "saldo");
        /* With client C002, currency RUR and saldo 5 this adds "C002 RUR 5"; if one of the three
           is absent, the element's name is shown, with its client if there is one. */
        if (client.text && what.text && saldo.text) {
            PutDecoded(line, client.text, client.length);
            PutText(line, " ");
            PutDecoded(line, what.text, what.length);
            PutText(line, " ");
            PutDecoded(line, saldo.text, saldo.length);
        } else {
            Put(line, name, nameLength);
            if (client.text) {
                PutText(line, " ");
                PutDecoded(line, client.text, client.length);
            }
        }
        p = after + strlen(close);
    }
    return 1;
}

void SummarizeMessage(const char* xml, char* out, size_t size) {
    struct Line line = {out, size, 0};
    const char* root;
    const char* p;
    struct Label labels[kMaxLabels];
    size_t children = 0;
    const char* lastChild = NULL;
    size_t lastChildLength = 0;
    int sameName = 1;

    if (size == 0) return;
    out[0] = '\0';
    root = xml ? RootName(xml) : NULL;
    if (!root) {
        PutText(&line, xml ? xml : "(nothing)");
        return;
    }
    Put(&line, root, NameLength(root));
    if (SummarizePositions(root, &line)) return;
    p = ForEachAttribute(root + NameLength(root), PutAttribute, &line);
    if (p > root && p[-1] == '>' && p - 2 >= root && p[-2] == '/') return; /* an empty element */

    /* The content: the children of the root, or its text. */
    const char* content = p;
    while (*p) {
        if (*p != '<') {
            ++p;
            continue;
        }
        /* Children are skipped whole, so an end tag met at this level is taken as the root's. */
        if (p[1] == '/') break; /* the root's end tag */
        const char* name = p + 1;
        const size_t nameLength = NameLength(name);
        struct Label label = {NULL, 0};
        const char* inner = ForEachAttribute(name + nameLength, TakeId, &label);
        const int empty = inner - 2 >= name && inner[-2] == '/';
        const char* after = empty ? inner : SkipElement(inner);
        if (!empty) {
            /* A child that holds only text is shown by its text, else by its id. */
            const char* firstTag = strchr(inner, '<');
            if (firstTag && firstTag[1] == '/') {
                const struct Label text = FirstText(inner, firstTag);
                if (text.text) label = text;
            }
            /* With neither text of its own nor an id, the child is labelled by the first text at
               any depth inside it. */
            if (!label.text) label = FirstText(inner, after);
        }
        if (children < kMaxLabels) labels[children] = label;
        /* Comparing with the previous child is enough: if each name equals the one before it, all
           are equal. */
        if (lastChild && (nameLength != lastChildLength || strncmp(name, lastChild, nameLength) != 0)) sameName = 0;
        lastChild = name;
        lastChildLength = nameLength;
        ++children;
        p = after;
    }
    if (children == 0) {
        struct Label text = FirstText(content, p);
        if (text.text) {
            PutText(&line, ": ");
            PutDecoded(&line, text.text, text.length);
        }
        return;
    }
    if (children == 1 && labels[0].text) {
        /* One child, as in a failed result's message: its name and text. */
        PutText(&line, ": ");
        Put(&line, lastChild, lastChildLength);
        PutText(&line, " ");
        PutDecoded(&line, labels[0].text, labels[0].length);
        return;
    }
    char count[32];
    snprintf(count, sizeof count, ": %zu ", children);
    PutText(&line, count);
    if (sameName) {
        PutText(&line, "<");
        Put(&line, lastChild, lastChildLength);
        PutText(&line, ">");
    } else {
        PutText(&line, "elements");
    }
    size_t i;
    size_t shown = 0;
    for (i = 0; i < children && i < kMaxLabels; ++i) {
        if (!labels[i].text) continue;
        PutText(&line, shown++ == 0 ? " (" : ", ");
        PutDecoded(&line, labels[i].text, labels[i].length);
    }
    /* Eight children labelled 1 to 8 end in "(1, 2, 3, 4, 5, 6, ...)"; when no kept label has
       text, the brackets are left out. */
    if (shown) PutText(&line, children > kMaxLabels ? ", ...)" : ")");
}

/* Measures first, then writes into a new block that the caller must free; null comes back when the
   allocation fails. text must not be null. */
char* EscapeXml(const char* text) {
    size_t size = 1;
    const char* p;
    /* Six is the longest entity's length, so the sum may exceed the need: a&b reserves 9 bytes and
       fills 8. */
    for (p = text; *p; ++p) size += (*p == '&' || *p == '<' || *p == '>' || *p == '"' || *p == '\'') ? 6 : 1;
    char* out = malloc(size);
    if (!out) return NULL;
    char* o = out;
    for (p = text; *p; ++p) {
        const char* entity = NULL;
        switch (*p) {
            case '&': entity = "&amp;"; break;
            case '<': entity = "&lt;"; break;
            case '>': entity = "&gt;"; break;
            case '"': entity = "&quot;"; break;
            case '\'': entity = "&apos;"; break;
            default: *o++ = *p; continue;
        }
        const size_t n = strlen(entity);
        memcpy(o, entity, n);
        o += n;
    }
    *o = '\0';
    return out;
}

/* Overwrites up to the first terminator, in the caller's own writable buffer. volatile keeps the
   writes from being dropped when the text is not read again. */
void WipeText(char* text) {
    volatile char* p = text;
    while (*p) *p++ = '\0';
}

struct Found {
    const char* name;
    struct Line* line;
};

static int CopyAttribute(const char* name, size_t nameLength, const char* value, size_t valueLength, void* context) {
    struct Found* f = context;
    if (strlen(f->name) != nameLength || strncmp(f->name, name, nameLength) != 0) return 0;
    PutDecoded(f->line, value, valueLength);
    return 1;
}

/* out is emptied first, so an absent attribute or root gives an empty text; size must be at least
   1. xml may also point at an inner element's opening bracket. */
void AttributeText(const char* xml, const char* name, char* out, size_t size) {
    const char* root = xml ? RootName(xml) : NULL;
    struct Line line = {out, size, 0};
    struct Found f = {name, &line};
    out[0] = '\0';
    if (root) ForEachAttribute(root + NameLength(root), CopyAttribute, &f);
}

/* Takes the first matching start tag in the range at any depth, so a caller wanting an inner
   element's child must narrow the range. Only a tag without attributes matches. An absent child
   gives an empty text. */
void ChildText(const char* p, const char* end, const char* tag, char* out, size_t size) {
    char open[32];
    char close[32];
    const char* start;
    const char* stop;
    struct Line line = {out, size, 0};
    out[0] = '\0';
    snprintf(open, sizeof open, "<%s>", tag);
    snprintf(close, sizeof close, "</%s>", tag);
    start = strstr(p, open);
    if (!start || start >= end) return;
    start += strlen(open);
    stop = strstr(start, close);
    if (!stop || stop > end) return;
    PutDecoded(&line, start, (size_t)(stop - start));
}

/* Sets begin to the element's opening bracket and end to the first end tag of that name, so
   elements of the same name must not nest. On 0 the cursor stays where it was. */
int NextElement(const char** cursor, const char* name, const char** begin, const char** end) {
    char open[32];
    char close[32];
    const char* p;
    const size_t length = (size_t)snprintf(open, sizeof open, "<%s", name);
    snprintf(close, sizeof close, "</%s>", name);
    /* The character after the name must be a blank or a closing bracket, so quote does not stop at
       quotes. */
    for (p = strstr(*cursor, open); p; p = strstr(p + length, open))
        if (p[length] == ' ' || p[length] == '>') break;
    if (!p) return 0;
    *begin = p;
    *end = strstr(p + length, close);
    if (!*end) return 0;
    *cursor = *end + strlen(close);
    return 1;
}

/* Matches only when transactionid is the first attribute, after one blank and in double quotes;
   because of that blank, order does not match orders. begin is set to the quote that closes the
   id, not to the tag's start. */
int NextIdElement(const char** cursor, const char* name, char* id, size_t idSize, const char** begin,
                  const char** end) {
    char open[48];
    char close[32];
    const char* p;
    const char* quote;
    size_t length;
    snprintf(open, sizeof open, "<%s transactionid=\"", name);
    snprintf(close, sizeof close, "</%s>", name);
    p = strstr(*cursor, open);
    if (!p) return 0;
    p += strlen(open);
    quote = strchr(p, '"');
    if (!quote) return 0;
    length = (size_t)(quote - p);
    if (length >= idSize) length = idSize - 1;
    memcpy(id, p, length);
    id[length] = '\0';
    *begin = quote;
    *end = strstr(*begin, close);
    if (!*end) return 0;
    *cursor = *end + strlen(close);
    return 1;
}

const char* SideWord(const char* side) { return side[0] == 'B' ? "buy" : side[0] == 'S' ? "sell" : "-"; }

int ShowsStatus(const char* xml, const char* name, const char* id, const char* status) {
    const char* cursor = xml;
    const char* begin;
    const char* end;
    char shown[32];
    if (!IsElement(xml, "orders")) return 0;
    while (NextIdElement(&cursor, name, shown, sizeof shown, &begin, &end)) {
        char now[32];
        if (strcmp(shown, id) != 0) continue;
        ChildText(begin, end, "status", now, sizeof now);
        /* A different status does not end the search: the same id may appear again further on. */
        if (strcmp(now, status) == 0) return 1;
    }
    return 0;
}
