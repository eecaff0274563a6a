// RQ_CHANGE_PWD: its bytes on the wire (written out by hand), the reading of
// the server's status and text, and the gate in front of it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Harness.h"
#include "tradeclient/session/PasswordChange.h"

using namespace tstest;

namespace {

using Bytes = std::vector<uint8_t>;

void AcceptSnapshot(CTSClient& c) {
    CWriteGuard g(c.GetLock());
    c.OnSnapshotAccepted();
}

void Fill(ChangePwdRecord& r, const char* oldPass, const char* newPass) {
    std::memcpy(r.szOldPWD.data(), oldPass, std::min(std::strlen(oldPass), r.szOldPWD.size()));
    std::memcpy(r.szNewPWD.data(), newPass, std::min(std::strlen(newPass), r.szNewPWD.size()));
}

Bytes Hex(const char* hex) {
    Bytes out;
    for (const char* p = hex; p[0] && p[1]; p += 2)
        out.push_back(static_cast<uint8_t>(std::stoi(std::string(p, 2), nullptr, 16)));
    return out;
}

// The body: SHA-1 of the old password, 8 zeros, SHA-1 of the new one, 8 zeros.
Bytes Body(const char* oldSha1, const char* newSha1) {
    Bytes b = Hex(oldSha1);
    b.insert(b.end(), 8, 0);
    const Bytes n = Hex(newSha1);
    b.insert(b.end(), n.begin(), n.end());
    b.insert(b.end(), 8, 0);
    return b;
}

// Records what the client sent and answers with the bytes given.
struct Scripted {
    Bytes seen;
    Bytes reply;
    int requests = 0;
    void Install(testserver::TestServer& server) {
        server.SetHandler(RQ_CHANGE_PWD, [this](testserver::Connection&, CSocketStream& in, CSocketStream& out,
                                                testserver::ReplyOptions&) {
            ++requests;
            const uint8_t* p = nullptr;
            const auto n = static_cast<uint32_t>(in.GetDataEnd() - in.GetCursor());
            if (in.GetBytes(p, n)) seen.assign(p, p + n);
            out.WriteBytes(static_cast<uint32_t>(reply.size()), reply.data(), false);
        });
    }
};

}  // namespace

TEST(ChangePwdRequest, SendsTheDigestsOfBothPasswordsAndReadsTheStatus) {
    struct Case {
        const char* name;
        const char* oldPass;
        const char* newPass;
        Bytes body;
        Bytes reply;
        int32_t status;
        std::string text;
    };
    const char* kOld = "22665f9cd19cc9946cf921623d4dcab834b221e4";   // SHA-1 of "pa55word"
    const char* kNew = "f30ef198b1189cf50781cef95cd8bf7f3ba71f66";   // SHA-1 of "n3w#Word"
    const char* kFull = "7553622334d6a527b72a68c860dbc922e16474ab";  // SHA-1 of all 20 characters
    const Case cases[] = {
        {"changed", "pa55word", "n3w#Word", Body(kOld, kNew), {0x00}, 0, ""},
        {"wrong old", "pa55word", "n3w#Word", Body(kOld, kNew), {0x01}, 1, ""},
        {"refused with a text", "pa55word", "n3w#Word", Body(kOld, kNew), {0x02, 'N', 'o', '!', 0x00}, 2, "No!"},
        {"refused with an empty text", "pa55word", "n3w#Word", Body(kOld, kNew), {0x02, 0x00}, 2, ""},
        {"another status", "pa55word", "n3w#Word", Body(kOld, kNew), {0x09}, 9, ""},
        // 20 characters fill the field with no terminator and are hashed whole.
        {"twenty characters", "ABCDEFGHIJ0123456789", "n3w#Word", Body(kFull, kNew), {0x00}, 0, ""},
    };
    Server s;
    Scripted script;
    script.Install(s.server);
    Harness h;
    ASSERT_EQ(h.Login(s.Port()), 0);
    AcceptSnapshot(*h.client);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script.reply = c.reply;
        ChangePwdRecord record;
        Fill(record, c.oldPass, c.newPass);
        EXPECT_EQ(ChangePassword(*h.client, record), c.status);
        EXPECT_EQ(script.seen, c.body);
        EXPECT_EQ(record.resultText, c.text);
    }
    EXPECT_TRUE(h.client->IsSessionEstablished());
    // Neither password nor its key is in the trade log.
    h.client->Close(0, nullptr);
    const std::string log = h.LogText();
    for (const char* secret : {"pa55word", "n3w#Word", "ABCDEFGHIJ"}) EXPECT_EQ(log.find(secret), std::string::npos);
}

TEST(ChangePwdRequest, AReplyWithoutItsFieldsLeavesTheOutcomeUnknownAndEndsTheSession) {
    struct Case {
        const char* name;
        Bytes reply;
        const char* logged;
    };
    const Case cases[] = {
        {"no status", {}, "RQ_CHANGE_PWD incorrect server buffer"},
        {"status 2 without its text", {0x02, 'a', 'b'}, "RQ_CHANGE_PWD incorrect server buffer 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Server s;
        Scripted script;
        script.reply = c.reply;
        script.Install(s.server);
        Harness h;
        ASSERT_EQ(h.Login(s.Port()), 0);
        AcceptSnapshot(*h.client);
        ChangePwdRecord record;
        Fill(record, "pa55word", "n3w#Word");
        // The server had the request: whether it took the new password is not known.
        EXPECT_EQ(ChangePassword(*h.client, record), kChangePwdUnknown);
        EXPECT_EQ(script.requests, 1);
        EXPECT_FALSE(h.client->IsSessionEstablished());
        EXPECT_EQ(h.client->EndReason(), c.logged);
        h.client->Close(0, nullptr);
        EXPECT_NE(h.LogText().find(c.logged), std::string::npos) << h.LogText();
    }
}

TEST(ChangePwdRequest, IsSentOnlyWithASessionAndAnAcceptedSnapshot) {
    for (const bool snapshot : {false, true}) {
        SCOPED_TRACE(snapshot);
        Server s;
        Scripted script;
        script.reply = {0x00};
        script.Install(s.server);
        Harness h;
        if (snapshot) {
            // The snapshot flag alone does not open the gate.
            ASSERT_EQ(h.client->Connect("127.0.0.1", s.Port(), 0, h.LogPath().c_str()), 0);
            AcceptSnapshot(*h.client);
        } else {
            ASSERT_EQ(h.Login(s.Port()), 0);
        }
        ChangePwdRecord record;
        Fill(record, "pa55word", "n3w#Word");
        EXPECT_EQ(ChangePassword(*h.client, record), kChangePwdNotSent);
        EXPECT_EQ(script.requests, 0);
        h.client->Close(0, nullptr);
    }
}

// The test server's own answer: the new password from then on, the old one refused.
TEST(ChangePwdRequest, TheServerTakesTheNewPassword) {
    Server s;
    Harness h;
    ASSERT_EQ(h.Login(s.Port()), 0);
    AcceptSnapshot(*h.client);
    ChangePwdRecord wrong;
    Fill(wrong, "not-it", "n3w#Word");
    EXPECT_EQ(ChangePassword(*h.client, wrong), kChangePwdWrongOld);
    ChangePwdRecord right;
    Fill(right, kPassword, "n3w#Word");
    EXPECT_EQ(ChangePassword(*h.client, right), kChangePwdChanged);
    h.client->Close(0, nullptr);
    EXPECT_EQ(s.server.PasswordChanges(), 2u);

    Harness again;
    EXPECT_NE(again.Login(s.Port(), kUser, kPassword), 0);
    Harness renewed;
    EXPECT_EQ(renewed.Login(s.Port(), kUser, "n3w#Word"), 0);
    renewed.client->Close(0, nullptr);
}
