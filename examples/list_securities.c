/* A first client of libqxmlaccessor: connects to a server, waits until the connection
 * is ready, lists the securities the server trades and disconnects.
 *
 *   QXA_PASSWORD=secret list_securities HOST PORT LOGIN LOG_DIRECTORY
 *
 * The password comes from the environment so that it shows in no process list. Every
 * wait has a time-out; the exit status is 0 when each step worked, 1 otherwise (the
 * step and the reason on standard error) and 2 for a wrong command line. */
#include <qxmlaccessor.h>

#include <errno.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

enum { kConnectSeconds = 30, kAnswerSeconds = 15 };

/* What the callback thread has seen, read by the main thread under the lock. */
static struct {
    pthread_mutex_t lock;
    pthread_cond_t changed;
    int connected;    /* 1: ready, -1: the connection failed or ended, 0: not yet */
    char* failure;    /* why the connection failed or ended: the server_status text */
    char* securities; /* the latest <securities> message */
    unsigned securitiesCount;
} g_state = {PTHREAD_MUTEX_INITIALIZER, PTHREAD_COND_INITIALIZER, 0, NULL, NULL, 0};

static int StartsWith(const char* text, const char* prefix) { return strncmp(text, prefix, strlen(prefix)) == 0; }

static void Keep(char** slot, const char* message) {
    free(*slot);
    *slot = strdup(message);
}

/* Runs on the library's callback thread, one message at a time. */
static void OnMessage(const char* message, void* userData) {
    (void)userData;
    if (!message) return;
    pthread_mutex_lock(&g_state.lock);
    if (StartsWith(message, "<server_status")) {
        /* connected="true": ready; "false": the connection ended; "error": the login failed.
           recover="true" marks a connection being restored, which is not an end. */
        if (strstr(message, "connected=\"true\"")) {
            g_state.connected = 1;
        } else if (!strstr(message, "recover=\"true\"")) {
            /* The element's text is the reason; none when the connection just ended. */
            const char* text = strchr(message, '>');
            const size_t length = text && text[-1] != '/' ? strcspn(text + 1, "<") : 0;
            g_state.connected = -1;
            free(g_state.failure);
            g_state.failure = length ? strndup(text + 1, length) : strdup("the connection ended");
        }
    } else if (StartsWith(message, "<securities>")) {
        Keep(&g_state.securities, message);
        ++g_state.securitiesCount;
    }
    pthread_cond_broadcast(&g_state.changed);
    pthread_mutex_unlock(&g_state.lock);
    FreeMemory((char*)message); /* every message is ours to free */
}

static struct timespec After(int seconds) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    t.tv_sec += seconds;
    return t;
}

static int Fail(const char* step, const char* why) {
    fprintf(stderr, "list_securities: %s failed: %s\n", step, why);
    return 0;
}

/* Sends a command; 1 when its result is <result success="true" .../>. */
static int Send(const char* step, const char* command) {
    char* result = SendCommand(command);
    const int ok = result && StartsWith(result, "<result success=\"true\"");
    if (!ok) Fail(step, result ? result : "no answer");
    FreeMemory(result);
    return ok;
}

/* Appends text to buffer, XML-escaped: a login or password may hold & or <. */
static void AppendEscaped(char* buffer, size_t size, const char* text) {
    size_t used = strlen(buffer);
    for (; *text && used + 6 < size; ++text) {
        const char* entity = *text == '&' ? "&amp;" : *text == '<' ? "&lt;" : *text == '>' ? "&gt;" : NULL;
        if (entity) {
            memcpy(buffer + used, entity, strlen(entity));
            used += strlen(entity);
        } else {
            buffer[used++] = *text;
        }
    }
    buffer[used] = '\0';
}

/* Prints one line per <security>: its id, code and short name (as the XML holds them). */
static void PrintSecurities(const char* message) {
    const char* at = message;
    while ((at = strstr(at, "<security ")) != NULL) {
        const char* end = strstr(at, "</security>");
        const char* id = strstr(at, "secid=\"");
        const char* code = strstr(at, "<seccode>");
        const char* name = strstr(at, "<shortname>");
        if (!end || !id || !code || code > end) break;
        id += strlen("secid=\"");
        code += strlen("<seccode>");
        printf("security %.*s: %.*s", (int)strcspn(id, "\""), id, (int)strcspn(code, "<"), code);
        if (name && name < end) {
            name += strlen("<shortname>");
            printf(" (%.*s)", (int)strcspn(name, "<"), name);
        }
        printf("\n");
        at = end;
    }
}

static int Run(const char* host, const char* port, const char* login, const char* password) {
    char connect[2048] = "<command id=\"connect\"><host>"; /* main bounds what goes in */
    struct timespec deadline;
    unsigned before;
    int ok;
    AppendEscaped(connect, sizeof connect, host);
    strcat(connect, "</host><port>");
    AppendEscaped(connect, sizeof connect, port);
    strcat(connect, "</port><login>");
    AppendEscaped(connect, sizeof connect, login);
    strcat(connect, "</login><password>");
    AppendEscaped(connect, sizeof connect, password);
    strcat(connect, "</password></command>");

    /* 1. connect: the result says the settings were taken; the login follows. */
    if (!Send("connect", connect)) return 0;
    /* 2. Wait for <server_status ... connected="true"/>. */
    pthread_mutex_lock(&g_state.lock);
    deadline = After(kConnectSeconds);
    while (g_state.connected == 0 && pthread_cond_timedwait(&g_state.changed, &g_state.lock, &deadline) != ETIMEDOUT) {
    }
    ok = g_state.connected == 1;
    if (!ok) Fail("connect", g_state.failure ? g_state.failure : "no server_status within the time-out");
    before = g_state.securitiesCount;
    pthread_mutex_unlock(&g_state.lock);
    if (!ok) return 0;
    printf("connected to %s:%s as %s\n", host, port, login);

    /* 3. The list of securities comes as one <securities> message. */
    if (!Send("get_securities", "<command id=\"get_securities\"/>")) return 0;
    pthread_mutex_lock(&g_state.lock);
    deadline = After(kAnswerSeconds);
    while (g_state.securitiesCount == before &&
           pthread_cond_timedwait(&g_state.changed, &g_state.lock, &deadline) != ETIMEDOUT) {
    }
    ok = g_state.securitiesCount > before;
    if (ok) PrintSecurities(g_state.securities);
    pthread_mutex_unlock(&g_state.lock);
    if (!ok) return Fail("get_securities", "no <securities> within the time-out");

    /* 4. disconnect returns once the connection has ended. */
    if (!Send("disconnect", "<command id=\"disconnect\"/>")) return 0;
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
    if (strlen(argv[1]) + strlen(argv[2]) + strlen(argv[3]) + strlen(password) > 300) {
        fprintf(stderr, "list_securities: the host, port, login and password are too long\n");
        return 2;
    }
    /* The waits count time on the monotonic clock, which no clock change moves. */
    pthread_condattr_init(&monotonic);
    pthread_condattr_setclock(&monotonic, CLOCK_MONOTONIC);
    pthread_cond_destroy(&g_state.changed);
    pthread_cond_init(&g_state.changed, &monotonic);
    pthread_condattr_destroy(&monotonic);

    error = Initialize(argv[4], 2); /* log directory, log level 1 to 3 */
    if (error) {
        Fail("Initialize", error);
        FreeMemory(error);
        return 1;
    }
    SetCallbackEx(&OnMessage, NULL);
    ok = Run(argv[1], argv[2], argv[3], password);
    /* Delivers every message still waiting, then no callback comes any more. */
    error = UnInitialize();
    if (error) {
        ok = Fail("UnInitialize", error);
        FreeMemory(error);
    }
    free(g_state.failure);
    free(g_state.securities);
    return ok ? 0 : 1;
}
