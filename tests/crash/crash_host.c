/* A host that crashes on purpose, for the crash handler's tests: it initialises
   the library in the log directory given, logs one command and then fails the
   way it is told. Modes: segv (a write through a null pointer), overflow (an
   endless recursion), abort, twice (a handler of the host's own recovers from two
   faults at one place, then one at another, says which left a report, and logs
   one more command), and
   nodump (use_minidump="false", then a write through a null pointer). */
#define _GNU_SOURCE
#include <qxmlaccessor.h>
#include <setjmp.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static sigjmp_buf g_recover;
static volatile sig_atomic_t g_hostHandlerRuns = 0;

static void HostHandler(int signal) {
    (void)signal;
    ++g_hostHandlerRuns;
    siglongjmp(g_recover, 1);
}

__attribute__((noinline)) static void Fault(volatile int* where) { *where = 1; }
__attribute__((noinline)) static void FaultElsewhere(volatile int* where) { *where = 2; }

static volatile int g_deep = 1;

static int Recurse(int depth) {
    if (!g_deep) return depth;
    volatile char pad[512];
    pad[0] = (char)depth;
    return Recurse(depth + 1) + pad[0];
}

/* The report's path: the executable's, its extension cut, then "-" and a stamp. */
static int FindReport(char* out, size_t size) {
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return 0;
    exe[n] = '\0';
    char* slash = strrchr(exe, '/');
    *slash = '\0';
    char command[4200];
    snprintf(command, sizeof command, "ls %s | grep '\\.crash$' | head -1", exe);
    FILE* p = popen(command, "r");
    if (!p) return 0;
    char name[512] = "";
    if (!fgets(name, sizeof name, p)) name[0] = '\0';
    pclose(p);
    name[strcspn(name, "\n")] = '\0';
    if (!name[0]) return 0;
    snprintf(out, size, "%s/%s", exe, name);
    return 1;
}

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const char* mode = argv[1];
    const char* dir = argv[2];
    if (strcmp(mode, "twice") == 0) {
        struct sigaction host;
        memset(&host, 0, sizeof host);
        host.sa_handler = HostHandler;
        sigemptyset(&host.sa_mask);
        host.sa_flags = SA_NODEFER;
        sigaction(SIGSEGV, &host, NULL);
    }
    char* err;
    if (strcmp(mode, "nodump") == 0) {
        char request[4200];
        snprintf(request, sizeof request, "<init log_path=\"%s\" log_level=\"3\" use_minidump=\"false\"/>", dir);
        err = InitializeEx(request);
    } else {
        err = Initialize(dir, 3);
    }
    if (err) {
        printf("init failed: %s\n", err);
        return 3;
    }
    FreeMemory(SendCommand("<command id=\"get_connector_version\"/>"));
    if (strcmp(mode, "segv") == 0 || strcmp(mode, "nodump") == 0) Fault(NULL);
    if (strcmp(mode, "overflow") == 0) return Recurse(0);
    if (strcmp(mode, "abort") == 0) abort();
    if (strcmp(mode, "twice") == 0) {
        char report[4700];
        for (int round = 0; round < 3; ++round) {
            if (sigsetjmp(g_recover, 1) == 0) {
                if (round < 2)
                    Fault(NULL); /* twice at one instruction */
                else
                    FaultElsewhere(NULL);
            }
            const int found = FindReport(report, sizeof report);
            printf("round %d report %s\n", round, found ? "yes" : "no");
            if (found) unlink(report);
        }
        printf("host handler %d\n", (int)g_hostHandlerRuns);
        /* The library goes on logging after the faults the host recovered from. */
        FreeMemory(SendCommand("<command id=\"get_connector_version\"/>"));
        return 0;
    }
    return 4;
}
