/* A first trading session with libqxmlaccessor against the sample market of the
 * test server: the accounts the login may trade for, two books and a trade of the
 * market, an order that rests, is moved and cancelled, an order at the best offer
 * shown that fills at once and its own trade, the position before and after, the
 * portfolio, a stop order placed and cancelled, disconnect.
 *
 *   QXA_PASSWORD=secret trading_session HOST PORT LOGIN LOG_DIRECTORY
 *
 * Every check is relative to what the session saw, so it runs again against the
 * same server (the positions then start where the last run left them). The log
 * directory must exist. Every wait has a time-out; the exit status is 0 when each
 * step worked, 1 otherwise (the step and the reason on standard error) and 2 for a
 * wrong command line. */
#include <qxmlaccessor.h>

#include <errno.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

enum { kWaitSeconds = 30 };

/* Every message the callback thread received, in order, read under the lock. */
static struct {
    pthread_mutex_t lock;
    pthread_cond_t changed;
    char** messages;
    unsigned count, capacity;
} g_seen = {PTHREAD_MUTEX_INITIALIZER, PTHREAD_COND_INITIALIZER, NULL, 0, 0};

/* Runs on the library's callback thread: the text is copied and the library's
 * copy freed at once, so that the callback returns quickly. */
static void OnMessage(const char* message, void* userData) {
    (void)userData;
    if (!message) return;
    pthread_mutex_lock(&g_seen.lock);
    if (g_seen.count == g_seen.capacity) {
        const unsigned capacity = g_seen.capacity ? 2 * g_seen.capacity : 256;
        char** grown = realloc(g_seen.messages, capacity * sizeof *grown);
        if (grown) {
            g_seen.messages = grown;
            g_seen.capacity = capacity;
        }
    }
    if (g_seen.count < g_seen.capacity) {
        char* copy = strdup(message);
        if (copy) g_seen.messages[g_seen.count++] = copy;
    }
    pthread_cond_broadcast(&g_seen.changed);
    pthread_mutex_unlock(&g_seen.lock);
    FreeMemory((char*)message);
}

static struct timespec After(int seconds) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    t.tv_sec += seconds;
    return t;
}

static int Fail(const char* step, const char* why) {
    fprintf(stderr, "trading_session: %s failed: %s\n", step, why);
    return 0;
}

static int StartsWith(const char* text, const char* prefix) { return strncmp(text, prefix, strlen(prefix)) == 0; }

static unsigned Count(void) {
    unsigned n;
    pthread_mutex_lock(&g_seen.lock);
    n = g_seen.count;
    pthread_mutex_unlock(&g_seen.lock);
    return n;
}

/* A test of one message: nonzero when it is the one waited for. */
typedef int (*Match)(const char* message, const void* what);

/* Waits for a message from index `from` on that `match` takes; a copy of it
 * (freed by the caller), or NULL after the time-out. `*at` (when given) gets its
 * index. */
static char* WaitFor(unsigned from, Match match, const void* what, unsigned* at) {
    char* found = NULL;
    const struct timespec deadline = After(kWaitSeconds);
    pthread_mutex_lock(&g_seen.lock);
    for (unsigned i = from;; ++i) {
        while (i >= g_seen.count)
            if (pthread_cond_timedwait(&g_seen.changed, &g_seen.lock, &deadline) == ETIMEDOUT) goto done;
        if (match(g_seen.messages[i], what)) {
            found = strdup(g_seen.messages[i]);
            if (at) *at = i;
            break;
        }
    }
done:
    pthread_mutex_unlock(&g_seen.lock);
    return found;
}

/* Two texts a message must both hold. */
struct Holds {
    const char* a;
    const char* b;
};

static int HoldsBoth(const char* m, const void* what) {
    const struct Holds* h = what;
    return strstr(m, h->a) && (!h->b || strstr(m, h->b));
}

static char* WaitForText(unsigned from, const char* a, const char* b) {
    const struct Holds h = {a, b};
    return WaitFor(from, HoldsBoth, &h, NULL);
}

/* Sends a command; its result (freed by the caller) when it succeeded, else NULL. */
static char* Send(const char* step, const char* command) {
    char* result = SendCommand(command);
    if (result && StartsWith(result, "<result success=\"true\"")) return result;
    Fail(step, result ? result : "no answer");
    FreeMemory(result);
    return NULL;
}

static int SendOk(const char* step, const char* command) {
    char* result = Send(step, command);
    FreeMemory(result);
    return result != NULL;
}

/* The text of the first `<tag>...</tag>` in [text, end) (end NULL: the whole
 * text), into `out`; "" when absent. */
static const char* Element(const char* text, const char* end, const char* tag, char* out, size_t size) {
    char open[64];
    const char* at;
    size_t n;
    snprintf(open, sizeof open, "<%s>", tag);
    out[0] = '\0';
    if (!text || !(at = strstr(text, open)) || (end && at >= end)) return out;
    at += strlen(open);
    n = strcspn(at, "<");
    if (n >= size) n = size - 1;
    memcpy(out, at, n);
    out[n] = '\0';
    return out;
}

/* The value of attribute `name` in `text`, into `out`. */
static const char* Attribute(const char* text, const char* name, char* out, size_t size) {
    char key[64];
    const char* at;
    size_t n;
    snprintf(key, sizeof key, " %s=\"", name);
    out[0] = '\0';
    if (!text || !(at = strstr(text, key))) return out;
    at += strlen(key);
    n = strcspn(at, "\"");
    if (n >= size) n = size - 1;
    memcpy(out, at, n);
    out[n] = '\0';
    return out;
}

/* The next `<tag ...>...</tag>` element from `*cursor` on: its start and end, and
 * `*cursor` past it; 0 when there is none. */
static int NextElement(const char** cursor, const char* tag, const char** begin, const char** end) {
    char open[64], close[64];
    snprintf(open, sizeof open, "<%s", tag);
    snprintf(close, sizeof close, "</%s>", tag);
    for (const char* at = *cursor; (at = strstr(at, open)) != NULL; at += strlen(open)) {
        const char next = at[strlen(open)];
        if (next != '>' && next != ' ') continue; /* a longer tag name */
        if (!(*end = strstr(at, close))) return 0;
        *begin = at;
        *cursor = *end + strlen(close);
        return 1;
    }
    return 0;
}

/* The element `tag` whose child `code` is `value`, into [*begin, *end). */
static int FindElement(const char* text, const char* tag, const char* code, const char* value, const char** begin,
                       const char** end) {
    char child[128];
    const char* cursor = text;
    while (text && NextElement(&cursor, tag, begin, end))
        if (strcmp(Element(*begin, *end, code, child, sizeof child), value) == 0) return 1;
    return 0;
}

/* The pieces of `code` the position of `client` in a positions message holds
 * (`saldo`); -1 when the message has no such line. */
static long Holding(const char* m, const char* client, const char* code) {
    const char* cursor = m;
    const char *begin, *end;
    char text[64];
    if (!StartsWith(m, "<positions>")) return -1;
    while (NextElement(&cursor, "sec_position", &begin, &end)) {
        if (strcmp(Element(begin, end, "client", text, sizeof text), client) != 0) continue;
        if (strcmp(Element(begin, end, "seccode", text, sizeof text), code) != 0) continue;
        return atol(Element(begin, end, "saldo", text, sizeof text));
    }
    return -1;
}

/* A positions message with C001's ALFA at `*pieces` (any when negative). */
static int HoldsAlfa(const char* m, const void* what) {
    const long wanted = *(const long*)what;
    const long held = Holding(m, "C001", "ALFA");
    return held >= 0 && (wanted < 0 || held == wanted);
}

/* Lots as a trader reads them: with the pieces when a lot holds more than one. */
static const char* Lots(long lots, long lotSize, char* out, size_t size) {
    if (lotSize > 1) {
        snprintf(out, size, "%ld lot%s (%ld pieces)", lots, lots == 1 ? "" : "s", lots * lotSize);
    } else {
        snprintf(out, size, "%ld", lots);
    }
    return out;
}

/* A book's best bid and offer, from the levels its first quotes message brought. */
struct Best {
    char bid[32], offer[32];
    long bidLots, offerLots;
};

static void BestOf(const char* m, const char* code, struct Best* best) {
    const char* cursor = m;
    const char *begin, *end;
    char text[64];
    memset(best, 0, sizeof *best);
    while (NextElement(&cursor, "quote", &begin, &end)) {
        if (strcmp(Element(begin, end, "seccode", text, sizeof text), code) != 0) continue;
        char price[32];
        Element(begin, end, "price", price, sizeof price);
        const double value = atof(price);
        const long buy = atol(Element(begin, end, "buy", text, sizeof text));
        const long sell = atol(Element(begin, end, "sell", text, sizeof text));
        if (buy > 0 && (!best->bid[0] || value > atof(best->bid))) {
            snprintf(best->bid, sizeof best->bid, "%s", price);
            best->bidLots = buy;
        }
        if (sell > 0 && (!best->offer[0] || value < atof(best->offer))) {
            snprintf(best->offer, sizeof best->offer, "%s", price);
            best->offerLots = sell;
        }
    }
}

/* A quotes message with both sides of `code`'s book. */
static int ShowsBook(const char* m, const void* what) {
    struct Best best;
    if (!StartsWith(m, "<quotes>")) return 0;
    BestOf(m, (const char*)what, &best);
    return best.bid[0] && best.offer[0];
}

/* A securities message that describes `code`. */
static int Describes(const char* m, const void* what) {
    const char *begin, *end;
    return StartsWith(m, "<securities>") && FindElement(m, "security", "seccode", (const char*)what, &begin, &end);
}

/* The lot of a security, from the securities the server announces with the first snapshot. */
static long LotSize(const char* code) {
    const char *begin, *end;
    char text[32];
    long lot = 0;
    char* m = WaitFor(0, Describes, code, NULL);
    if (m && FindElement(m, "security", "seccode", code, &begin, &end))
        lot = atol(Element(begin, end, "lotsize", text, sizeof text));
    free(m);
    return lot > 0 ? lot : 1;
}

/* Places an order; its transaction id into `id`. */
static int Order(const char* step, const char* command, char* id, size_t size) {
    char* result = Send(step, command);
    if (!result) return 0;
    Attribute(result, "transactionid", id, size);
    FreeMemory(result);
    return id[0] != '\0' || Fail(step, "no transactionid");
}

/* Waits for the orders message that shows `element` (order or stoporder) `id`
 * with `status`; prints `line` and the status. */
static int WaitStatus(const char* step, unsigned from, const char* element, const char* id, const char* status,
                      const char* line) {
    char key[96], wanted[96];
    char* found;
    snprintf(key, sizeof key, "<%s transactionid=\"%s\">", element, id);
    snprintf(wanted, sizeof wanted, "<status>%s</status>", status);
    found = WaitForText(from, key, wanted);
    if (!found) return Fail(step, wanted);
    free(found);
    printf("%s: %s\n", line, status);
    return 1;
}

/* The end of the connect step: ready, or the text of the failed login. */
static int ConnectEnd(const char* m, const void* what) {
    (void)what;
    return StartsWith(m, "<server_status") && (strstr(m, "connected=\"true\"") || strstr(m, "connected=\"error\"") ||
                                               (strstr(m, "connected=\"false\"") && !strstr(m, "recover=\"true\"")));
}

static int Connect(const char* host, const char* port, const char* login, const char* password) {
    char command[2048];
    char* m;
    snprintf(command, sizeof command,
             "<command id=\"connect\"><host>%s</host><port>%s</port><login>%s</login>"
             "<password>%s</password></command>",
             host, port, login, password);
    if (!SendOk("connect", command)) return 0;
    /* The login runs on the library's thread; its outcome is a server_status. */
    if (!(m = WaitFor(0, ConnectEnd, NULL, NULL))) return Fail("connect", "no answer from the server");
    if (!strstr(m, "connected=\"true\"")) {
        const char* text = strchr(m, '>');
        char why[512];
        snprintf(why, sizeof why, "%.*s", text ? (int)strcspn(text + 1, "<") : 0, text ? text + 1 : "");
        free(m);
        return Fail("connect", why[0] ? why : "the connection ended");
    }
    free(m);
    printf("connected to %s:%s as %s\n", host, port, login);
    return 1;
}

/* The accounts, which come as client messages with the first snapshot. */
static void PrintClients(void) {
    pthread_mutex_lock(&g_seen.lock);
    for (unsigned i = 0; i < g_seen.count; ++i) {
        const char* m = g_seen.messages[i];
        char id[64], type[32], unionCode[64], forts[64];
        if (!StartsWith(m, "<client id=\"")) continue;
        Attribute(m, "id", id, sizeof id);
        Element(m, NULL, "type", type, sizeof type);
        Element(m, NULL, "union", unionCode, sizeof unionCode);
        Element(m, NULL, "forts_acc", forts, sizeof forts);
        printf("client %s: %s%s%s%s%s\n", id, type, unionCode[0] ? ", union " : "", unionCode,
               forts[0] ? ", derivatives account " : "", forts);
    }
    pthread_mutex_unlock(&g_seen.lock);
}

static int Run(const char* host, const char* port, const char* login, const char* password) {
    char command[2048], id[32], text[128], lots[64];
    struct Best alfa, rtsf;
    long alfaLot, before, after, pieces;
    char* m;
    unsigned at;

    /* 1. connect; the login follows, then the first snapshot. */
    if (!Connect(host, port, login, password)) return 0;

    /* 2. The accounts and the positions of the first snapshot, which no command asks for again. */
    PrintClients();
    before = -1;
    if (!(m = WaitFor(0, HoldsAlfa, &before, NULL))) return Fail("positions", "no position of C001 in ALFA");
    before = Holding(m, "C001", "ALFA");
    free(m);
    alfaLot = LotSize("ALFA");
    printf("C001 holds %ld ALFA\n", before);

    /* 3. The books and the trades of ALFA on TQBR, and the book of the future RTSF. */
    at = Count();
    if (!SendOk("subscribe",
                "<command id=\"subscribe\"><alltrades><security><board>TQBR</board><seccode>ALFA</seccode>"
                "</security></alltrades><quotes><security><board>TQBR</board><seccode>ALFA</seccode></security>"
                "<security><board>SPBFUT</board><seccode>RTSF</seccode></security></quotes></command>"))
        return 0;
    if (!(m = WaitFor(at, ShowsBook, "ALFA", NULL))) return Fail("subscribe", "no book of ALFA");
    BestOf(m, "ALFA", &alfa);
    free(m);
    printf("book ALFA TQBR: bid %s x %s", alfa.bid, Lots(alfa.bidLots, alfaLot, lots, sizeof lots));
    printf(", offer %s x %s\n", alfa.offer, Lots(alfa.offerLots, alfaLot, lots, sizeof lots));
    if (!(m = WaitFor(at, ShowsBook, "RTSF", NULL))) return Fail("subscribe", "no book of RTSF");
    BestOf(m, "RTSF", &rtsf);
    free(m);
    printf("book RTSF SPBFUT: bid %s x %ld, offer %s x %ld\n", rtsf.bid, rtsf.bidLots, rtsf.offer, rtsf.offerLots);
    if (!(m = WaitForText(at, "<alltrades>", "<seccode>ALFA</seccode>"))) return Fail("subscribe", "no trades");
    {
        /* The latest trade of the first message: the tape comes oldest first. */
        const char *cursor = m, *begin = NULL, *end = NULL, *last = NULL, *lastEnd = NULL;
        char number[32], price[32], side[8];
        while (NextElement(&cursor, "trade", &begin, &end)) last = begin, lastEnd = end;
        Element(last, lastEnd, "tradeno", number, sizeof number);
        Element(last, lastEnd, "price", price, sizeof price);
        Element(last, lastEnd, "buysell", side, sizeof side);
        printf("trade %s ALFA TQBR: %s %s at %s\n", number, side[0] == 'S' ? "sell" : "buy",
               Lots(atol(Element(last, lastEnd, "quantity", text, sizeof text)), alfaLot, lots, sizeof lots), price);
        free(m);
    }

    /* 4. An order that rests (below the best bid), a move and a cancel: orders of
     *    markets 4 and 5 move, so the future RTSF of client C002 (its lot is 1). */
    {
        const long bid = atol(rtsf.bid), rest = bid - 100, moveTo = bid - 90;
        char line[160], moved[32];
        snprintf(command, sizeof command,
                 "<command id=\"neworder\"><security><board>SPBFUT</board><seccode>RTSF</seccode>"
                 "</security><client>C002</client><price>%ld</price><quantity>1</quantity>"
                 "<buysell>B</buysell></command>",
                 rest);
        at = Count();
        if (!Order("neworder", command, id, sizeof id)) return 0;
        snprintf(line, sizeof line, "order %s: buy 1 RTSF SPBFUT at %ld for C002", id, rest);
        if (!WaitStatus("neworder", at, "order", id, "active", line)) return 0;
        /* The move is a transaction of its own: its id is the order's from now on. */
        snprintf(command, sizeof command,
                 "<command id=\"moveorder\"><transactionid>%s</transactionid><price>%ld</price>"
                 "<moveflag>0</moveflag></command>",
                 id, moveTo);
        at = Count();
        if (!Order("moveorder", command, moved, sizeof moved)) return 0;
        snprintf(line, sizeof line, "order %s: buy 1 RTSF SPBFUT at %ld for C002 (order %s moved)", moved, moveTo, id);
        if (!WaitStatus("moveorder", at, "order", moved, "active", line)) return 0;
        snprintf(command, sizeof command, "<command id=\"cancelorder\"><transactionid>%s</transactionid></command>",
                 moved);
        at = Count();
        snprintf(line, sizeof line, "order %s", moved);
        if (!SendOk("cancelorder", command) || !WaitStatus("cancelorder", at, "order", moved, "cancelled", line))
            return 0;
    }

    /* 5. An order at the best offer shown crosses: one lot of ALFA, its fill, its own trade. */
    {
        char line[160], number[32], price[32], items[32];
        snprintf(command, sizeof command,
                 "<command id=\"neworder\"><security><board>TQBR</board><seccode>ALFA</seccode>"
                 "</security><client>C001</client><price>%s</price><quantity>1</quantity>"
                 "<buysell>B</buysell></command>",
                 alfa.offer);
        at = Count();
        if (!Order("neworder", command, id, sizeof id)) return 0;
        snprintf(line, sizeof line, "order %s: buy %s ALFA TQBR at %s for C001 (the best offer)", id,
                 Lots(1, alfaLot, lots, sizeof lots), alfa.offer);
        if (!WaitStatus("neworder", at, "order", id, "matched", line)) return 0;
        if (!(m = WaitForText(at, "<trades>", "<client>C001</client>"))) return Fail("own trade", "none");
        Element(m, NULL, "tradeno", number, sizeof number);
        Element(m, NULL, "price", price, sizeof price);
        Element(m, NULL, "items", items, sizeof items);
        printf("own trade %s: C001 bought %s ALFA at %s\n", number,
               Lots(atol(Element(m, NULL, "quantity", text, sizeof text)), alfaLot, lots, sizeof lots), price);
        free(m);
        if (strcmp(price, alfa.offer) != 0) return Fail("own trade", "not at the best offer shown");
        /* The position moves by the pieces bought. */
        pieces = atol(items);
        after = before + pieces;
        if (!(m = WaitFor(at, HoldsAlfa, &after, NULL))) return Fail("positions", "C001's ALFA did not move");
        free(m);
        printf("C001 holds %ld ALFA (%ld more)\n", after, pieces);
    }

    /* 6. The portfolio is valued at the prices a quotations subscription brings:
     *    without one, get_mc_portfolio values the securities at 0. */
    at = Count();
    if (!SendOk("subscribe",
                "<command id=\"subscribe\"><quotations><security><board>TQBR</board>"
                "<seccode>ALFA</seccode></security></quotations></command>"))
        return 0;
    if (!(m = WaitForText(at, "<quotations>", "ALFA"))) return Fail("subscribe", "no quotations");
    free(m);
    at = Count();
    if (!SendOk("get_mc_portfolio", "<command id=\"get_mc_portfolio\" client=\"C001\"/>")) return 0;
    if (!(m = WaitForText(at, "<mc_portfolio", NULL))) return Fail("get_mc_portfolio", "no portfolio");
    {
        /* A client of a union is valued with its whole union. */
        char unionCode[64];
        Attribute(m, "union", unionCode, sizeof unionCode);
        if (unionCode[0]) {
            printf("portfolio of union %s (C001's): equity %s\n", unionCode,
                   Element(m, NULL, "equity", text, sizeof text));
        } else {
            printf("portfolio of C001: equity %s\n", Element(m, NULL, "equity", text, sizeof text));
        }
    }
    free(m);

    /* 7. A stop order, placed and cancelled; each step waits for its orders message. */
    at = Count();
    if (!Order("newstoporder",
               "<command id=\"newstoporder\"><security><board>TQBR</board><seccode>ALFA</seccode>"
               "</security><client>C001</client><buysell>S</buysell><stoploss>"
               "<activationprice>140.00</activationprice><orderprice>139.90</orderprice>"
               "<quantity>1</quantity></stoploss></command>",
               id, sizeof id))
        return 0;
    {
        char line[160];
        snprintf(line, sizeof line, "stop order %s: sell %s ALFA TQBR at 139.9 once the price falls to 140.0, for C001",
                 id, Lots(1, alfaLot, lots, sizeof lots));
        if (!WaitStatus("newstoporder", at, "stoporder", id, "watching", line)) return 0;
        snprintf(command, sizeof command, "<command id=\"cancelstoporder\"><transactionid>%s</transactionid></command>",
                 id);
        at = Count();
        snprintf(line, sizeof line, "stop order %s", id);
        if (!SendOk("cancelstoporder", command) ||
            !WaitStatus("cancelstoporder", at, "stoporder", id, "cancelled", line))
            return 0;
    }

    /* 8. disconnect returns once the connection has ended. */
    if (!SendOk("disconnect", "<command id=\"disconnect\"/>")) return 0;
    printf("disconnected\n");
    return 1;
}

int main(int argc, char** argv) {
    const char* password = getenv("QXA_PASSWORD");
    pthread_condattr_t monotonic;
    char* error;
    int ok;
    if (argc != 5 || !password) {
        fprintf(stderr, "usage: QXA_PASSWORD=... %s HOST PORT LOGIN LOG_DIRECTORY\n", argv[0]);
        return 2;
    }
    /* The connect command is built by hand: no markup in what goes into it. */
    for (int i = 1; i < 4; ++i)
        if (strpbrk(argv[i], "<>&") || strlen(argv[i]) > 200)
            return fprintf(stderr, "trading_session: bad %s\n", argv[i]), 2;
    if (strpbrk(password, "<>&") || strlen(password) > 200)
        return fprintf(stderr, "trading_session: bad password\n"), 2;
    setvbuf(stdout, NULL, _IOLBF, 0); /* each line as it is printed */
    pthread_condattr_init(&monotonic);
    pthread_condattr_setclock(&monotonic, CLOCK_MONOTONIC);
    pthread_cond_destroy(&g_seen.changed);
    pthread_cond_init(&g_seen.changed, &monotonic);
    pthread_condattr_destroy(&monotonic);

    error = Initialize(argv[4], 2);
    if (error) {
        Fail("Initialize", error);
        FreeMemory(error);
        return 1;
    }
    SetCallbackEx(&OnMessage, NULL);
    ok = Run(argv[1], argv[2], argv[3], password);
    error = UnInitialize();
    if (error) {
        ok = Fail("UnInitialize", error);
        FreeMemory(error);
    }
    for (unsigned i = 0; i < g_seen.count; ++i) free(g_seen.messages[i]);
    free(g_seen.messages);
    return ok ? 0 : 1;
}
