// The test trading server as a program:
//   testserver --port N [--user LOGIN:PASSWORD]... [--market FILE]
//              [--provider-ca FILE [--provider-ssl KEY_FILE:CERTIFICATE_FILE]
//               [--provider-user LOGIN:KIND:CERTIFICATE_FILE]...]
// (KIND 4 or 5; kind 5 users need --provider-ssl, the server's own key and
// certificate for the handshake)
// Each --user adds a login the server accepts; --market loads the scripted
// market it serves (MARKET.md), a file it cannot use is refused before it
// listens. Runs until interrupted (SIGINT or SIGTERM).
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pthread.h>

#include <stdexcept>
#include <string>

#include "testserver/MarketFile.h"
#include "testserver/TestServer.h"

using namespace qxa;

int main(int argc, char** argv) {
    long port = 0;
    testserver::TestServer server;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--port") == 0 && i + 1 < argc) {
            char* end = nullptr;
            port = std::strtol(argv[++i], &end, 10);
            if (!end || *end || port < 0 || port > 65535) {
                std::fprintf(stderr, "testserver: bad port '%s'\n", argv[i]);
                return 2;
            }
        } else if (std::strcmp(argv[i], "--user") == 0 && i + 1 < argc) {
            // The password may hold a colon; the login cannot.
            const std::string user = argv[++i];
            const size_t colon = user.find(':');
            if (colon == std::string::npos || !server.AddUser(user.substr(0, colon), user.substr(colon + 1))) {
                std::fprintf(stderr, "testserver: --user wants LOGIN:PASSWORD, a login of 1 to 12 characters\n");
                return 2;
            }
        } else if (std::strcmp(argv[i], "--provider-ca") == 0 && i + 1 < argc) {
            std::string error;
            if (!server.Providers().SetCaCertificate(argv[++i], error)) {
                std::fprintf(stderr, "testserver: %s\n", error.c_str());
                return 2;
            }
        } else if (std::strcmp(argv[i], "--provider-ssl") == 0 && i + 1 < argc) {
            // KEY_FILE:CERTIFICATE_FILE, after --provider-ca.
            const std::string files = argv[++i];
            const size_t colon = files.find(':');
            std::string error = "--provider-ssl wants KEY_FILE:CERTIFICATE_FILE";
            if (colon == std::string::npos ||
                !server.Providers().SetSslIdentity(files.substr(0, colon), files.substr(colon + 1), error)) {
                std::fprintf(stderr, "testserver: %s\n", error.c_str());
                return 2;
            }
        } else if (std::strcmp(argv[i], "--provider-user") == 0 && i + 1 < argc) {
            // LOGIN:KIND:CERTIFICATE_FILE, after --provider-ca.
            const std::string user = argv[++i];
            const size_t first = user.find(':');
            const size_t second = first == std::string::npos ? first : user.find(':', first + 1);
            std::string error = "--provider-user wants LOGIN:KIND:CERTIFICATE_FILE";
            const std::string kind = second == std::string::npos ? "" : user.substr(first + 1, second - first - 1);
            if ((kind != "4" && kind != "5") || !server.Providers().AddUser(user.substr(0, first), kind == "4" ? 4 : 5,
                                                                            user.substr(second + 1), error)) {
                std::fprintf(stderr, "testserver: %s\n", error.c_str());
                return 2;
            }
        } else if (std::strcmp(argv[i], "--market") == 0 && i + 1 < argc) {
            testserver::MarketModel market;
            std::string error;
            if (!testserver::LoadMarketFile(argv[++i], market, error)) {
                std::fprintf(stderr, "testserver: %s\n", error.c_str());
                return 2;
            }
            try {
                server.SetMarket(market);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "testserver: %s\n", e.what());
                return 2;
            }
        } else {
            std::fprintf(stderr,
                         "usage: testserver --port N [--user LOGIN:PASSWORD]... [--market FILE]\n"
                         "       [--provider-ca FILE [--provider-ssl KEY_FILE:CERTIFICATE_FILE]\n"
                         "        [--provider-user LOGIN:KIND:CERTIFICATE_FILE]...]\n");
            return 2;
        }
    }
    // The signals are taken by sigwait below, not by a handler.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    if (!server.Start(static_cast<uint16_t>(port))) {
        std::fprintf(stderr, "testserver: cannot listen on 127.0.0.1:%ld\n", port);
        return 1;
    }
    std::printf("testserver listening on 127.0.0.1:%u\n", server.Port());
    std::fflush(stdout);
    int sig = 0;
    sigwait(&stopSignals, &sig);
    server.Stop();
    return 0;
}
