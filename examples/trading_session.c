/* A first trading session with libqxmlaccessor against the sample market of the
 * test server: the accounts the login may trade for, a book and its trades, an
 * order that rests, is moved and cancelled, an order that crosses and its fill as
 * an own trade, the positions before and after, the portfolio, a stop order
 * placed and cancelled, disconnect.
 *
 *   QXA_PASSWORD=secret trading_session HOST PORT LOGIN LOG_DIRECTORY
 *
 * The log directory must exist. Every wait has a time-out; the exit status is 0
 * when each step worked, 1 otherwise (the step and the reason on standard error)
 * and 2 for a wrong command line. */
#include <qxmlaccessor.h>

#include <errno.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

enum { kWaitSeconds = 30, kMaxMessages = 4096 };

/* Every message the callback thread received, in order, read under the lock. */
static struct {
    pthread_mutex_t lock;
    pthread_cond_t changed;
    char* messages[kMaxMessages];
    unsigned count;
} g_seen = {PTHREAD_MUTEX_INITIALIZER, PTHREAD_COND_INITIALIZER, {NULL}, 0};

/* Runs on the library's callback thread: the text is copied and the library's
 * copy freed at once, so that the callback returns quickly. */
static void OnMessage(const char* message, void* userData) {
    (void)userData;
    if (!message) return;
    pthread_mutex_lock(&g_seen.lock);
    if (g_seen.count < kMaxMessages) g_seen.messages[g_seen.count++] = strdup(message);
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

static unsigned Count(void) {
    unsigned n;
    pthread_mutex_lock(&g_seen.lock);
    n = g_seen.count;
    pthread_mutex_unlock(&g_seen.lock);
    return n;
}

/* Waits for a message from index `from` on that holds `a` and `b` (NULL: any);
 * a copy of it (freed by the caller), or NULL after the time-out. */
static char* WaitFor(unsigned from, const char* a, const char* b) {
    char* found = NULL;
    const struct timespec deadline = After(kWaitSeconds);
    pthread_mutex_lock(&g_seen.lock);
    for (;;) {
        for (unsigned i = from; i < g_seen.count && !found; ++i) {
            const char* m = g_seen.messages[i];
            if (strstr(m, a) && (!b || strstr(m, b))) found = strdup(m);
        }
        if (found || pthread_cond_timedwait(&g_seen.changed, &g_seen.lock, &deadline) == ETIMEDOUT) break;
    }
    pthread_mutex_unlock(&g_seen.lock);
    return found;
}

/* Sends a command; its result (freed by the caller) when it succeeded, else NULL. */
static char* Send(const char* step, const char* command) {
    char* result = SendCommand(command);
    if (result && strncmp(result, "<result success=\"true\"", 22) == 0) return result;
    Fail(step, result ? result : "no answer");
    FreeMemory(result);
    return NULL;
}

static int SendOk(const char* step, const char* command) {
    char* result = Send(step, command);
    FreeMemory(result);
    return result != NULL;
}

/* The text of `<tag>...</tag>` after `from` in `text`, into `out`; "" when absent. */
static const char* Element(const char* text, const char* tag, char* out, size_t size) {
    char open[64];
    const char* at;
    size_t n;
    snprintf(open, sizeof open, "<%s>", tag);
    out[0] = '\0';
    if (!text || !(at = strstr(text, open))) return out;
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
    snprintf(key, sizeof key, "%s=\"", name);
    out[0] = '\0';
    if (!text || !(at = strstr(text, key))) return out;
    at += strlen(key);
    n = strcspn(at, "\"");
    if (n >= size) n = size - 1;
    memcpy(out, at, n);
    out[n] = '\0';
    return out;
}

/* The line `<tag>...</tag>` of `text` that holds `part`, printed with its figures. */
static int PrintPosition(const char* text, const char* part, const char* label) {
    const char* at = text;
    char saldo[64];
    while (at && (at = strstr(at, "<sec_position>")) != NULL) {
        const char* end = strstr(at, "</sec_position>");
        if (!end) break;
        const char* hit = strstr(at, part);
        if (hit && hit < end) {
            char line[1024];
            size_t n = (size_t)(end - at);
            if (n >= sizeof line) n = sizeof line - 1;
            memcpy(line, at, n);
            line[n] = '\0';
            printf("%s: %s\n", label, Element(line, "saldo", saldo, sizeof saldo));
            return 1;
        }
        at = end;
    }
    return 0;
}

/* Places an order; its transaction id into `id`. */
static int Order(const char* step, const char* command, char* id, size_t size) {
    char* result = Send(step, command);
    if (!result) return 0;
    Attribute(result, "transactionid", id, size);
    FreeMemory(result);
    return id[0] != '\0' || Fail(step, "no transactionid");
}

/* Waits for the orders message of the order `id` with `status`. */
static int WaitOrder(const char* step, unsigned from, const char* id, const char* status) {
    char key[96], wanted[96];
    char* found;
    snprintf(key, sizeof key, "<order transactionid=\"%s\">", id);
    snprintf(wanted, sizeof wanted, "<status>%s</status>", status);
    found = WaitFor(from, key, wanted);
    if (!found) return Fail(step, wanted);
    free(found);
    printf("order %s: %s\n", id, status);
    return 1;
}

static int Run(const char* host, const char* port, const char* login, const char* password) {
    char command[2048], id[32], text[128];
    char* m;
    unsigned at;
    snprintf(command, sizeof command,
             "<command id=\"connect\"><host>%s</host><port>%s</port><login>%s</login>"
             "<password>%s</password></command>",
             host, port, login, password);
    /* 1. connect; the login follows, then the first snapshot. */
    if (!SendOk("connect", command)) return 0;
    if (!(m = WaitFor(0, "<server_status", "connected=\"true\""))) return Fail("connect", "no connection");
    free(m);
    printf("connected\n");

    /* 2. The accounts the login may trade for come as client messages. */
    for (unsigned i = 0; i < Count(); ++i) {
        pthread_mutex_lock(&g_seen.lock);
        const int client = strncmp(g_seen.messages[i], "<client id=\"", 12) == 0;
        if (client) Attribute(g_seen.messages[i], "id", text, sizeof text);
        pthread_mutex_unlock(&g_seen.lock);
        if (client) printf("client %s\n", text);
    }
    /* The positions of the first snapshot. */
    if (!(m = WaitFor(0, "<sec_position>", "<seccode>ALFA</seccode>"))) return Fail("positions", "none");
    PrintPosition(m, "<client>C001</client>", "C001 ALFA before");
    free(m);

    /* 3. A book and its trades: quotes and all trades of ALFA on TQBR. */
    at = Count();
    if (!SendOk("subscribe",
                "<command id=\"subscribe\"><quotes><security><board>TQBR</board><seccode>ALFA</seccode>"
                "</security></quotes><alltrades><security><board>TQBR</board><seccode>ALFA</seccode>"
                "</security></alltrades></command>"))
        return 0;
    if (!(m = WaitFor(at, "<quotes>", "ALFA"))) return Fail("subscribe", "no quotes");
    printf("book: %s %s\n", Element(m, "price", text, sizeof text), "(first level)");
    free(m);
    if (!(m = WaitFor(at, "<alltrades>", NULL))) return Fail("subscribe", "no all trades");
    printf("trade: %s\n", Element(m, "price", text, sizeof text));
    free(m);

    /* 4. An order that rests (below the best bid), a move and a cancel: orders of
     *    markets 4 and 5 move, so the future RTSF of client C002. */
    at = Count();
    if (!Order("neworder",
               "<command id=\"neworder\"><security><board>SPBFUT</board><seccode>RTSF</seccode>"
               "</security><client>C002</client><price>112400</price><quantity>1</quantity>"
               "<buysell>B</buysell></command>",
               id, sizeof id) ||
        !WaitOrder("neworder", at, id, "active"))
        return 0;
    snprintf(command, sizeof command,
             "<command id=\"moveorder\"><transactionid>%s</transactionid><price>112410</price>"
             "<moveflag>0</moveflag></command>",
             id);
    {
        /* The move is a transaction of its own: its id is the order's from now on. */
        char moved[32];
        at = Count();
        if (!Order("moveorder", command, moved, sizeof moved) || !WaitOrder("moveorder", at, moved, "active")) return 0;
        printf("moved to 112410\n");
        snprintf(command, sizeof command, "<command id=\"cancelorder\"><transactionid>%s</transactionid></command>",
                 moved);
        at = Count();
        if (!SendOk("cancelorder", command) || !WaitOrder("cancelorder", at, moved, "cancelled")) return 0;
    }

    /* 5. An order that crosses: one lot of ALFA at the best offer, and its fill. */
    at = Count();
    if (!Order("neworder",
               "<command id=\"neworder\"><security><board>TQBR</board><seccode>ALFA</seccode>"
               "</security><client>C001</client><price>150.30</price><quantity>1</quantity>"
               "<buysell>B</buysell></command>",
               id, sizeof id) ||
        !WaitOrder("neworder", at, id, "matched"))
        return 0;
    if (!(m = WaitFor(at, "<trades>", "<seccode>ALFA</seccode>"))) return Fail("trade", "no own trade");
    printf("own trade: %s at %s\n", Element(m, "quantity", text, sizeof text), Element(m, "price", id, sizeof id));
    free(m);
    if (!(m = WaitFor(at, "<sec_position>", "<bought>10</bought>"))) return Fail("positions", "not moved");
    PrintPosition(m, "<client>C001</client>", "C001 ALFA after");
    free(m);

    /* 6. The portfolio is valued at the prices a quotations subscription brings. */
    at = Count();
    if (!SendOk("subscribe",
                "<command id=\"subscribe\"><quotations><security><board>TQBR</board>"
                "<seccode>ALFA</seccode></security></quotations></command>"))
        return 0;
    if (!(m = WaitFor(at, "<quotations>", "ALFA"))) return Fail("subscribe", "no quotations");
    free(m);
    at = Count();
    if (!SendOk("get_mc_portfolio", "<command id=\"get_mc_portfolio\" client=\"C001\"/>")) return 0;
    if (!(m = WaitFor(at, "<mc_portfolio", NULL))) return Fail("get_mc_portfolio", "no portfolio");
    printf("portfolio equity: %s\n", Element(m, "equity", text, sizeof text));
    free(m);

    /* 7. A stop order, placed and cancelled. */
    at = Count();
    if (!Order("newstoporder",
               "<command id=\"newstoporder\"><security><board>TQBR</board><seccode>ALFA</seccode>"
               "</security><client>C001</client><buysell>S</buysell><stoploss>"
               "<activationprice>140.00</activationprice><orderprice>139.90</orderprice>"
               "<quantity>1</quantity></stoploss></command>",
               id, sizeof id))
        return 0;
    snprintf(command, sizeof command, "<stoporder transactionid=\"%s\">", id);
    if (!(m = WaitFor(at, command, NULL))) return Fail("newstoporder", "no stop order");
    free(m);
    printf("stop order %s placed\n", id);
    snprintf(command, sizeof command, "<command id=\"cancelstoporder\"><transactionid>%s</transactionid></command>",
             id);
    if (!SendOk("cancelstoporder", command)) return 0;
    printf("stop order %s cancelled\n", id);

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
    return ok ? 0 : 1;
}
