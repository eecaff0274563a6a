/* The demo client: drives the library through its public header against a trading
 * server (make demo runs it against the test server). It initialises the library,
 * connects (the accounts it may trade for come with the connection), asks for the
 * server status and the markets, watches one security's book
 * and trades for a moment, places an order that rests, moves and cancels it, places
 * one that fills at once and shows the fill as its own trade, places a stop order
 * and cancels it, makes a negotiated deal between two of its clients, reports the
 * deal's trade and withdraws the report, shows the portfolio after the trades,
 * disconnects and
 * uninitialises, printing every callback message (a one-line summary, or the whole
 * XML with --verbose) in the order of arrival. Each step prints the messages up to
 * the one it waits for, then its command's result, so that the output has one order
 * from run to run whichever thread runs first.
 *
 *   qxa_demo [--verbose] [--timeout SECONDS] [--csp-mp DIR | --csp-ssl DIR] --host HOST --port PORT --login LOGIN
 *            --log-dir DIR
 *
 * --csp-mp DIR connects with crypto kind 4 (the message-protection library): the
 * user's key, certificate and CA certificate are DIR/user4.key, DIR/user4.pem and
 * DIR/ca.pem.
 * --csp-ssl DIR connects with crypto kind 5 (the SSL library): DIR is the key store,
 * the user's key DIR/demo-user5.key (kept under the password), its certificate
 * DIR/user5.pem and the CA certificate DIR/ca.pem.
 *
 * The password comes from the environment variable QXA_DEMO_PASSWORD, so that it
 * shows in no process list. Each step waits for its answer with a time-out; the exit
 * status is 0 when every step worked, else 1 with the step that failed named on
 * standard error (2 for a wrong command line). */
#include <qxmlaccessor.h>

#include "accounts.h"
#include "deals.h"
#include "market.h"
#include "orders.h"
#include "portfolio.h"
#include "summary.h"
#include "trades.h"

#include <errno.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

/* The messages received so far, in order of arrival; the callback thread appends,
 * the main thread prints them. */
struct Inbox {
    pthread_mutex_t lock;
    pthread_cond_t changed;
    char** messages;
    size_t count;
    size_t capacity;
    int verbose;
    int lost; /* a message that could not be kept (memory) */
};

static struct Inbox g_inbox;
/* The messages printed so far: the main thread's alone. */
static size_t g_printed;
/* Whole lines are printed under it. */
static pthread_mutex_t g_print = PTHREAD_MUTEX_INITIALIZER;

static void PrintLine(const char* prefix, const char* text) {
    pthread_mutex_lock(&g_print);
    printf("%s%s\n", prefix, text);
    fflush(stdout);
    pthread_mutex_unlock(&g_print);
}

static void PrintStep(const char* format, ...) {
    va_list arguments;
    pthread_mutex_lock(&g_print);
    fputs("demo: ", stdout);
    va_start(arguments, format);
    vprintf(format, arguments);
    va_end(arguments);
    fputs("\n", stdout);
    fflush(stdout);
    pthread_mutex_unlock(&g_print);
}

static void OnMessage(const char* message, void* user_data) {
    struct Inbox* inbox = (struct Inbox*)user_data;
    char* copy = message ? strdup(message) : NULL;
    /* The message is ours: it goes back to the library that made it. */
    FreeMemory((char*)message);

    pthread_mutex_lock(&inbox->lock);
    if (copy && inbox->count == inbox->capacity) {
        const size_t capacity = inbox->capacity ? inbox->capacity * 2 : 64;
        char** grown = realloc(inbox->messages, capacity * sizeof *grown);
        if (grown) {
            inbox->messages = grown;
            inbox->capacity = capacity;
        }
    }
    if (copy && inbox->count < inbox->capacity) {
        inbox->messages[inbox->count++] = copy;
    } else {
        free(copy);
        inbox->lost = 1;
    }
    pthread_cond_broadcast(&inbox->changed);
    pthread_mutex_unlock(&inbox->lock);
}

/* What a step waits for: a message it wants, and messages that mean it failed. */
typedef int (*Matcher)(const char* message);

static int IsConnectedStatus(const char* m) {
    return IsElement(m, "server_status") && HasAttribute(m, "connected", "true");
}
static int IsDisconnectedStatus(const char* m) {
    return IsElement(m, "server_status") && HasAttribute(m, "connected", "false");
}
static int IsFailedStatus(const char* m) {
    return IsElement(m, "server_status") && !HasAttribute(m, "connected", "true") &&
           !HasAttribute(m, "recover", "true");
}
static int IsStatus(const char* m) { return IsElement(m, "server_status"); }
static int IsMarkets(const char* m) { return IsElement(m, "markets"); }
static int IsPortfolio(const char* m) { return IsElement(m, "mc_portfolio"); }

/* ALFA's quotations, with which the server sends the rate the portfolio values it at. */
static int IsAlfaQuotations(const char* m) {
    return IsElement(m, "quotations") && strstr(m, "<seccode>ALFA</seccode>") != NULL;
}

/* Enough of the watched security's book and trades: a few messages of each. */
static int g_quotesSeen;
static int g_tradesSeen;
static int IsEnoughMarketData(const char* m) {
    if (IsElement(m, "quotes")) ++g_quotesSeen;
    if (IsElement(m, "alltrades")) ++g_tradesSeen;
    return g_quotesSeen >= 3 && g_tradesSeen >= 2;
}

/* The order an order step waits for: the one its command's result names, or one
 * named before the command, shown in the status the step expects. */
static char g_resultId[32];
static char g_wantedId[32];
static const char* g_wantedStatus;
static int IsWantedOrder(const char* m) {
    return ShowsOrder(m, g_wantedId[0] ? g_wantedId : g_resultId, g_wantedStatus);
}
static int IsWantedStopOrder(const char* m) {
    return ShowsStopOrder(m, g_wantedId[0] ? g_wantedId : g_resultId, g_wantedStatus);
}
static int IsWantedDeal(const char* m) { return ShowsDeal(m, g_wantedId[0] ? g_wantedId : g_resultId, g_wantedStatus); }
static int IsWantedReport(const char* m) {
    return ShowsReport(m, g_wantedId[0] ? g_wantedId : g_resultId, g_wantedStatus);
}
/* The fill of the crossing order: C002's own trade in RTSF. */
static int IsOwnRtsfTrade(const char* m) { return ShowsOwnTrade(m, "RTSF", "C002"); }
/* The negotiated deal's trade: C001's own trade in ALFA, whose number is kept. */
static char g_dealTrade[32];
static int IsOwnAlfaTrade(const char* m) {
    OwnTradeNumber(m, "ALFA", "C001", g_dealTrade, sizeof g_dealTrade);
    return g_dealTrade[0] != '\0';
}

static struct timespec DeadlineAfter(unsigned seconds) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    t.tv_sec += (time_t)seconds;
    return t;
}

/* Waits until a message from index *from on matches `want` (1) or `fail` (0, the
 * failing message copied into failure), or the time-out passes (-1). *from moves past
 * the messages looked at. */
static int WaitFor(size_t* from, Matcher want, Matcher fail, unsigned seconds, char* failure, size_t failureSize) {
    const struct timespec deadline = DeadlineAfter(seconds);
    int outcome = -1;
    pthread_mutex_lock(&g_inbox.lock);
    for (;;) {
        for (; *from < g_inbox.count; ++*from) {
            const char* m = g_inbox.messages[*from];
            if (want(m)) {
                outcome = 1;
            } else if (fail && fail(m)) {
                SummarizeMessage(m, failure, failureSize);
                outcome = 0;
            }
            if (outcome >= 0) {
                ++*from;
                break;
            }
        }
        if (outcome >= 0) break;
        if (pthread_cond_timedwait(&g_inbox.changed, &g_inbox.lock, &deadline) == ETIMEDOUT) {
            /* What arrived in the last moment still counts. */
            if (*from == g_inbox.count) break;
        }
    }
    pthread_mutex_unlock(&g_inbox.lock);
    return outcome;
}

static size_t Received(void) {
    pthread_mutex_lock(&g_inbox.lock);
    const size_t count = g_inbox.count;
    pthread_mutex_unlock(&g_inbox.lock);
    return count;
}

/* Market data is printed only while the demo watches it: what arrives after the
 * unsubscribe depends on timing, and the output keeps one order run to run. */
static int g_watchingMarket;
static int g_marketWatched;

static int IsMarketData(const char* m) {
    return IsElement(m, "quotes") || IsElement(m, "alltrades") || IsElement(m, "quotations");
}

static void PrintMarketLine(const char* text, void* context) {
    (void)context;
    PrintLine("  <- ", text);
}

/* The demo's reading of a message, a line each; 0 when it has none. */
static size_t Describe(const char* m) {
    size_t lines = DescribeMarketData(m, PrintMarketLine, NULL);
    if (lines == 0) {
        lines = DescribeOrders(m, PrintMarketLine, NULL);
        lines += DescribeDeals(m, PrintMarketLine, NULL);
    }
    if (lines == 0) lines = DescribeOwnTrades(m, PrintMarketLine, NULL);
    if (lines == 0) lines = DescribePortfolio(m, PrintMarketLine, NULL);
    return lines;
}

/* Prints the messages not printed yet, up to index `end`. */
static void PrintUpTo(size_t end) {
    while (g_printed < end) {
        const char* m;
        char summary[512];
        pthread_mutex_lock(&g_inbox.lock);
        m = g_inbox.messages[g_printed]; /* kept until the end */
        pthread_mutex_unlock(&g_inbox.lock);
        if (IsMarketData(m) && (g_marketWatched || !g_watchingMarket)) {
            /* outside the watch */
        } else if (g_inbox.verbose) {
            PrintLine("  <- ", m);
        } else if (DescribeAccount(m, summary, sizeof summary)) {
            PrintLine("  <- ", summary);
        } else if (Describe(m) == 0) {
            SummarizeMessage(m, summary, sizeof summary);
            PrintLine("  <- ", summary);
        }
        ++g_printed;
    }
}

static int Fail(const char* step, const char* why) {
    pthread_mutex_lock(&g_print);
    fflush(stdout);
    fprintf(stderr, "demo: FAILED at %s: %s\n", step, why);
    pthread_mutex_unlock(&g_print);
    return 0;
}

/* Sends one command; true when its result says success. Its summary goes into `line`,
 * the transaction id it gives (or nothing) into g_resultId. */
static int Command(const char* xml, char* line, size_t lineSize) {
    char* answer = SendCommand(xml);
    int ok;
    g_resultId[0] = '\0';
    if (!answer) {
        snprintf(line, lineSize, "SendCommand answered nothing");
        return 0;
    }
    ok = IsElement(answer, "result") && HasAttribute(answer, "success", "true");
    if (ok) AttributeText(answer, "transactionid", g_resultId, sizeof g_resultId);
    SummarizeMessage(answer, line, lineSize);
    FreeMemory(answer);
    return ok;
}

/* Runs a command and waits for the message it should bring; prints the messages up to
 * that one, then the command's result. */
static int CommandAndWait(const char* step, const char* xml, Matcher want, Matcher fail, unsigned seconds,
                          const char* waitingFor) {
    char failure[512] = "";
    char why[640];
    char result[512];
    size_t from = Received();
    int outcome;
    PrintUpTo(from);
    if (!Command(xml, result, sizeof result)) {
        PrintUpTo(Received());
        PrintLine("  = ", result);
        return Fail(step, result);
    }
    outcome = WaitFor(&from, want, fail, seconds, failure, sizeof failure);
    PrintUpTo(outcome >= 0 ? from : Received());
    PrintLine("  = ", result);
    if (outcome == 1) return 1;
    if (outcome == 0) {
        snprintf(why, sizeof why, "%s", failure);
    } else {
        snprintf(why, sizeof why, "no %s within %u s", waitingFor, seconds);
    }
    return Fail(step, why);
}

/* Waits for a message the last command brought, from the first one not printed yet;
 * prints the messages up to it. */
static int AwaitMessage(const char* step, Matcher want, unsigned seconds, const char* waitingFor) {
    char failure[512] = "";
    char why[640];
    size_t from = g_printed;
    const int outcome = WaitFor(&from, want, NULL, seconds, failure, sizeof failure);
    PrintUpTo(outcome >= 0 ? from : Received());
    if (outcome == 1) return 1;
    snprintf(why, sizeof why, "no %s within %u s", waitingFor, seconds);
    return Fail(step, why);
}

/* Runs a command that brings no message of its own; prints what came before it. */
static int CommandOnly(const char* step, const char* xml) {
    char result[512];
    int ok;
    PrintUpTo(Received());
    ok = Command(xml, result, sizeof result);
    PrintLine("  = ", result);
    return ok ? 1 : Fail(step, result);
}

struct Options {
    const char* host;
    const char* port;
    const char* login;
    const char* logDir;
    unsigned timeout;
    int verbose;
    const char* mpDir;  /* crypto kind 4 with the files of this directory; NULL: none */
    const char* sslDir; /* crypto kind 5 with the files of this directory; NULL: none */
};

/* What an order step waits for in the orders message: an order, a stop order, a
 * negotiated deal or a report, found by `shows`. */
struct Shown {
    Matcher shows;
    const char* noun;
};
static const struct Shown kOrder = {IsWantedOrder, "order"};
static const struct Shown kStopOrder = {IsWantedStopOrder, "stop order"};
static const struct Shown kDeal = {IsWantedDeal, "negdeal"};
static const struct Shown kReport = {IsWantedReport, "report"};

/* Runs an order command and waits for the orders message that shows the record in
 * `status`: record `id`, or without one the record the command's result names, whose
 * id then goes into `placed` (when not NULL). */
static int AnyOrderStep(const struct Options* o, const char* step, const char* xml, const char* id, const char* status,
                        char* placed, size_t placedSize, const struct Shown* shown) {
    char waitingFor[96];
    int ok;
    snprintf(g_wantedId, sizeof g_wantedId, "%s", id ? id : "");
    g_wantedStatus = status;
    snprintf(waitingFor, sizeof waitingFor, "orders message with the %s %s", shown->noun, status);
    ok = CommandAndWait(step, xml, shown->shows, NULL, o->timeout, waitingFor);
    if (ok && placed) snprintf(placed, placedSize, "%s", g_resultId);
    return ok;
}

static int OrderStep(const struct Options* o, const char* step, const char* xml, const char* id, const char* status,
                     char* placed, size_t placedSize) {
    return AnyOrderStep(o, step, xml, id, status, placed, placedSize, &kOrder);
}

/* The stop-order steps on RTSF for C002: a stop-loss that sells the lot just bought
 * should the price fall to 112000 is placed, watched by the server, and cancelled. */
static int StopOrders(const struct Options* o) {
    char stop[32] = "";
    char xml[512];
    int ok;
    PrintStep("protect it: a stop-loss selling 1 RTSF at 111900 once the price falls to 112000");
    ok = AnyOrderStep(o, "newstoporder",
                      "<command id=\"newstoporder\"><security><board>SPBFUT</board><seccode>RTSF</seccode>"
                      "</security><client>C002</client><buysell>S</buysell><stoploss>"
                      "<activationprice>112000</activationprice><orderprice>111900</orderprice>"
                      "<quantity>1</quantity></stoploss></command>",
                      NULL, "watching", stop, sizeof stop, &kStopOrder);
    if (ok) {
        PrintStep("cancel stop order %s", stop);
        snprintf(xml, sizeof xml, "<command id=\"cancelstoporder\"><transactionid>%s</transactionid></command>", stop);
        ok = AnyOrderStep(o, "cancelstoporder", xml, stop, "cancelled", NULL, 0, &kStopOrder);
    }
    return ok;
}

/* The order steps on RTSF, a future whose orders can be moved, for C002, the account
 * with a derivatives account: an order below the best offer rests, moves and is
 * cancelled; one at the best offer fills at once. */
static int TradeOrders(const struct Options* o) {
    char resting[32] = "";
    char moved[32] = "";
    char xml[512];
    int ok;
    PrintStep("buy 2 RTSF at 112400 for C002: below the best offer, it rests");
    ok = OrderStep(o, "neworder",
                   "<command id=\"neworder\"><security><board>SPBFUT</board><seccode>RTSF</seccode></security>"
                   "<client>C002</client><price>112400</price><quantity>2</quantity><buysell>B</buysell></command>",
                   NULL, "active", resting, sizeof resting);
    if (ok) {
        PrintStep("move order %s to 112450", resting);
        snprintf(xml, sizeof xml,
                 "<command id=\"moveorder\"><transactionid>%s</transactionid><price>112450</price>"
                 "<moveflag>0</moveflag></command>",
                 resting);
        ok = OrderStep(o, "moveorder", xml, NULL, "active", moved, sizeof moved);
    }
    if (ok) {
        PrintStep("cancel order %s", moved);
        snprintf(xml, sizeof xml, "<command id=\"cancelorder\"><transactionid>%s</transactionid></command>", moved);
        ok = OrderStep(o, "cancelorder", xml, moved, "cancelled", NULL, 0);
    }
    if (ok) {
        PrintStep("buy 1 RTSF at the best offer, 112510: it fills");
        ok = OrderStep(o, "crossing order",
                       "<command id=\"neworder\"><security><board>SPBFUT</board><seccode>RTSF</seccode></security>"
                       "<client>C002</client><price>112510</price><quantity>1</quantity><buysell>B</buysell>"
                       "</command>",
                       NULL, "matched", NULL, 0);
    }
    if (ok) {
        PrintStep("the fill, as C002's own trade");
        ok = AwaitMessage("own trade", IsOwnRtsfTrade, o->timeout, "trades message with the fill");
    }
    return ok && StopOrders(o);
}

/* A negotiated order of `client` on ALFA's negotiated board PSEQ: 2 lots at 150.00
 * under match reference DEMO1, addressed to the firm `firm` (escaped). */
static void DealCommand(char* xml, size_t size, const char* client, const char* side, const char* firm) {
    snprintf(xml, size,
             "<command id=\"newrpsorder\"><security><board>PSEQ</board><seccode>ALFA</seccode></security>"
             "<client>%s</client><buysell>%s</buysell><cpfirmid>%s</cpfirmid><matchref>DEMO1</matchref>"
             "<price>150.00</price><quantity>2</quantity></command>",
             client, side, firm);
}

/* The negotiated-deal steps: C002 offers ALFA to the demo's own firm, C001 answers
 * with the mirror order and the two make the deal; C001's side of the deal's trade
 * is reported to the exchange, and the report withdrawn. */
static int NegotiatedDeal(const struct Options* o) {
    char offer[32] = "";
    char report[32] = "";
    char xml[640];
    char* firm = EscapeXml(o->login);
    int ok;
    if (!firm) return Fail("newrpsorder", "out of memory");
    PrintStep("negotiated deal: C002 offers 2 ALFA on PSEQ at 150.00 to its own firm %s, match reference DEMO1",
              o->login);
    DealCommand(xml, sizeof xml, "C002", "S", firm);
    ok = AnyOrderStep(o, "newrpsorder", xml, NULL, "active", offer, sizeof offer, &kDeal);
    if (ok) {
        PrintStep("C001 answers deal %s with the mirror order: the two make the deal", offer);
        DealCommand(xml, sizeof xml, "C001", "B", firm);
        ok = AnyOrderStep(o, "mirror newrpsorder", xml, NULL, "matched", NULL, 0, &kDeal);
    }
    free(firm);
    if (ok) {
        PrintStep("the deal, as own trades");
        ok = AwaitMessage("deal trade", IsOwnAlfaTrade, o->timeout, "trades message with the deal");
    }
    if (ok) {
        PrintStep("report C001's side of trade %s to the exchange", g_dealTrade);
        snprintf(xml, sizeof xml,
                 "<command id=\"newreport4\"><ustrade_leg><ustradeno>%s</ustradeno><buysell>B</buysell>"
                 "</ustrade_leg></command>",
                 g_dealTrade);
        ok = AnyOrderStep(o, "newreport4", xml, NULL, "O", report, sizeof report, &kReport);
    }
    if (ok) {
        PrintStep("withdraw report %s", report);
        snprintf(xml, sizeof xml, "<command id=\"cancelreport4\"><reportid>%s</reportid></command>", report);
        ok = AnyOrderStep(o, "cancelreport4", xml, report, "W", NULL, 0, &kReport);
    }
    return ok;
}

static int ParseOptions(int argc, char** argv, struct Options* o) {
    int i;
    o->timeout = 15;
    for (i = 1; i < argc; ++i) {
        const char* a = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : NULL;
        if (strcmp(a, "--verbose") == 0) {
            o->verbose = 1;
            continue;
        }
        if (!value) return 0;
        if (strcmp(a, "--host") == 0) {
            o->host = value;
        } else if (strcmp(a, "--port") == 0) {
            o->port = value;
        } else if (strcmp(a, "--login") == 0) {
            o->login = value;
        } else if (strcmp(a, "--log-dir") == 0) {
            o->logDir = value;
        } else if (strcmp(a, "--csp-mp") == 0) {
            o->mpDir = value;
        } else if (strcmp(a, "--csp-ssl") == 0) {
            o->sslDir = value;
        } else if (strcmp(a, "--timeout") == 0) {
            char* end = NULL;
            const unsigned long t = strtoul(value, &end, 10);
            if (!end || *end || t == 0 || t > 3600) return 0;
            o->timeout = (unsigned)t;
        } else {
            return 0;
        }
        ++i;
    }
    return o->host && o->port && o->login && o->logDir;
}

/* The connect command, every value escaped; NULL when memory runs out. */
static char* ConnectCommand(const struct Options* o, const char* password) {
    char* host = EscapeXml(o->host);
    char* port = EscapeXml(o->port);
    char* login = EscapeXml(o->login);
    char* secret = EscapeXml(password);
    const char* cspDir = o->mpDir ? o->mpDir : o->sslDir;
    char* dir = EscapeXml(cspDir ? cspDir : "");
    char* xml = NULL;
    if (host && port && login && secret && dir) {
        static const char format[] =
            "<command id=\"connect\"><login>%s</login><password>%s</password><host>%s</host><port>%s</port>"
            "<rqdelay>100</rqdelay>%s</command>";
        static const char csp[] =
            "<csp type=\"MP\"><path>pse</path><key>%s/user4.key</key><cert>%s/user4.pem</cert>"
            "<cpcert>%s/ca.pem</cpcert></csp>";
        static const char sslCsp[] =
            "<csp type=\"MPSSL\"><path>%s</path><key>demo-user5.key</key><cert>%s/user5.pem</cert>"
            "<cpcert>%s/ca.pem</cpcert><password>%s</password></csp>";
        const size_t cspSize = o->mpDir    ? sizeof csp + 3 * strlen(dir)
                               : o->sslDir ? sizeof sslCsp + 3 * strlen(dir) + strlen(secret)
                                           : 1;
        char* cspXml = malloc(cspSize);
        if (cspXml) {
            cspXml[0] = 0;
            if (o->mpDir) snprintf(cspXml, cspSize, csp, dir, dir, dir);
            if (o->sslDir) snprintf(cspXml, cspSize, sslCsp, dir, dir, dir, secret);
            const size_t size =
                sizeof format + strlen(host) + strlen(port) + strlen(login) + strlen(secret) + strlen(cspXml);
            xml = malloc(size);
            if (xml) snprintf(xml, size, format, login, secret, host, port, cspXml);
            free(cspXml);
        }
    }
    free(dir);
    free(host);
    free(port);
    free(login);
    if (secret) WipeText(secret);
    free(secret);
    return xml;
}

/* *stopped: UnInitialize returned, so the callback thread is gone. */
static int Run(const struct Options* o, const char* password, int* stopped) {
    char* answer;
    char* connect;
    int connected;

    PrintStep("initialise (log directory %s)", o->logDir);
    answer = Initialize(o->logDir, 2);
    if (answer) {
        char line[512];
        SummarizeMessage(answer, line, sizeof line);
        FreeMemory(answer);
        return Fail("initialise", line);
    }
    SetCallbackEx(&OnMessage, &g_inbox);

    connect = ConnectCommand(o, password);
    if (!connect) {
        Fail("connect", "out of memory");
        connected = 0;
    } else {
        PrintStep("connect to %s:%s as %s", o->host, o->port, o->login);
        connected = CommandAndWait("connect", connect, IsConnectedStatus, IsFailedStatus, o->timeout,
                                   "server_status connected=\"true\"");
        WipeText(connect);
        free(connect);
    }
    int ok = connected;
    if (ok) PrintStep("server status");
    ok = ok && CommandAndWait("server status", "<command id=\"server_status\"/>", IsStatus, NULL, o->timeout,
                              "server_status message");
    if (ok) PrintStep("markets");
    ok = ok &&
         CommandAndWait("markets", "<command id=\"get_markets\"/>", IsMarkets, NULL, o->timeout, "markets message");
    if (ok) {
        PrintStep("watch ALFA on TQBR: its book and its trades");
        g_watchingMarket = 1;
        ok = CommandAndWait("subscribe",
                            "<command id=\"subscribe\">"
                            "<alltrades><security><board>TQBR</board><seccode>ALFA</seccode></security></alltrades>"
                            "<quotes><security><board>TQBR</board><seccode>ALFA</seccode></security></quotes>"
                            "</command>",
                            IsEnoughMarketData, NULL, o->timeout, "book and trade updates");
        g_marketWatched = 1;
    }
    if (ok) PrintStep("stop watching ALFA");
    ok = ok && CommandOnly("unsubscribe",
                           "<command id=\"unsubscribe\">"
                           "<alltrades><security><board>TQBR</board><seccode>ALFA</seccode></security></alltrades>"
                           "<quotes><security><board>TQBR</board><seccode>ALFA</seccode></security></quotes>"
                           "</command>");
    ok = ok && TradeOrders(o);
    ok = ok && NegotiatedDeal(o);
    if (ok) PrintStep("ALFA's quotations, which bring the rate the portfolio values it at");
    ok = ok && CommandAndWait("quotations",
                              "<command id=\"subscribe\"><quotations>"
                              "<security><board>TQBR</board><seccode>ALFA</seccode></security>"
                              "</quotations></command>",
                              IsAlfaQuotations, NULL, o->timeout, "quotations of ALFA");
    if (ok) PrintStep("C001's portfolio after its trades, valued locally from the positions (its union's)");
    ok = ok && CommandAndWait("portfolio", "<command id=\"get_mc_portfolio\" client=\"C001\" registers=\"false\"/>",
                              IsPortfolio, NULL, o->timeout, "mc_portfolio message");
    /* A session that came up is taken down even when a later step failed. */
    if (connected) {
        PrintStep("disconnect");
        const int down = CommandAndWait("disconnect", "<command id=\"disconnect\"/>", IsDisconnectedStatus, NULL,
                                        o->timeout, "server_status connected=\"false\"");
        ok = ok && down;
    }

    PrintStep("uninitialise");
    answer = UnInitialize();
    if (answer) {
        char line[512];
        SummarizeMessage(answer, line, sizeof line);
        FreeMemory(answer);
        return Fail("uninitialise", line);
    }
    *stopped = 1;
    PrintUpTo(g_inbox.count); /* the callback thread is gone */
    if (g_inbox.lost) return Fail("uninitialise", "a callback message could not be kept (out of memory)");
    return ok;
}

int main(int argc, char** argv) {
    struct Options options = {0};
    pthread_condattr_t monotonic;
    const char* password = getenv("QXA_DEMO_PASSWORD");
    int ok;
    int stopped = 0;
    size_t i;

    if (!ParseOptions(argc, argv, &options)) {
        fprintf(stderr,
                "usage: %s [--verbose] [--timeout SECONDS] [--csp-mp DIR | --csp-ssl DIR] --host HOST --port PORT "
                "--login LOGIN "
                "--log-dir DIR\n"
                "       (the password comes from QXA_DEMO_PASSWORD)\n",
                argv[0]);
        return 2;
    }
    if (!password) {
        fprintf(stderr, "demo: set QXA_DEMO_PASSWORD to the login's password\n");
        return 2;
    }
    g_inbox.verbose = options.verbose;
    pthread_mutex_init(&g_inbox.lock, NULL);
    pthread_condattr_init(&monotonic);
    pthread_condattr_setclock(&monotonic, CLOCK_MONOTONIC);
    pthread_cond_init(&g_inbox.changed, &monotonic);
    pthread_condattr_destroy(&monotonic);

    ok = Run(&options, password, &stopped);
    PrintStep("%s", ok ? "every step worked" : "failed");
    /* A callback thread that may still run keeps its inbox. */
    if (!stopped) return 1;

    for (i = 0; i < g_inbox.count; ++i) free(g_inbox.messages[i]);
    free(g_inbox.messages);
    pthread_cond_destroy(&g_inbox.changed);
    pthread_mutex_destroy(&g_inbox.lock);
    return ok ? 0 : 1;
}
