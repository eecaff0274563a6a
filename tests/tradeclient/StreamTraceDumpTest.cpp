#include "tradeclient/dumps/StreamTraceDump.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/RWLock.h"
#include "platform/ThreadId.h"
#include "support/WaitFor.h"
#include "model/RequestCodes.h"
#include "transport/NetSocket.h"
#include "transport/SocketStream.h"

namespace qxa {
namespace {

using Bytes = std::vector<uint8_t>;

// The log line prefix of the calling thread, as a pattern.
std::string PrefixPattern() {
    char id[16];
    std::snprintf(id, sizeof id, "%X", static_cast<unsigned>(platform::CurrentThreadId()));
    return std::string("\n\\d\\d:\\d\\d:\\d\\d\\.\\d{3} \\{") + id + "\\} ";
}

// What is left after the line prefix; fails the test when the prefix is missing.
std::string AfterPrefix(const std::string& log) {
    std::smatch m;
    const std::regex prefix(PrefixPattern());
    if (!std::regex_search(log, m, prefix, std::regex_constants::match_continuous)) {
        ADD_FAILURE() << "no line prefix: " << log;
        return log;
    }
    return m.suffix();
}

// A request written and sent, and its reply received up to the field that could not
// be read: the state a failed exchange leaves in the stream.
void FailedExchange(CSocketStream& s, uint8_t code, const Bytes& reply, int fieldsRead) {
    s.Reset(true);
    s.m_requestCode = code;
    s.m_packetFlags = kRequestFlags;
    ASSERT_TRUE(s.WriteByte(7));
    ASSERT_TRUE(s.WritePacked32(300));
    ASSERT_TRUE(s.WriteString(8, "abc"));
    s.ResetWrite();
    ASSERT_TRUE(s.SetExternalData(reply.data(), static_cast<uint32_t>(reply.size())));
    s.m_packetFlags = kReplyKindAnswer;
    for (int i = 0; i < fieldsRead; ++i) {
        uint8_t b;
        ASSERT_TRUE(s.ReadByte(b));
    }
    char text[9];
    ASSERT_FALSE(s.ReadString(8, text));  // no zero byte: the reply is short
}

std::string Dump(CRWLock& lock, CSocketStream& s) {
    std::ostringstream log;
    DumpStreamTrace(lock, s, log);
    return log.str();
}

TEST(StreamTraceDump, FailedReplyShowsBothTracesAndTheUnreadBytes) {
    CRWLock lock;
    CSocketStream s;
    FailedExchange(s, RQ_MAIN, {9, 120, 121, 200, 1}, 1);
    transport::SetSocketError(0);
    EXPECT_EQ(AfterPrefix(Dump(lock, s)), "\nRQ: 5\nSG: 2\nWR: B:7;L:300;Z8:abc;\nRD: B:9;\nLFT: 4\n120,121,200,1\n ");
    EXPECT_EQ(s.TraceFlags(), 0u);
}

TEST(StreamTraceDump, UnreadBytesStopAtAThousand) {
    CRWLock lock;
    CSocketStream s;
    FailedExchange(s, RQ_MAIN, Bytes(1501, 'x'), 1);
    const std::string out = Dump(lock, s);
    std::string bytes = "120";
    for (int i = 1; i < 1000; ++i) bytes += ",120";
    EXPECT_NE(out.find("\nLFT: 1500\n" + bytes + "\n "), std::string::npos) << out.substr(0, 200);
}

TEST(StreamTraceDump, SecondDumpGivesCodeFlagsAndErrorOnly) {
    for (const int error : {0, int{transport::kStreamBodyCrc}}) {
        CRWLock lock;
        CSocketStream s;
        FailedExchange(s, RQ_TRANSACT, {1, 2, 3}, 1);
        transport::SetSocketError(error);
        const std::string errorLine = error ? "\nER: " + std::to_string(error) : "";
        const std::string first = AfterPrefix(Dump(lock, s));
        EXPECT_EQ(first.rfind("\nRQ: 14\nSG: 2" + errorLine + "\nWR: ", 0), 0u) << first;
        EXPECT_EQ(AfterPrefix(Dump(lock, s)), "\nRQ: 14\nSG: 2" + errorLine) << error;
        // The next request fills the traces anew.
        FailedExchange(s, RQ_TRANSACT, {4, 5}, 1);
        EXPECT_NE(Dump(lock, s).find("\nRD: B:4;\nLFT: 1\n5\n "), std::string::npos) << error;
    }
    transport::SetSocketError(0);
}

TEST(StreamTraceDump, SecretRepliesNeverShowTheirUnreadBytes) {
    // Login challenge and key blob, password digests, resume token: their count only.
    const Bytes secret = {0xDE, 0xAD, 0xBE, 0xEF, 0x0B, 0xAD, 0xF0, 0x0D};
    const std::string asDecimal = "222,173,190,239,11,173,240,13";
    const uint8_t secretCodes[] = {RQ_LOGIN,           RQ_CHANGE_PWD,       RQ_PWD,
                                   RQ_RELOGIN,         RQ_RECOVER,          RQ_HANDSHAKE,
                                   RQ_VALIDATE_TRADER, RQ_CHANGE_TRADER_PWD};
    transport::SetSocketError(0);
    for (uint8_t code : secretCodes) {
        CRWLock lock;
        CSocketStream s;
        Bytes reply = {1};
        reply.insert(reply.end(), secret.begin(), secret.end());
        FailedExchange(s, code, reply, 1);
        const std::string out = AfterPrefix(Dump(lock, s));
        EXPECT_NE(out.find("\nRD: B:1;\nLFT: 8\n "), std::string::npos) << int(code) << out;
        EXPECT_EQ(out.find("222"), std::string::npos) << int(code) << out;
        EXPECT_EQ(out.find("deadbeef"), std::string::npos) << int(code) << out;
        EXPECT_EQ(out.find(std::string(secret.begin(), secret.end())), std::string::npos) << int(code);
    }
    // Any other reply shows them, so the check above would see a leak.
    CRWLock lock;
    CSocketStream s;
    Bytes reply = {1};
    reply.insert(reply.end(), secret.begin(), secret.end());
    FailedExchange(s, RQ_MAIN, reply, 1);
    EXPECT_NE(Dump(lock, s).find("\nLFT: 8\n" + asDecimal + "\n "), std::string::npos);
}

TEST(StreamTraceDump, WaitsForTheRequestOfAnotherThread) {
    CRWLock lock;
    CSocketStream s;
    FailedExchange(s, RQ_MAIN, {9, 8}, 1);
    std::ostringstream log;
    std::string dispatcherPrefix;
    ASSERT_TRUE(lock.Lock(false));  // this thread's request is running
    std::thread dispatcher([&] {
        dispatcherPrefix = PrefixPattern();
        DumpStreamTrace(lock, s, log);
    });
    ASSERT_TRUE(WaitFor([&] { return lock.GetState().waitingWriters == 1; }));
    EXPECT_EQ(log.str(), "");
    // The request's own thread may dump under its hold.
    std::ostringstream own;
    DumpStreamTrace(lock, s, own);
    EXPECT_EQ(AfterPrefix(own.str()), "\nRQ: 5\nSG: 2\nWR: B:7;L:300;Z8:abc;\nRD: B:9;\nLFT: 1\n8\n ");
    FailedExchange(s, RQ_MAIN, {7, 6}, 1);
    lock.Unlock(false);
    dispatcher.join();
    EXPECT_TRUE(
        std::regex_match(log.str(), std::regex(dispatcherPrefix + "\nRQ: 5\nSG: 2\nWR: .*\nRD: B:7;\nLFT: 1\n6\n ")))
        << log.str();
}

TEST(StreamTraceDump, NoDumpUnderASharedHold) {
    CRWLock lock;
    CSocketStream s;
    FailedExchange(s, RQ_MAIN, {9, 8}, 1);
    {
        CReadGuard reading(lock);
        EXPECT_EQ(Dump(lock, s), "");
    }
    EXPECT_EQ(s.TraceFlags(), 3u);  // kept for a dump that can take the lock
    EXPECT_NE(Dump(lock, s).find("\nLFT: 1\n8\n "), std::string::npos);
}

}  // namespace
}  // namespace qxa
