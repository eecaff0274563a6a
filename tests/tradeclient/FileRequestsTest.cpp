// The file requests against the test server: their bytes written out by hand,
// the server's answers, the uploader's progress and the refresh override.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Harness.h"
#include "crypto/CryptoContext.h"
#include "risk/ClientSecurityRisk.h"
#include "risk/RiskPackets.h"
#include "risk/SummaryFixtures.h"
#include "support/FakeCiphers.h"
#include "testserver/MarketFile.h"
#include "tradeclient/poll/StaticDataLoad.h"
#include "tradeclient/files/FileRequests.h"
#include "tradeclient/files/FileTransferWrappers.h"
#include "tradeclient/poll/MainRequest.h"
#include "tradeclient/files/Uploader.h"

using namespace tstest;

namespace {

using Bytes = std::vector<uint8_t>;

struct Session {
    Server s;
    Harness h;
    explicit Session(bool loaded = true) {
        if (h.Login(s.Port()) != 0) throw std::runtime_error("login failed");
        if (MainRequest(*h.client) < 0) throw std::runtime_error("no snapshot");
        if (loaded) h.client->SetStaticDataLoaded();
    }
    testserver::FileService& Files() { return s.server.Files(); }
    Bytes Last(uint8_t code) {
        const auto seen = Files().Requests(code);
        return seen.empty() ? Bytes{} : seen.back();
    }
    bool PollAll() {
        for (int i = 0; i < 100 && Files().HasEventsDue(); ++i)
            // -1 asks for the next poll at once; a failure ends the session.
            if (MainRequest(*h.client) < 0 && !h.client->IsSessionEstablished()) return false;
        return !Files().HasEventsDue();
    }
};

Bytes Range(size_t n) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 31 + 1);
    return b;
}

}  // namespace

TEST(FileRequests, SendFileWritesTheFirstChunkThenStateZeroChunks) {
    Session t;
    CUploadRecord record;
    record.header = {0xAA, 0xBB};
    record.sent = -2;
    record.fileName = "f.bin";
    record.data = {1, 2, 3};
    EXPECT_EQ(SendFile(*t.h.client, record), 0u);
    // State 3, the header size, the header, the name, the remaining size, the bytes.
    EXPECT_EQ(t.Last(RQ_SEND_FILE), (Bytes{0x03, 0x20, 0xAA, 0xBB, 'f', '.', 'b', 'i', 'n', 0x00, 0x30, 1, 2, 3}));
    EXPECT_EQ(record.state, 0u);
    EXPECT_EQ(record.sent, 3);

    // A file of 0 bytes: remaining 0, no chunk bytes.
    CUploadRecord empty;
    empty.fileName = "e";
    EXPECT_EQ(SendFile(*t.h.client, empty), 0u);
    EXPECT_EQ(t.Last(RQ_SEND_FILE), (Bytes{0x03, 0x00, 'e', 0x00, 0x00}));

    // Larger than a packet: as many calls as packets, each after the first with state 0.
    CUploadRecord big;
    big.fileName = "big.bin";
    big.data = Range(150000);
    int calls = 0;
    uint8_t status = 1;
    while (status == 1 && calls < 10) {
        status = SendFile(*t.h.client, big);
        ++calls;
    }
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(calls, 3);
    const auto seen = t.Files().Requests(RQ_SEND_FILE);
    ASSERT_GE(seen.size(), 3u);
    // The first: state 3, no header, the name, 150000 bytes remaining, then as many as fit.
    const Bytes& first = seen[seen.size() - 3];
    const Bytes firstFields = {0x03, 0x00, 'b', 'i', 'g', '.', 'b', 'i', 'n', 0x00, 0x02, 0x9F, 0x24};
    ASSERT_GT(first.size(), firstFields.size());
    EXPECT_EQ(Bytes(first.begin(), first.begin() + 13), firstFields);
    const size_t carried = first.size() - firstFields.size();
    EXPECT_EQ(Bytes(first.begin() + 13, first.end()), Bytes(big.data.begin(), big.data.begin() + long(carried)));
    // The next: state 0, the bytes remaining, and the file's bytes from where the first stopped.
    const Bytes& second = seen[seen.size() - 2];
    ASSERT_GT(second.size(), 4u);
    // The remaining count below 2^20: its low four bits in the first byte's high
    // half, two more bytes, the low half 2.
    const auto remaining = static_cast<uint32_t>(big.data.size() - carried);
    EXPECT_EQ(Bytes(second.begin(), second.begin() + 4),
              (Bytes{0x00, static_cast<uint8_t>(((remaining & 0xF) << 4) | 2), static_cast<uint8_t>(remaining >> 4),
                     static_cast<uint8_t>(remaining >> 12)}));
    const Bytes secondTail(second.begin() + 4, second.end());
    EXPECT_EQ(secondTail,
              Bytes(big.data.begin() + long(carried), big.data.begin() + long(carried + secondTail.size())));
    EXPECT_EQ(seen.back()[0], 0x00);
    const auto files = t.Files().ReceivedFiles();
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[2].name, "big.bin");
    EXPECT_EQ(files[2].data, big.data);
    EXPECT_TRUE(files[2].whole);
}

// A chunk whose send failed was not taken: the record stays where it was, so
// that the same chunk goes again, the first one with its header and name.
TEST(FileRequests, AFailedSendLeavesTheRecordWhereItWas) {
    Session t;
    CUploadRecord record;
    record.header = {0xAA, 0xBB};
    record.sent = -2;
    record.fileName = "big.bin";
    record.data = Range(150000);
    t.s.server.Misbehave(testserver::Misbehaviour::Bye, 1, 0, RQ_SEND_FILE);
    EXPECT_EQ(ThrownBy([&] { SendFile(*t.h.client, record); }), "BYE");
    EXPECT_EQ(record.state, CUploadRecord::kFirstChunk);
    EXPECT_EQ(record.sent, -2);

    Session u;
    record.state = CUploadRecord::kFirstChunk;
    EXPECT_EQ(SendFile(*u.h.client, record), 1u);
    const int32_t carried = record.sent;
    ASSERT_GT(carried, 0);
    u.s.server.Misbehave(testserver::Misbehaviour::Bye, 1, 0, RQ_SEND_FILE);
    EXPECT_EQ(ThrownBy([&] { SendFile(*u.h.client, record); }), "BYE");
    EXPECT_EQ(record.state, 0u);
    EXPECT_EQ(record.sent, carried);
}

TEST(FileRequests, SendFileSendsNothingBeforeTheReferenceData) {
    Session t(false);
    CUploadRecord record;
    record.fileName = "f";
    EXPECT_EQ(SendFile(*t.h.client, record), 3u);
    EXPECT_TRUE(t.Files().Requests(RQ_SEND_FILE).empty());
    EXPECT_EQ(record.state, CUploadRecord::kFirstChunk);
}

TEST(FileRequests, AStatusPastSixFailsTheUploadNotAsSent) {
    Session t;
    t.Files().SetSendFileStatus(7);
    CUploadRecord record;
    record.fileName = "f";
    record.data = {1};
    EXPECT_THROW(SendFile(*t.h.client, record), std::runtime_error);
    EXPECT_NE(t.h.LogText().find("RQ_SEND_FILE return incorrect buffer 2"), std::string::npos);
    // Through the wrapper the failure ends the session and answers 3, a failed upload.
    CUploadRecord again;
    again.fileName = "g";
    EXPECT_EQ(UploadFile(*t.h.client, again), 3u);
    EXPECT_FALSE(t.h.client->IsSessionEstablished());
}

TEST(FileRequests, SendFileRequestSendsAMemoryBlock) {
    Session t;
    EXPECT_EQ(SendFileRequest(*t.h.client, CSendBuffer{5, {9, 8, 7}}), 0u);
    EXPECT_EQ(t.Last(RQ_SEND_FILE), (Bytes{0x05, 0x30, 9, 8, 7}));
    // From kind 11 on, no remaining size.
    EXPECT_EQ(SendFileRequest(*t.h.client, CSendBuffer{12, {4, 5}}), 0u);
    EXPECT_EQ(t.Last(RQ_SEND_FILE), (Bytes{0x0C, 4, 5}));
    // A refusal is answered at once; the wrapper passes it on.
    t.Files().SetSendFileStatus(4);
    EXPECT_EQ(SendFileBuffer(*t.h.client, CSendBuffer{5, Range(200000)}), 4u);
    EXPECT_TRUE(t.h.client->IsSessionEstablished());
}

TEST(FileRequests, GetFileAsksAndTheFileComesInThePolls) {
    Session t;
    testserver::OfferedFile f;
    f.kind = 1;
    f.id = 7;
    f.name = "client.upd";
    f.time = 1234;
    f.data = Range(100);
    f.description = "the client";
    t.Files().Offer(f);
    CFileInfo request;
    request.kind = 1;
    request.fileId = 7;
    std::copy_n("client.upd", 11, request.fileName.begin());
    const auto entry = GetFile(*t.h.client, request);
    ASSERT_TRUE(entry);
    EXPECT_EQ(t.Last(RQ_GET_FILE), (Bytes{0x01, 0x70, 'c', 'l', 'i', 'e', 'n', 't', '.', 'u', 'p', 'd', 0x00}));
    EXPECT_EQ(entry->fileId, 7u);
    EXPECT_EQ(entry->value1, 100u);
    EXPECT_EQ(entry->value2, 1234u);
    EXPECT_EQ(std::string(entry->fileName.data()), "client.upd");
    EXPECT_EQ(std::string(entry->description.data()), "the client");
    EXPECT_TRUE(t.Files().HasEventsDue());
    EXPECT_TRUE(t.PollAll());
    // Before the reference data the wrapper sends nothing.
    Session early(false);
    EXPECT_FALSE(GetFile(*early.h.client, request));
    EXPECT_TRUE(early.Files().Requests(RQ_GET_FILE).empty());
}

TEST(FileRequests, UploadSetsTheRefreshOverrideUntilItsLastChunk) {
    Session t;
    testserver::UploadSeen answer;
    answer.name = "srv";
    answer.valueA = 9;
    answer.valueB = -3;
    t.Files().SetUploadAnswer(1, answer, Range(5000), 1000);
    CUploadDescriptor d;
    d.position = 5;
    d.name = "up";
    d.valueA = 1;
    d.valueB = 2;
    EXPECT_EQ(Upload(*t.h.client, d), 1u);
    EXPECT_EQ(t.Last(RQ_UPLOAD), (Bytes{0x50, 'u', 'p', 0x00, 0x10, 0x20}));
    EXPECT_EQ(d.position, 0);
    EXPECT_EQ(d.name, "srv");
    EXPECT_EQ(d.valueA, 9);
    EXPECT_EQ(d.valueC, -3);
    EXPECT_TRUE(t.h.client->RefreshOverridden());
    EXPECT_TRUE(t.PollAll()) << t.h.LogText();
    EXPECT_FALSE(t.h.client->RefreshOverridden());

    // Position 0 sends the position alone; status 0 sets the override too.
    t.Files().SetUploadAnswer(0, {}, Range(3000), 1000);
    CUploadDescriptor plain;
    EXPECT_EQ(Upload(*t.h.client, plain), 0u);
    EXPECT_EQ(t.Last(RQ_UPLOAD), (Bytes{0x00}));
    EXPECT_TRUE(t.h.client->RefreshOverridden());
    // Cancelled before its chunks went: the closing chunk still clears the override.
    EXPECT_EQ(CancelUpload(*t.h.client), 0u);
    EXPECT_EQ(t.Files().Cancels(), 1u);
    EXPECT_TRUE(t.Last(RQ_CANCEL_UPLOAD).empty());
    EXPECT_TRUE(t.PollAll());
    EXPECT_FALSE(t.h.client->RefreshOverridden());
}

// A connection lost mid-upload: the next session polls early only if an upload of its own asks.
TEST(FileRequests, TheRefreshOverrideEndsWithItsSession) {
    Session t;
    t.Files().SetUploadAnswer(0, {}, Range(3000), 1000);
    CUploadDescriptor d;
    EXPECT_EQ(Upload(*t.h.client, d), 0u);
    ASSERT_TRUE(t.h.client->RefreshOverridden());
    t.h.client->Close(0, "test");
    EXPECT_FALSE(t.h.client->RefreshOverridden());
}

TEST(FileRequests, AShortUploadAnswerFails) {
    Session t;
    t.s.server.SetHandler(RQ_UPLOAD, [](testserver::Connection&, CSocketStream&, CSocketStream& out,
                                        testserver::ReplyOptions&) { out.WriteByte(1); });
    CUploadDescriptor d;
    EXPECT_EQ(Upload(*t.h.client, d), 0u);
    EXPECT_NE(t.h.LogText().find("RQ_UPLOAD incorrect server response 2"), std::string::npos);
    EXPECT_FALSE(t.h.client->IsSessionEstablished());
    EXPECT_FALSE(t.h.client->RefreshOverridden());
}

// A reply without a body: each request fails with its own text.
TEST(FileRequests, AnEmptyReplyFailsWithTheRequestsText) {
    struct Case {
        uint8_t code;
        const char* text;
    };
    const Case cases[] = {{RQ_SEND_FILE, "RQ_SEND_FILE return incorrect buffer"},
                          {RQ_GET_FILE, "RQ_GET_FILE incorrect buffer"},
                          {RQ_UPLOAD, "RQ_UPLOAD incorrect server response"},
                          {RQ_PACKET, "RQ_PACKET send failed"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Session t;
        t.s.server.SetHandler(
            c.code, [](testserver::Connection&, CSocketStream&, CSocketStream&, testserver::ReplyOptions&) {});
        std::string thrown;
        try {
            if (c.code == RQ_SEND_FILE) {
                CUploadRecord record;
                record.fileName = "f";
                SendFile(*t.h.client, record);
            } else if (c.code == RQ_GET_FILE) {
                GetFileRequest(*t.h.client, CFileInfo{});
            } else if (c.code == RQ_UPLOAD) {
                CUploadDescriptor d;
                UploadRequest(*t.h.client, d);
            } else {
                CSecPacketItem item(1, 1);
                item.clientIds = {10};
                PacketRequest(*t.h.client, item);
            }
        } catch (const std::runtime_error& e) {
            thrown = e.what();
        }
        EXPECT_EQ(thrown, c.text);
        EXPECT_NE(t.h.LogText().find(c.text), std::string::npos);
        EXPECT_FALSE(t.h.client->RefreshOverridden());
    }
}

TEST(FileRequests, PacketRequestAsksUntilEveryClientIsAnswered) {
    Session t;
    t.Files().SetPacketFigures(10, 5, 700, 9);
    t.Files().SetPacketFigures(20, -1, 800, 11);
    t.Files().SetPacketClientsPerReply(1);
    CSecPacketItem item(7, 0x0102);
    item.clientIds = {10, 20};
    const auto result = PacketRequest(*t.h.client, item);
    ASSERT_TRUE(result);
    const auto seen = t.Files().Requests(RQ_PACKET);
    ASSERT_EQ(seen.size(), 2u);
    // The kind, the security, then the ids not yet answered.
    EXPECT_EQ(seen[0], (Bytes{0x07, 0x01, 0x02, 0xA0, 0x41, 0x01}));
    EXPECT_EQ(seen[1], (Bytes{0x07, 0x01, 0x02, 0x41, 0x01}));
    ASSERT_EQ(result->results.size(), 2u);
    EXPECT_EQ(result->results[0].clientId, 10u);
    EXPECT_EQ(result->results[0].quantity, 5);
    EXPECT_EQ(result->results[0].money, 700);
    EXPECT_EQ(result->results[0].spare, 9);
    EXPECT_EQ(result->results[1].quantity, -1);
    // Bit 2 without bit 1 gives the money.
    CSecPacketItem spareOnly(4, 1);
    spareOnly.clientIds = {20};
    const auto money = PacketRequest(*t.h.client, spareOnly);
    ASSERT_EQ(money->results.size(), 1u);
    EXPECT_EQ(money->results[0].money, 800);
    EXPECT_EQ(money->results[0].spare, 0);
}

TEST(Uploader, SendsAFileStepByStepWithItsProgress) {
    Session t;
    CUploader uploader(t.h.record);
    const Bytes data = Range(150000);
    const Bytes header = {1, 2, 3, 4};
    ASSERT_TRUE(uploader.Start(3, static_cast<uint32_t>(data.size()), data.data(), 4, header.data(), "report.bin",
                               "Report", ""));
    EXPECT_FALSE(uploader.Start(3, 0, nullptr, 0, nullptr, "other", "", ""));
    EXPECT_EQ(uploader.TotalBytes(), 150004u);
    EXPECT_EQ(uploader.ProgressPercent(), 0u);
    uint32_t last = 0;
    int steps = 0;
    while (uploader.HasJob() && steps < 10) {
        EXPECT_EQ(uploader.Step(), 1u);
        ++steps;
        if (uploader.HasJob()) {
            EXPECT_GT(uploader.ProgressPercent(), last);
            last = uploader.ProgressPercent();
            EXPECT_LT(last, 100u);
        }
    }
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(uploader.LastStatus(), 0u);
    EXPECT_EQ(uploader.ProgressPercent(), 0u);  // no job
    const auto files = t.Files().ReceivedFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].name, "report.bin");
    EXPECT_EQ(files[0].header, header);
    EXPECT_EQ(files[0].data, data);
    EXPECT_TRUE(files[0].whole);
}

TEST(Uploader, ACancelledOrFailedUploadEndsItsJob) {
    Session t;
    CUploader uploader(t.h.record);
    const Bytes data = Range(150000);
    ASSERT_TRUE(uploader.Start(3, static_cast<uint32_t>(data.size()), data.data(), 0, nullptr, "a", "", ""));
    uploader.Step();
    EXPECT_TRUE(uploader.HasJob());
    uploader.Cancel();
    EXPECT_FALSE(uploader.HasJob());
    EXPECT_FALSE(t.Files().ReceivedFiles().at(0).whole);
    // A refusal of the server ends the job; another can start.
    t.Files().SetSendFileStatus(2);
    ASSERT_TRUE(uploader.Start(3, 10, data.data(), 0, nullptr, "b", "", ""));
    uploader.Step();
    EXPECT_FALSE(uploader.HasJob());
    EXPECT_EQ(uploader.LastStatus(), 2u);
    EXPECT_TRUE(uploader.Start(3, 10, data.data(), 0, nullptr, "c", "", ""));
    // A server that asks for more once every byte went: the job stands at 100.
    t.Files().SetSendFileStatus(1);
    CUploader more(t.h.record);
    ASSERT_TRUE(more.Start(3, 10, data.data(), 2, data.data(), "d", "", ""));
    EXPECT_EQ(more.ProgressPercent(), 0u);
    EXPECT_EQ(more.Step(), 1u);
    EXPECT_TRUE(more.HasJob());
    EXPECT_EQ(more.ProgressPercent(), 100u);
}

namespace {

constexpr const char* kOneSecurity = R"(<test-market>
  <markets><market id="1" code="STOCK" name="Equities" key-column="30" currency="1" pipe="1"/></markets>
  <board-types><board-type id="1" code="MAIN" name="Main"/></board-types>
  <boards><board id="1" market="1" code="TQBR" name="Shares" kinds="0x0001" type="1"/></boards>
  <security-types><security-type id="0" code="SHARE" name="Shares" char="S"/></security-types>
  <candle-kinds><candle-kind id="1" name="1 min" period="60"/></candle-kinds>
  <columns><column id="30" format="31" caption="*Code" short-name="SECCODE"/></columns>
  <securities><security id="1" code="ALFA" name="Alfa" type="0" decimals="2" boards="1"/></securities>
</test-market>)";

}  // namespace

// Without a security it knows, or without a client that can trade it, the
// cache has nothing to fill; no request goes to the server either way.
TEST(FileRequests, SendPacketsFillsNothingWithoutATradeableClient) {
    Server s;
    Harness h;
    testserver::MarketModel model;
    std::string error;
    ASSERT_TRUE(testserver::ParseMarket(kOneSecurity, model, error)) << error;
    s.server.SetMarket(model);
    ASSERT_EQ(h.Login(s.Port()), 0);
    CSecPacketItem item(3, 1);
    item.clientIds = {77, 78};
    // Before the reference data the wrapper's gate is closed.
    EXPECT_FALSE(SendCachedPackets(*h.client, item));
    ASSERT_EQ(LoadStaticData(*h.client), 1);
    EXPECT_FALSE(SendCachedPackets(*h.client, item));
    CSecPacketItem unknown(3, 999);
    unknown.clientIds = {77};
    EXPECT_FALSE(SendPackets(*h.client, unknown));
    EXPECT_TRUE(s.server.Files().Packets().empty());
    EXPECT_TRUE(h.client->IsSessionEstablished());
}

TEST(FileRequests, SignBufferNeedsTheSessionsOwnKey) {
    Session t;
    std::vector<uint8_t> signature{1};
    const uint8_t data[] = {1, 2, 3};
    // The built-in cipher has no own key: nothing is signed, the session goes on.
    EXPECT_EQ(SignBuffer(*t.h.client, data, sizeof data, signature), 0u);
    EXPECT_EQ(signature, (std::vector<uint8_t>{1}));
    EXPECT_TRUE(t.h.client->IsSessionEstablished());
    Session early(false);
    EXPECT_EQ(SignBuffer(*early.h.client, data, sizeof data, signature), 0u);
}

TEST(FileRequests, SignBufferSignsWithTheSessionsOwnKey) {
    Session t;
    CCryptoContext context;
    auto* key = new fakecrypto::FakeOwnKey;
    context.own.reset(key);
    {
        CWriteGuard guard(t.h.client->GetLock());
        t.h.client->Stream().AttachContext(&context);
    }
    std::vector<uint8_t> signature;
    const uint8_t data[] = {1, 2, 3};
    EXPECT_EQ(SignBuffer(*t.h.client, data, sizeof data, signature), 1u);
    EXPECT_EQ(signature, (Bytes{3, 2, 1}));
    // A refused signature leaves the caller's buffer as it was.
    key->fail = true;
    signature = {9};
    EXPECT_EQ(SignBuffer(*t.h.client, data, sizeof data, signature), 0u);
    EXPECT_EQ(signature, (Bytes{9}));
    EXPECT_TRUE(t.h.client->IsSessionEstablished());
    CWriteGuard guard(t.h.client->GetLock());
    t.h.client->Stream().AttachContext(nullptr);
}

// The cache's figures without a request: the clients of a union, of the
// market with packets of its own and all others are each filled their way and
// collected in that order; a single group gets the whole item, the clients
// that cannot trade the security too.
TEST(FileRequests, SendPacketsFillsEachGroupOfClientsItsWay) {
    using namespace summarytest;
    constexpr uint32_t kBarred = 6;
    Harness h;
    CTSCache& cache = h.client->GetCache();
    cache.Write([](CacheStores& s) {
        FillSummaries(s);
        CClient barred = Named(kBarred, 1);
        barred.m_tradingFlag = 0;
        PutClient(s, barred);
    });
    FillTemplates(h.client->Templates());
    const CRiskTemplateStore& templates = h.client->Templates();

    CSecPacketItem mixed(kRiskBalance, kShare);
    mixed.clientIds = {kSpot, kBarred, kMember3};
    const auto collected = SendPackets(*h.client, mixed);
    ASSERT_TRUE(collected);
    EXPECT_EQ(collected->kind, kRiskBalance);
    EXPECT_EQ(collected->secId, kShare);
    CSecPacketItem unionPart(kRiskBalance, kShare), allPart(kRiskBalance, kShare);
    unionPart.clientIds = {kMember3};
    allPart.clientIds = {kSpot};
    const CSecPacketItem byUnion = BuildUnionRiskPacket(cache, templates, unionPart);
    const CSecPacketItem byAll = BuildPortfolioRiskPacket(cache, templates, allPart);
    std::vector<uint32_t> ids = byUnion.clientIds;
    ids.insert(ids.end(), byAll.clientIds.begin(), byAll.clientIds.end());
    EXPECT_EQ(collected->clientIds, ids);
    ASSERT_EQ(collected->results.size(), byUnion.results.size() + byAll.results.size());
    ASSERT_FALSE(byAll.results.empty());
    EXPECT_EQ(collected->results.back().clientId, kSpot);
    EXPECT_EQ(collected->results.back().quantity, byAll.results.back().quantity);

    // One group: its calculation gets the whole item, the barred client too.
    CSecPacketItem single(kRiskBalance, kShare);
    single.clientIds = {kSpot, kBarred};
    const auto whole = SendPackets(*h.client, single);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->clientIds, BuildPortfolioRiskPacket(cache, templates, single).clientIds);
    EXPECT_EQ(whole->clientIds, (std::vector<uint32_t>{kSpot, kBarred}));
    // Only a barred client: nothing to fill.
    CSecPacketItem none(kRiskBalance, kShare);
    none.clientIds = {kBarred};
    EXPECT_FALSE(SendPackets(*h.client, none));
}

// Once the session's abort event is set, no wrapper sends its request.
TEST(FileRequests, TheWrappersSendNothingOnceTheSessionAborts) {
    Session t;
    t.h.record.abortEvent.Set();
    CUploadRecord record;
    record.fileName = "f";
    record.data = {1};
    EXPECT_EQ(UploadFile(*t.h.client, record), 3u);
    EXPECT_EQ(record.state, CUploadRecord::kFirstChunk);
    EXPECT_EQ(SendFileBuffer(*t.h.client, CSendBuffer{5, {1}}), 0u);
    CFileInfo request;
    request.kind = 1;
    EXPECT_FALSE(GetFile(*t.h.client, request));
    CUploadDescriptor d;
    EXPECT_EQ(Upload(*t.h.client, d), 0u);
    EXPECT_EQ(CancelUpload(*t.h.client), 0u);
    for (const uint8_t code : {RQ_SEND_FILE, RQ_GET_FILE, RQ_UPLOAD, RQ_CANCEL_UPLOAD}) {
        SCOPED_TRACE(unsigned{code});
        EXPECT_TRUE(t.Files().Requests(code).empty());
    }
    EXPECT_EQ(t.Files().Cancels(), 0u);
    EXPECT_FALSE(t.h.client->RefreshOverridden());
    t.h.record.abortEvent.Reset();
}
