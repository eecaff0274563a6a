/* A host that does nothing of its own with OpenSSL: it initialises the library
   in the log directory given, sends the connect command read from the file
   given, prints every message it is called with ("message: ..." lines) and
   waits for the connection's status. Connected, it disconnects and exits 0; a
   refused login (an error or an error status) exits 1, no status within 60 s exits 2. The crypto tests run it
   so that whatever the provider needs is loaded by the library alone. */
#define _GNU_SOURCE
#include <errno.h>
#include <pthread.h>
#include <qxmlaccessor.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static pthread_mutex_t g_lock = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t g_changed = PTHREAD_COND_INITIALIZER;
static int g_connected = 0; /* 1 connected, -1 refused, 2 disconnected after 1 */

static void OnMessage(const char* message) {
    pthread_mutex_lock(&g_lock);
    printf("message: %s\n", message);
    fflush(stdout);
    if (strncmp(message, "<error>", 7) == 0 && g_connected == 0) {
        g_connected = -1; /* the login's own failure */
    } else if (strstr(message, "<server_status")) {
        if (strstr(message, "connected=\"true\""))
            g_connected = 1;
        else if (strstr(message, "connected=\"error\""))
            g_connected = -1;
        else if (strstr(message, "connected=\"false\"") && g_connected == 1)
            g_connected = 2;
    }
    pthread_cond_broadcast(&g_changed);
    pthread_mutex_unlock(&g_lock);
    FreeMemory((char*)message);
}

/* Waits until the state is not `from` any more, at most 60 s; the state. */
static int WaitWhile(int from) {
    struct timespec until;
    clock_gettime(CLOCK_REALTIME, &until);
    until.tv_sec += 60;
    pthread_mutex_lock(&g_lock);
    int rc = 0;
    while (g_connected == from && rc != ETIMEDOUT) rc = pthread_cond_timedwait(&g_changed, &g_lock, &until);
    const int state = g_connected;
    pthread_mutex_unlock(&g_lock);
    return state;
}

static void Send(const char* command) {
    char* answer = SendCommand(command);
    pthread_mutex_lock(&g_lock);
    printf("answer: %s\n", answer ? answer : "(null)");
    fflush(stdout);
    pthread_mutex_unlock(&g_lock);
    FreeMemory(answer);
}

int main(int argc, char** argv) {
    if (argc < 3) return 4;
    FILE* f = fopen(argv[2], "rb");
    if (!f) return 4;
    static char command[16384];
    const size_t n = fread(command, 1, sizeof command - 1, f);
    fclose(f);
    command[n] = '\0';

    char* err = Initialize(argv[1], 3);
    if (err) {
        printf("init failed: %s\n", err);
        FreeMemory(err);
        return 3;
    }
    SetCallback(OnMessage);
    Send(command);
    int state = WaitWhile(0);
    if (state == 1) {
        Send("<command id=\"disconnect\"/>");
        state = WaitWhile(1);
    }
    FreeMemory(UnInitialize());
    SetCallback(NULL);
    if (state == 2) return 0;
    return state == -1 ? 1 : 2;
}
