// RQ_INQUIRE_UT: the requests of a template sent in pieces, the pieces put
// together into the store, and the deliveries that are given up.
#include <gtest/gtest.h>
#include <zlib.h>

#include <mutex>
#include <string>
#include <vector>

#include "Harness.h"
#include "cache/ops/ClientOps.h"
#include "cache/stores/CacheStores.h"
#include "risk/RiskTemplateStore.h"
#include "tradeclient/requests/TemplatePieces.h"
#include "tradeclient/requests/TemplateRequests.h"

using namespace tstest;

namespace {

using Bytes = std::vector<uint8_t>;

// A template text of exactly `size` bytes: padded with a comment.
std::string TemplateText(const std::string& name, int longPercent, size_t size) {
    std::string head = "<template name=\"" + name + "\" long=\"" + std::to_string(longPercent) + "\"/>";
    const std::string open = "<!--", close = "-->";
    head += open + std::string(size - head.size() - open.size() - close.size(), 'x') + close;
    return head;
}

// zlib's stored form: the compressed length is the text's plus 11.
Bytes Stored(const std::string& text) {
    uLongf size = compressBound(text.size());
    Bytes out(size);
    EXPECT_EQ(compress2(out.data(), &size, reinterpret_cast<const Bytef*>(text.data()), text.size(), 0), Z_OK);
    out.resize(size);
    return out;
}

Bytes Deflated(const std::string& text) {
    uLongf size = compressBound(text.size());
    Bytes out(size);
    EXPECT_EQ(compress2(out.data(), &size, reinterpret_cast<const Bytef*>(text.data()), text.size(), 9), Z_OK);
    out.resize(size);
    return out;
}

// The server's side: each request's bytes, answered by a scripted reply.
struct TemplateServer {
    Server s;
    std::mutex m;
    std::vector<Bytes> requests;
    std::function<void(uint8_t id, int32_t offset, CSocketStream& out)> answer;

    TemplateServer() {
        s.server.SetHandler(RQ_INQUIRE_UT, [this](testserver::Connection&, CSocketStream& in, CSocketStream& out,
                                                  testserver::ReplyOptions&) {
            const uint8_t* body = nullptr;
            const uint32_t size = in.GetDataEnd() - in.GetCursor();
            in.GetBytes(body, size);
            CSocketStream copy;
            Bytes bytes(body, body + size);
            uint8_t id = bytes.empty() ? 0 : bytes[0];
            // The offset after the id, read back with the codec.
            int32_t offset = -1;
            in.SetCursor(in.GetCursor() - size + 1);
            in.ReadPacked32(offset);
            {
                std::lock_guard<std::mutex> g(m);
                requests.push_back(bytes);
            }
            answer(id, offset, out);
        });
    }
    std::vector<Bytes> Requests() {
        std::lock_guard<std::mutex> g(m);
        return requests;
    }
};

// One piece's reply: kind, text length, compressed length, piece length, bytes.
void WritePiece(CSocketStream& out, uint8_t kind, int32_t text, int32_t compressed, const Bytes& doc, size_t from,
                size_t length) {
    out.WriteByte(kind);
    out.WritePacked32(text);
    out.WritePacked32(compressed);
    out.WritePacked32(static_cast<int32_t>(length));
    out.WriteBytes(static_cast<uint32_t>(length), doc.data() + from, false);
}

void UseTemplate(CTSClient& client, uint8_t category, uint8_t templateId) {
    client.GetCache().Write([&](CacheStores& s) {
        PutClientCategory(s, category, templateId);
        s.categories.clients[category].count = 1;
    });
}

}  // namespace

// The bytes are written out by hand: the id and the packed offset of each
// request (0, 400, 800), and the header of each reply piece.
TEST(TemplateRequest, AsksEachPieceFromTheOffsetReceivedAndStoresTheTemplate) {
    const std::string text = TemplateText("Three pieces", 15, 989);
    const Bytes doc = Stored(text);
    ASSERT_EQ(doc.size(), 1000u);
    TemplateServer ts;
    ts.answer = [&](uint8_t, int32_t offset, CSocketStream& out) {
        const size_t length = offset == 800 ? 200 : 400;
        // kind 7, text 989 (D1 3D), compressed 1000 (81 3E), piece 400 (01 19) or 200 (81 0C)
        const Bytes header = offset == 800 ? Bytes{0x07, 0xD1, 0x3D, 0x81, 0x3E, 0x81, 0x0C}
                                           : Bytes{0x07, 0xD1, 0x3D, 0x81, 0x3E, 0x01, 0x19};
        out.WriteBytes(static_cast<uint32_t>(header.size()), header.data(), false);
        out.WriteBytes(static_cast<uint32_t>(length), doc.data() + offset, false);
    };
    Harness h;
    ASSERT_EQ(h.Login(ts.s.Port()), 0);
    UseTemplate(*h.client, 3, 9);
    std::vector<uint8_t> list;
    InquireUTRequest(*h.client, list);
    EXPECT_EQ(list, (std::vector<uint8_t>{9}));
    EXPECT_EQ(ts.Requests(), (std::vector<Bytes>{{0x09, 0x00}, {0x09, 0x01, 0x19}, {0x09, 0x01, 0x32}}));
    const CTemplateStatus status = h.client->Templates().GetStatus(9);
    EXPECT_EQ(status.state, TemplateState::kFresh);
    EXPECT_EQ(status.name, "Three pieces");
    // Fresh and in use: the next inquiry sends nothing.
    list.clear();
    InquireUTRequest(*h.client, list);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(ts.Requests().size(), 3u);
}

// A delivery that cannot be read is given up: the template reads as damaged,
// with its cause logged, never as an empty template whose defaults would serve.
TEST(TemplateRequest, GivesUpADeliveryThatCannotBeRead) {
    const std::string text = TemplateText("Damaged", 20, 600);
    const Bytes doc = Deflated(text);
    const auto c = static_cast<int32_t>(doc.size());
    const auto t = static_cast<int32_t>(text.size());
    struct Case {
        const char* name;
        std::function<void(int32_t offset, CSocketStream& out)> answer;
        const char* cause;
    };
    Bytes damaged = doc;
    damaged[damaged.size() / 2] ^= 0x55;
    damaged[damaged.size() - 1] ^= 0x55;
    const Case cases[] = {
        {"piece past the compressed length",
         [&](int32_t, CSocketStream& out) {
             // Announces the document's length but sends a piece longer than it.
             Bytes longer = doc;
             longer.resize(doc.size() + 64, 0xEE);
             WritePiece(out, 1, t, c, longer, 0, longer.size());
         },
         "piece of"},
        {"kind changes",
         [&](int32_t offset, CSocketStream& out) {
             const size_t half = doc.size() / 2;
             if (offset == 0)
                 WritePiece(out, 1, t, c, doc, 0, half);
             else
                 WritePiece(out, 2, t, c, doc, half, doc.size() - half);
         },
         "kind changed"},
        {"text length zero", [&](int32_t, CSocketStream& out) { WritePiece(out, 1, 0, c, doc, 0, doc.size()); },
         "out of bounds"},
        {"negative compressed length",
         [&](int32_t, CSocketStream& out) { WritePiece(out, 1, t, -5, doc, 0, doc.size()); }, "out of bounds"},
        {"lengths past the bound",
         [&](int32_t, CSocketStream& out) { WritePiece(out, 1, kMaxTemplateBytes + 1, c, doc, 0, doc.size()); },
         "out of bounds"},
        {"text length differs from the document",
         [&](int32_t, CSocketStream& out) { WritePiece(out, 1, t - 1, c, doc, 0, doc.size()); }, "damaged"},
        {"compressed data damaged",
         [&](int32_t, CSocketStream& out) { WritePiece(out, 1, t, c, damaged, 0, damaged.size()); }, "damaged"},
        {"not a template document",
         [&](int32_t, CSocketStream& out) {
             const std::string other = "<other/>";
             const Bytes d = Deflated(other);
             WritePiece(out, 1, static_cast<int32_t>(other.size()), static_cast<int32_t>(d.size()), d, 0, d.size());
         },
         ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TemplateServer ts;
        ts.answer = [&](uint8_t, int32_t offset, CSocketStream& out) { k.answer(offset, out); };
        Harness h;
        ASSERT_EQ(h.Login(ts.s.Port()), 0);
        UseTemplate(*h.client, 1, 4);
        std::vector<uint8_t> list;
        InquireUTRequest(*h.client, list);
        const CTemplateStatus status = h.client->Templates().GetStatus(4);
        EXPECT_EQ(status.state, TemplateState::kDamaged);
        EXPECT_NE(status.cause.find(k.cause), std::string::npos) << status.cause;
        EXPECT_FALSE(h.client->Templates().Has(4));
        // The session goes on: a bad template is not a failed exchange.
        EXPECT_TRUE(h.client->IsSessionEstablished());
        // Damaged counts as missing: the next inquiry asks again.
        EXPECT_EQ(h.client->Templates().GetFlagByte(4), 1);
    }
}

// A template announced as changed is fetched again; one still stale when the
// inquiry ends (not in use) is left alone until the inquiry reaches it.
TEST(TemplateRequest, AnnouncedChangeFetchesAgain) {
    int longPercent = 10;
    TemplateServer ts;
    ts.answer = [&](uint8_t, int32_t, CSocketStream& out) {
        const std::string text = "<template name=\"Changing\" long=\"" + std::to_string(longPercent) + "\"/>";
        const Bytes d = Deflated(text);
        WritePiece(out, 1, static_cast<int32_t>(text.size()), static_cast<int32_t>(d.size()), d, 0, d.size());
    };
    Harness h;
    ASSERT_EQ(h.Login(ts.s.Port()), 0);
    UseTemplate(*h.client, 2, 5);
    std::vector<uint8_t> list;
    InquireUTRequest(*h.client, list);
    ASSERT_EQ(ts.Requests().size(), 1u);
    CRiskTemplate before;
    ASSERT_TRUE(h.client->Templates().Get(5, &before));
    longPercent = 40;
    list.clear();
    h.client->GetCache().Write([](CacheStores& s) { s.templateMarks.RemoveTemplate(5); });
    InquireUTRequest(*h.client, list);
    EXPECT_EQ(ts.Requests().size(), 2u);
    CRiskTemplate after;
    ASSERT_TRUE(h.client->Templates().Get(5, &after));
    EXPECT_EQ(h.client->Templates().GetStatus(5).state, TemplateState::kFresh);
    EXPECT_NE(before.m_coefficients.Value(0), after.m_coefficients.Value(0));
}

TEST(TemplateRequest, FailedExchangeIsLoggedAndThrown) {
    TemplateServer ts;
    // A reply that ends inside its header.
    ts.answer = [&](uint8_t, int32_t, CSocketStream& out) { out.WriteByte(1); };
    Harness h;
    ASSERT_EQ(h.Login(ts.s.Port()), 0);
    UseTemplate(*h.client, 2, 5);
    std::vector<uint8_t> list;
    EXPECT_EQ(ThrownBy([&] { InquireUTRequest(*h.client, list); }), "RQ_INQUIRE_URT failed");
    h.client->Close(0, nullptr);
    const std::string log = h.LogText();
    EXPECT_NE(log.find("InquireUTRequest : Read header failed."), std::string::npos) << log;
    EXPECT_NE(log.find("RQ_INQUIRE_URT failed"), std::string::npos) << log;
}

TEST(TemplateSelection, OnlyTemplatesInUseThatAreAskedOrNotFresh) {
    CCategoryTables tables;
    tables.clients[1] = {10, 2};  // in use, fresh
    tables.clients[2] = {11, 0};  // no users
    tables.clients[3] = {0, 4};   // no template
    tables.clients[0] = {12, 1};  // category 0
    tables.unions[5] = {13, 1};   // in use, stale
    tables.unions[6] = {10, 1};   // the same template again
    const auto flag = [](uint8_t id) -> uint8_t { return id == 13 ? 1 : 0; };
    EXPECT_EQ(SelectTemplates(tables, {}, flag), (std::vector<uint8_t>{13}));
    EXPECT_EQ(SelectTemplates(tables, {10, 11, 12}, flag), (std::vector<uint8_t>{10, 13}));
    EXPECT_TRUE(SelectTemplates(tables, {}, [](uint8_t) -> uint8_t { return 0; }).empty());
}

TEST(TemplatePieces, UncompressExactWantsTheAnnouncedLength) {
    const std::string text = "<template name=\"x\"/>";
    const Bytes d = Deflated(text);
    std::string out(text.size() + 5, '\0');
    uint32_t length = static_cast<uint32_t>(text.size());
    EXPECT_TRUE(UncompressExact(reinterpret_cast<uint8_t*>(out.data()), length, d.data(), d.size()));
    EXPECT_EQ(out.substr(0, length), text);
    length = static_cast<uint32_t>(text.size() + 5);
    EXPECT_FALSE(UncompressExact(reinterpret_cast<uint8_t*>(out.data()), length, d.data(), d.size()));
    length = static_cast<uint32_t>(text.size() - 1);
    EXPECT_FALSE(UncompressExact(reinterpret_cast<uint8_t*>(out.data()), length, d.data(), d.size()));
}
