// The second login step against the test server: the request's form, each
// action's result, the refused actions, a BYE answer, a failed exchange and a
// malformed answer; the code the user typed never reaches the trade log.
#include <gtest/gtest.h>

#include <cstdio>
#include <mutex>
#include <optional>

#include "model/LoginExtParams.h"
#include "testserver/ServerFrame.h"
#include "tradeclient/Harness.h"
#include "tradeclient/session/LoginExt.h"

using namespace qxa;
using namespace tstest;
using testserver::Fault;
using testserver::Misbehaviour;

namespace {

// What the server answers and what it was asked.
struct LoginExtServer : Server {
    struct Answer {
        int32_t action = 1;
        int32_t secondValue = 0;
        std::string message;
        std::optional<int32_t> value;  // sent after the message
        bool partial = false;          // only the action
        bool empty = false;            // no body at all
        uint8_t flags = testserver::kReplyFlags;
    };
    struct Asked {
        int32_t kind = -99;
        std::string code;
        std::optional<int32_t> value;
    };

    LoginExtServer() {
        server.SetHandler(RQ_LOGIN_EXT, [this](testserver::Connection&, CSocketStream& in, CSocketStream& out,
                                               testserver::ReplyOptions& options) {
            std::lock_guard g(lock);
            Asked a;
            in.ReadPacked32(a.kind);
            char code[13] = {};
            in.ReadString(12, code);
            a.code = code;
            int32_t value = 0;
            if (in.ReadPacked32(value)) a.value = value;
            asked = a;
            if (answer.empty) return;
            out.WritePacked32(answer.action);
            if (answer.partial) return;
            out.WritePacked32(answer.secondValue);
            out.WriteString(256, answer.message.c_str());
            if (answer.value) out.WritePacked32(*answer.value);
            options.flags = answer.flags;
        });
    }
    void Set(const Answer& a) {
        std::lock_guard g(lock);
        answer = a;
    }
    Asked LastAsked() {
        std::lock_guard g(lock);
        return asked;
    }

    std::mutex lock;
    Answer answer;
    Asked asked;
};

CLoginExtParams Record(int32_t kind, const char* code = "", int32_t value = -1) {
    CLoginExtParams r;
    r.kind = kind;
    r.SetPin(code);
    r.value = value;
    return r;
}

std::string Hex(const std::string& s) {
    std::string out;
    char buf[3];
    for (unsigned char c : s) {
        std::snprintf(buf, sizeof buf, "%02x", c);
        out += buf;
    }
    return out;
}

TEST(LoginExt, EachKnownActionIsTheAnswer) {
    LoginExtServer s;
    Harness h;
    ASSERT_EQ(h.Login(s.Port()), 0);
    for (int32_t action = 0; action < 8; ++action) {
        SCOPED_TRACE(action);
        LoginExtServer::Answer a;
        a.action = action;
        a.secondValue = 100 + action;
        a.message = "step " + std::to_string(action);
        if (action == 7) a.value = 4242;
        s.Set(a);
        CLoginExtParams r = Record(3);
        EXPECT_EQ(LoginExt(*h.client, r), 1u);
        EXPECT_EQ(r.status, action);
        EXPECT_EQ(r.secondValue, 100 + action);
        EXPECT_STREQ(r.message.data(), a.message.c_str());
        EXPECT_EQ(r.value, action == 7 ? 4242 : -1);
        EXPECT_TRUE(h.client->IsSessionEstablished());
    }
    // Only action 7 brings the value the cache keeps.
    EXPECT_EQ(h.client->GetCache().Read([&](const CacheStores& stores) { return stores.session.loginExtValue; }),
              4242u);
}

TEST(LoginExt, TheRequestCarriesKindCodeAndOnlyForKind4TheValue) {
    LoginExtServer s;
    Harness h;
    ASSERT_EQ(h.Login(s.Port()), 0);
    CLoginExtParams code = Record(1, "123456789012345", 77);
    ASSERT_EQ(LoginExt(*h.client, code), 1u);
    LoginExtServer::Asked asked = s.LastAsked();
    EXPECT_EQ(asked.kind, 1);
    EXPECT_EQ(asked.code, "123456789012");  // at most 12 characters
    EXPECT_FALSE(asked.value);

    CLoginExtParams withValue = Record(4, "", 77);
    ASSERT_EQ(LoginExt(*h.client, withValue), 1u);
    asked = s.LastAsked();
    EXPECT_EQ(asked.kind, 4);
    EXPECT_EQ(asked.code, "");
    EXPECT_EQ(asked.value, 77);
}

TEST(LoginExt, AnUnknownActionResetsTheSessionAndLeavesNoCodeInTheLog) {
    for (int32_t action : {8, 9, -1}) {
        SCOPED_TRACE(action);
        LoginExtServer s;
        Harness h;
        ASSERT_EQ(h.Login(s.Port()), 0);
        LoginExtServer::Answer a;
        a.action = action;
        s.Set(a);
        CLoginExtParams r = Record(1, "SECRET9731");
        EXPECT_EQ(LoginExt(*h.client, r), 0u);
        EXPECT_FALSE(h.client->IsSessionEstablished());
        EXPECT_EQ(r.status, -1);
        h.client->Close(0, nullptr);
        const std::string log = h.LogText();
        EXPECT_NE(log.find("RQ_LOGIN_EXT Invalid action"), std::string::npos);
        // The failure dumps the trace; the code is in none of its forms.
        EXPECT_EQ(log.find("SECRET9731"), std::string::npos);
        EXPECT_EQ(log.find(Hex("SECRET9731")), std::string::npos);
    }
}

TEST(LoginExt, ABrokenAnswerNamesTheFieldAndResetsTheSession) {
    LoginExtServer s;
    Harness h;
    ASSERT_EQ(h.Login(s.Port()), 0);
    LoginExtServer::Answer a;
    a.action = 4;
    a.partial = true;
    s.Set(a);
    CLoginExtParams r = Record(1, "1234");
    EXPECT_EQ(LoginExt(*h.client, r), 0u);
    EXPECT_FALSE(h.client->IsSessionEstablished());
    h.client->Close(0, nullptr);
    EXPECT_NE(h.LogText().find("RQ_LOGIN_EXT Read 2 failed"), std::string::npos);
}

TEST(LoginExt, AnEmptyAnswerThatClosesTheSessionIsBroken) {
    LoginExtServer s;
    Harness h;
    ASSERT_EQ(h.Login(s.Port()), 0);
    s.server.Script(Fault{Misbehaviour::Bye, RQ_LOGIN_EXT});
    CLoginExtParams r = Record(0);
    EXPECT_EQ(LoginExt(*h.client, r), 0u);
    EXPECT_FALSE(h.client->IsSessionEstablished());
    h.client->Close(0, nullptr);
    EXPECT_NE(h.LogText().find("RQ_LOGIN_EXT Read 1 failed"), std::string::npos);
}

TEST(LoginExt, AnAnswerThatClosesTheSessionIsStillRead) {
    LoginExtServer s;
    Harness h;
    ASSERT_EQ(h.Login(s.Port()), 0);
    LoginExtServer::Answer a;
    a.action = 5;
    a.message = "too many";
    a.flags = testserver::kByeFlags;
    s.Set(a);
    CLoginExtParams r = Record(1, "1234");
    EXPECT_EQ(LoginExt(*h.client, r), 1u);
    EXPECT_EQ(r.status, 5);
    EXPECT_STREQ(r.message.data(), "too many");
}

TEST(LoginExt, AnExchangeWithoutAnswerFailsWithoutAReset) {
    LoginExtServer s;
    Harness h;
    ASSERT_EQ(h.Login(s.Port()), 0);
    // An empty reply and a dropped connection: nothing to read in either.
    LoginExtServer::Answer a;
    a.empty = true;
    s.Set(a);
    CLoginExtParams empty = Record(0);
    EXPECT_EQ(LoginExt(*h.client, empty), 0u);
    EXPECT_EQ(empty.status, -1);
    EXPECT_TRUE(h.client->IsSessionEstablished());

    s.server.Script(Fault{Misbehaviour::DropBeforeProcessing, RQ_LOGIN_EXT});
    CLoginExtParams dropped = Record(0);
    EXPECT_EQ(LoginExt(*h.client, dropped), 0u);
    EXPECT_EQ(dropped.status, -1);
    EXPECT_TRUE(h.client->IsSessionEstablished());
}

}  // namespace
