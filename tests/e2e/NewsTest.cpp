// Server messages and news through the exported functions: events queued on the
// test server reach the callback as messages, news_header and news_body, and the
// news commands answer from what arrived.
#include <zlib.h>

#include "Session.h"
#include "testserver/EventEncoders.h"

using namespace e2e;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes BytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// The packed form of a body: the unpacked length (4 bytes, little-endian), then the zlib stream.
Bytes Packed(const std::string& text) {
    uLongf size = compressBound(text.size());
    Bytes out(4 + size);
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(text.size() >> (8 * i));
    compress(out.data() + 4, &size, reinterpret_cast<const Bytef*>(text.data()), text.size());
    out.resize(4 + size);
    return out;
}

const char* const kNotFound77 = "<result success=\"false\"><message>Header with id = 77 not found</message></result>";

}  // namespace

TEST_F(SessionTest, AServerMessageReachesTheCallbackWithItsFields) {
    ConnectReady();
    // 12:30:00 of the server's day; the text holds what would break a careless message.
    server.QueueMainReply(testserver::EncodeServerMessage({8, "Admin <ops>", 45000, "Close at 18:45 <b>&</b> ]]> ok"}));
    const int at = messages.WaitFor({"<messages>"});
    ASSERT_GE(at, 0) << Dump();
    const std::string m = messages.All()[at];
    EXPECT_NE(m.find("<message><date>"), std::string::npos) << m;
    EXPECT_NE(m.find("12:30:00</date><urgent>Y</urgent><from>Admin &lt;ops&gt;</from>"
                     "<text><![CDATA[Close at 18:45 <b>&</b> ]]]]><![CDATA[> ok]]></text></message></messages>"),
              std::string::npos)
        << m;
}

TEST_F(SessionTest, ANewsHeaderAndABodyInPartsReachTheCallback) {
    ConnectReady();
    const std::string text = "Board of directors recommends a dividend of 12.5 per share.";
    const Bytes body = BytesOf(text);
    // The header and the first parts in one reply, the last part in the next.
    server.QueueMainReply(Join({testserver::EncodeNewsHeader({77, 1709629507, "Interfax", "Dividends", 0}),
                                testserver::EncodeNewsBodyPart(77, Bytes(body.begin(), body.begin() + 20), 0),
                                testserver::EncodeNewsBodyPart(77, Bytes(body.begin() + 20, body.begin() + 40), 0)}));
    const int header = messages.WaitFor({"<news_header><id>77</id>"});
    ASSERT_GE(header, 0) << Dump();
    EXPECT_EQ(messages.All()[header],
              "<news_header><id>77</id><timestamp>05.03.2024 09:05:07</timestamp><source><![CDATA[Interfax]]>"
              "</source><title><![CDATA[Dividends]]></title></news_header>");
    server.QueueMainReply(
        testserver::EncodeNewsBodyPart(77, Bytes(body.begin() + 40, body.end()), testserver::kNewsLastPart));
    const int whole = messages.WaitFor({"<news_body><id>77</id>"}, header + 1);
    ASSERT_GE(whole, 0) << Dump();
    EXPECT_EQ(messages.All()[whole], "<news_body><id>77</id><text><![CDATA[" + text + "]]></text></news_body>");

    // A packed body in several parts comes out unpacked.
    const std::string packedText = "Packed news: " + std::string(300, 'z');
    server.QueueMainReply(Join({testserver::EncodeNewsHeader({78, 1709629507, "Reuters", "Packed", 0x80}),
                                testserver::EncodeNewsBody(78, Packed(packedText), 16)}));
    const int unpacked = messages.WaitFor({"<news_body><id>78</id>"}, whole + 1);
    ASSERT_GE(unpacked, 0) << Dump();
    EXPECT_EQ(messages.All()[unpacked],
              "<news_body><id>78</id><text><![CDATA[" + packedText + "]]></text></news_body>");
}

TEST_F(SessionTest, GetNewsBodyAnswersFromTheNewsStore) {
    ConnectReady();
    EXPECT_EQ(Send("<command id=\"get_news_body\" news_id=\"77\"/>"), kNotFound77);
    EXPECT_EQ(Send("<command id=\"get_news_body\" news_id=\"-1\"/>"),
              "<result success=\"false\"><message>Attribute &quot;news_id&quot; must be in interval from 0 to "
              "2147483647</message></result>");
    EXPECT_EQ(Send("<command id=\"get_old_news\" count=\"101\"/>"),
              "<result success=\"false\"><message>News count must be in interval from 1 to 100. Received value is "
              "101</message></result>");
    server.QueueMainReply(testserver::EncodeNewsHeader({77, 1709629507, "Interfax", "Dividends", 0}));
    ASSERT_GE(messages.WaitFor({"<news_header><id>77</id>"}), 0) << Dump();
    // The header is known now: the command passes the store and sends the request.
    EXPECT_EQ(Send("<command id=\"get_news_body\" news_id=\"77\"/>"), kSuccess);
    EXPECT_EQ(Send("<command id=\"get_news_body\" news_id=\"78\"/>"),
              "<result success=\"false\"><message>Header with id = 78 not found</message></result>");
}

// Every login starts with an empty store: a header of the last session is not known.
TEST_F(SessionTest, ANewLoginForgetsTheNewsOfTheLastSession) {
    ConnectReady();
    server.QueueMainReply(testserver::EncodeNewsHeader({77, 1709629507, "Interfax", "Dividends", 0}));
    const int header = messages.WaitFor({"<news_header><id>77</id>"});
    ASSERT_GE(header, 0) << Dump();
    EXPECT_NE(Send("<command id=\"get_news_body\" news_id=\"77\"/>"), kNotFound77);
    ASSERT_EQ(Send("<command id=\"disconnect\"/>"), kSuccess);
    ASSERT_EQ(Send(ConnectXml()), kSuccess);
    ASSERT_GE(messages.WaitFor({"<server_status", kConnectedTrue}, header + 1), 0) << Dump();
    EXPECT_EQ(Send("<command id=\"get_news_body\" news_id=\"77\"/>"), kNotFound77);
}

// A body the store does not have is asked for; the server sends it in parts with the next poll.
TEST_F(SessionTest, GetNewsBodyAsksTheServerAndTheBodyArrives) {
    const std::string text = "Quarterly results: revenue up 7% <year on year> & ]]> margins steady.";
    const testserver::NewsHeaderEvent header{90, 1709629507, "Interfax", "Results", 0};
    server.AddNews({header, BytesOf(text), 16});
    ConnectReady();
    server.QueueMainReply(testserver::EncodeNewsHeader(header));
    const int at = messages.WaitFor({"<news_header><id>90</id>"});
    ASSERT_GE(at, 0) << Dump();
    EXPECT_TRUE(server.NewsRequests().empty());
    ASSERT_EQ(Send("<command id=\"get_news_body\" news_id=\"90\"/>"), kSuccess);
    const auto seen = server.NewsRequests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].request, (qxa::CNewsRequest{90, 90, 1, qxa::CNewsRequest::kOneBody}));
    const int body = messages.WaitFor({"<news_body><id>90</id>"}, at + 1);
    ASSERT_GE(body, 0) << Dump();
    EXPECT_EQ(messages.All()[body],
              "<news_body><id>90</id><text><![CDATA[Quarterly results: revenue up 7% "
              "<year on year> & ]]]]><![CDATA[> margins steady.]]></text></news_body>");
}

// With no header known the whole range is asked for; then the ids below the oldest one held.
TEST_F(SessionTest, GetOldNewsBringsOlderHeaders) {
    for (uint32_t id : {10u, 11u, 12u})
        server.AddNews({{id, 1709629507, "Interfax", "Item " + std::to_string(id), 0}, BytesOf("body"), 16});
    ConnectReady();
    ASSERT_EQ(Send("<command id=\"get_old_news\" count=\"2\"/>"), kSuccess);
    const int newest = messages.WaitFor({"<news_header><id>12</id>"});
    ASSERT_GE(newest, 0) << Dump();
    const int next = messages.WaitFor({"<news_header><id>11</id>"});
    ASSERT_GE(next, 0) << Dump();
    ASSERT_EQ(Send("<command id=\"get_old_news\" count=\"5\"/>"), kSuccess);
    const int oldest = messages.WaitFor({"<news_header><id>10</id>"});
    ASSERT_GE(oldest, 0) << Dump();
    EXPECT_GT(oldest, std::max(newest, next));
    EXPECT_EQ(messages.All()[oldest],
              "<news_header><id>10</id><timestamp>05.03.2024 09:05:07</timestamp><source>"
              "<![CDATA[Interfax]]></source><title><![CDATA[Item 10]]></title></news_header>");
    const auto seen = server.NewsRequests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].request, (qxa::CNewsRequest{0, 2147483647, 2, qxa::CNewsRequest::kOlderHeaders}));
    EXPECT_EQ(seen[1].request, (qxa::CNewsRequest{6, 11, 5, qxa::CNewsRequest::kOlderHeaders}));
}
