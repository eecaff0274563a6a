#pragma once
// A session against the test server whose automation requests answer with
// replies written out by hand, and what those requests sent.
#include <vector>

#include "testserver/AutomationService.h"
#include "tradeclient/Harness.h"
#include "tradeclient/MarketEventBytes.h"

namespace autotest {

using namespace qxa;
using mdtest::Bytes;
using mdtest::J;
using mdtest::P;
using mdtest::W;
using mdtest::Z;

struct Session {
    tstest::Server s;
    tstest::Harness h;

    // Logged in; the snapshot gate open unless asked otherwise.
    explicit Session(bool snapshot = true, bool loaded = true) {
        EXPECT_EQ(h.Login(s.Port()), 0);
        if (loaded) h.client->SetStaticDataLoaded();
        if (snapshot) {
            CWriteGuard g(h.client->GetLock());
            h.client->OnSnapshotAccepted();
        }
    }
    CTSClient& Client() { return *h.client; }
    void Reply(uint8_t code, std::vector<Bytes> replies) { s.server.Automation().SetReplies(code, std::move(replies)); }
    std::vector<Bytes> Sent(uint8_t code) { return s.server.Automation().Requests(code); }
    // A code the test server answers on its own answered with the scripted replies too.
    void Script(uint8_t code) {
        s.server.SetHandler(
            code, [this, code](testserver::Connection&, CSocketStream& in, CSocketStream& out,
                               testserver::ReplyOptions&) { s.server.Automation().OnRequest(code, in, out); });
    }
    bool Has(const char* text) const { return h.LogText().find(text) != std::string::npos; }
};

}  // namespace autotest
