// The news messages of a batch: headers, bodies joined from parts, packed bodies,
// failures of one body, and server texts that must not break a message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <zlib.h>

#include "cache/stores/TSCache.h"
#include "output/HostileTexts.h"
#include "output/NewsMessages.h"
#include "output/Support.h"

using namespace qxa;

namespace {

// Fills the title and source through their setters. HostileTextsStillParse expects the source to
// be read back only up to its first zero byte, so the two fields are not interchangeable in the
// tests.
CNewsHeader Header(uint32_t id, uint8_t flags, int64_t time, const std::string& source, const std::string& title) {
    CNewsHeader header;
    header.newsId = id;
    header.flags = flags;
    header.time = time;
    header.SetSource(source);
    header.SetTitle(title);
    return header;
}

// One piece of a body. The value of `last` goes into firstFlag, so in these tests a set flag
// closes the body and a clear one means that more parts follow. The length repeats the size of
// this part, not of the joined body.
CNewsBody Part(uint32_t id, const std::string& bytes, bool last) {
    CNewsBody body;
    body.newsId = id;
    body.data.assign(bytes.begin(), bytes.end());
    body.length = static_cast<uint32_t>(bytes.size());
    body.firstFlag = last;
    return body;
}

// Builds a packed body: the unpacked size in four bytes, lowest byte first, then a zlib stream.
// The buffer starts at compressBound, the largest size the stream can need; compress then stores
// the real size in `size`, and the resize drops the unused tail.
std::string Packed(const std::string& text) {
    uLongf size = compressBound(text.size());
    std::string stream(size, '\0');
    compress(reinterpret_cast<Bytef*>(stream.data()), &size, reinterpret_cast<const Bytef*>(text.data()), text.size());
    stream.resize(size);
    std::string out(4, '\0');
    // Byte i takes bits 8*i and up: a text of 300 bytes (0x12C) gives 2C 01 00 00.
    for (int i = 0; i < 4; ++i) out[i] = static_cast<char>(text.size() >> (8 * i));
    return out + stream;
}

// The text is put in verbatim, so a caller whose text holds "]]>" has to pass it already split
// into two CDATA sections.
std::string BodyXml(uint32_t id, const std::string& text) {
    return "<news_body><id>" + std::to_string(id) + "</id><text><![CDATA[" + text + "]]></text></news_body>";
}

std::string Error(const std::string& what) { return "<error>CallBackNews: " + what + "</error>\n"; }

// The bias counts minutes and is added to local time to get UTC: with -180, 09:05:07 becomes
// 06:05:07.
TimeZoneRecord Zone(int16_t biasMinutes) {
    TimeZoneRecord zone{};
    zone.bias = biasMinutes;
    return zone;
}

// Keeps one host and one cache across several calls of Send, so that parts of a body sent in one
// batch can meet the rest in the next. Messages pile up in the host, and indexes into them count
// from the first Send.
struct News {
    void Send() { SendNews(host, headers, bodies, utc, cache); }
    uint8_t HeaderFlags(uint32_t newsId) const {
        return cache.Read([&](const CacheStores& s) { return s.news.HeaderFlags(newsId); });
    }

    test::RecordingHost host;
    CTSCache cache{nullptr};
    std::vector<CNewsHeader> headers;
    std::vector<CNewsBody> bodies;
    bool utc = false;
};

}  // namespace

TEST(NewsMessages, HeaderWithItsTimestamp) {
    CTSCache cache(nullptr);
    cache.Write([&](CacheStores& s) { return s.session.SetServerTimeZone(Zone(-180)); });
    const CNewsHeader header = Header(42, 0, 1709629507, "Interfax", "Dividends");  // 2024-03-05 09:05:07
    EXPECT_EQ(WriteNewsHeaderXml(header, false, cache),
              "<news_header><id>42</id><timestamp>05.03.2024 09:05:07</timestamp><source><![CDATA[Interfax]]>"
              "</source><title><![CDATA[Dividends]]></title></news_header>");
    EXPECT_NE(WriteNewsHeaderXml(header, true, cache).find("<timestamp>05.03.2024 06:05:07</timestamp>"),
              std::string::npos);
}

TEST(NewsMessages, HeadersOnlySendOnlyHeaders) {
    News news;
    news.headers = {Header(1, 0, 1709629507, "A", "one"), Header(2, 0x80, 1709629507, "B", "two")};
    news.Send();
    ASSERT_EQ(news.host.messages.size(), 2u);
    EXPECT_EQ(news.host.messages[0].text.rfind("<news_header><id>1</id>", 0), 0u);
    EXPECT_EQ(news.host.messages[1].text.rfind("<news_header><id>2</id>", 0), 0u);
    for (const ClientMessage& m : news.host.messages) EXPECT_EQ(m.kind, 0u);
    EXPECT_TRUE(news.headers.empty());
    // The vector is already emptied here, so the flags can only come from what the send stored in
    // the cache.
    EXPECT_EQ(news.HeaderFlags(2), 0x80);
    EXPECT_TRUE(news.host.logged.empty());
}

// The body of a header comes in three parts over two batches; the text ends at its
// first zero byte.
TEST(NewsMessages, ABodyInPartsIsSentWhole) {
    News news;
    news.headers = {Header(7, 0, 1709629507, "A", "t")};
    news.bodies = {Part(7, "Hello, ", false)};
    news.Send();
    // An unfinished body gives neither a message nor an error; its part waits in the cache while
    // the vector is emptied.
    EXPECT_EQ(news.host.messages.size(), 1u);  // the header only
    EXPECT_TRUE(news.bodies.empty());
    // The explicit length 6 keeps the zero byte and "junk" in the string; without it the
    // constructor would stop after "!".
    news.bodies = {Part(7, "world", false), Part(7, std::string("!\0junk", 6), true)};
    news.Send();
    EXPECT_EQ(news.host.Texts().back(), BodyXml(7, "Hello, world!"));
    EXPECT_TRUE(news.host.logged.empty());
}

TEST(NewsMessages, BodiesWithoutTheirHeaderAreReportedAndDropped) {
    News news;
    news.headers = {Header(3, 0, 0, "", "")};
    // The two bodies without a header come first, so the body of id 3 also shows that the loop
    // goes on after an error. Errors take the place of the bodies in the message order, after the
    // one header.
    news.bodies = {Part(8, "lost", true), Part(9, "lost too", true), Part(3, "kept", true)};
    news.Send();
    const std::vector<std::string> texts = news.host.Texts();
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[1], Error("Header with id = 8 not found"));
    EXPECT_EQ(texts[2], Error("Header with id = 9 not found"));
    EXPECT_EQ(texts[3], BodyXml(3, "kept"));
    ASSERT_EQ(news.host.logged.size(), 2u);
    EXPECT_EQ(news.host.logged[0].rfind("Exception: CallBackNews; err: Header with id = 8 not found; file: SrvDsp:", 0),
              0u);
}

TEST(NewsMessages, PackedBodiesAreUnpackedAndAFailureStaysWithItsBody) {
    News news;
    // Flag 0x80 marks a header whose body is packed. Header 5 lacks it, so its "plain" is sent as
    // it stands.
    news.headers = {Header(1, 0x80, 0, "", ""), Header(2, 0x80, 0, "", ""), Header(3, 0x80, 0, "", ""),
                    Header(4, 0x80, 0, "", ""), Header(5, 0, 0, "", "")};
    std::string damaged = Packed("some text that is long enough to damage");
    // Index 8 is the fifth byte of the stream, behind the four length bytes and the two-byte zlib
    // header, so the damage hits the compressed data itself.
    damaged[8] ^= 0x5A;
    std::string huge = Packed("tiny");
    // Byte 3 is the highest of the length: the claim becomes 0x7F000004 bytes, while the stream
    // unpacks to 4.
    huge[3] = '\x7F';  // claims about 2 GB
    const std::string packed = Packed("unpacked <news> & ]]> text");
    // The cut after 9 bytes falls inside the stream, so the body can be unpacked only once both
    // parts are joined. "ab" for id 3 is shorter than the four length bytes.
    news.bodies = {Part(1, packed.substr(0, 9), false),
                   Part(1, packed.substr(9), true),
                   Part(2, damaged, true),
                   Part(3, "ab", true),
                   Part(4, huge, true),
                   Part(5, "plain", true)};
    news.Send();
    const std::vector<std::string> texts = news.host.Texts();
    ASSERT_EQ(texts.size(), 10u);
    // Five headers come first, so the bodies start at index 5. A "]]>" in the text would close the
    // CDATA section early; it is split between "]]" and ">" over two sections, which a parser
    // joins again.
    EXPECT_EQ(texts[5], BodyXml(1, "unpacked <news> & ]]]]><![CDATA[> text"));
    EXPECT_EQ(texts[6], Error("Failed to unpack body! Damaged package (news_id = 2)"));
    EXPECT_EQ(texts[7], Error("Failed to unpack body! Wrong package length (news_id = 3)"));
    EXPECT_EQ(texts[8].rfind("<error>CallBackNews: Failed to unpack body! Unpacked length ", 0), 0u) << texts[8];
    EXPECT_EQ(texts[9], BodyXml(5, "plain"));
    EXPECT_EQ(news.host.logged.size(), 3u);
}

TEST(NewsMessages, HostileTextsStillParse) {
    for (const std::string& text : test::HostileTexts()) {
        SCOPED_TRACE(text);
        News news;
        news.headers = {Header(1, 0, 1709629507, text, text + text), Header(2, 0x80, 0, "", "")};
        news.bodies = {Part(1, text + "|" + text, true), Part(2, Packed(text + text), true)};
        news.Send();
        ASSERT_EQ(news.host.messages.size(), 4u);
        for (const ClientMessage& m : news.host.messages) {
            EXPECT_FALSE(test::HasForbiddenControl(m.text));
            TiXmlDocument doc;
            std::string error;
            const TiXmlElement* root = test::ParseMessage(doc, m.text, error);
            ASSERT_NE(root, nullptr) << error << ": " << m.text;
        }
        // Without a zero byte find returns npos, and substr then keeps the whole text.
        const std::string source = text.substr(0, text.find('\0'));
        TiXmlDocument doc;
        std::string error;
        const TiXmlElement* header = test::ParseMessage(doc, news.host.messages[0].text, error);
        EXPECT_EQ(test::TextOf(header->FirstChildElement("source")), test::ReadBack(source));
        EXPECT_EQ(test::TextOf(header->FirstChildElement("title")), test::ReadBack(text + text));
        // Each message is parsed into a document of its own, since the elements belong to their
        // document and `header` points into `doc`.
        TiXmlDocument bodyDoc;
        const TiXmlElement* body = test::ParseMessage(bodyDoc, news.host.messages[2].text, error);
        EXPECT_EQ(test::TextOf(body->FirstChildElement("text")), test::ReadBack(text + "|" + text));
        TiXmlDocument packedDoc;
        const TiXmlElement* unpacked = test::ParseMessage(packedDoc, news.host.messages[3].text, error);
        EXPECT_EQ(test::TextOf(unpacked->FirstChildElement("text")), test::ReadBack(text + text));
    }
}
