// The messages message: its fields, the moment it shows, and server texts that
// must not break it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cache/stores/TSCache.h"
#include "model/FixedChars.h"
#include "model/PackedDate.h"
#include "output/HostileTexts.h"
#include "output/ServerMessages.h"

using namespace qxa;

namespace {

TimeZoneRecord Zone(int16_t biasMinutes) {
    TimeZoneRecord zone{};
    zone.bias = biasMinutes;
    return zone;
}

CServerMessage Message(uint8_t flags, const char* from, uint16_t date, int32_t time, std::string text) {
    CServerMessage m;
    m.flags = flags;
    SetFixedChars(m.from, from);
    m.date = date;
    m.time = time;
    m.text = std::move(text);
    return m;
}

constexpr int32_t Hms(int h, int m, int s) { return h * 3600 + m * 60 + s; }

}  // namespace

TEST(ServerMessages, OneMessageWithItsFields) {
    CTSCache cache(nullptr);
    const CServerMessage m = Message(0, "Admin", PackDate(24, 3, 5), Hms(9, 5, 7), "Trading starts at 10:00");
    EXPECT_EQ(WriteServerMessagesXml({m}, false, cache),
              "<messages><message><date>5/03/2024 9:05:07</date><urgent>N</urgent><from>Admin</from>"
              "<text><![CDATA[Trading starts at 10:00]]></text></message></messages>");
    EXPECT_EQ(WriteServerMessagesXml({}, false, cache), "");
}

TEST(ServerMessages, UrgentByEitherFlag) {
    CTSCache cache(nullptr);
    struct Case {
        uint8_t flags;
        const char* urgent;
    };
    for (const Case c :
         {Case{0x00, "N"}, Case{0x01, "Y"}, Case{0x02, "N"}, Case{0x08, "Y"}, Case{0x09, "Y"}, Case{0xF6, "N"}}) {
        std::string out;
        AppendServerMessageXml(out, Message(c.flags, "", PackDate(24, 3, 5), 0, ""), false, cache, LocalToday());
        EXPECT_NE(out.find(std::string("<urgent>") + c.urgent + "</urgent>"), std::string::npos)
            << int(c.flags) << ": " << out;
    }
}

// The server's day and time, shifted to UTC as a whole moment when asked: a message
// sent shortly after midnight west of UTC, or east of it, keeps its true day.
TEST(ServerMessages, TheMomentShownWithUtcTimeOffAndOn) {
    struct Case {
        int16_t bias;  // minutes, UTC minus local
        uint16_t date;
        int32_t time;
        bool utc;
        int64_t expected;
    };
    const int64_t mar5 = 1709596800;  // 2024-03-05 00:00 as seconds
    const Case cases[] = {
        {-180, PackDate(24, 3, 5), Hms(9, 5, 7), false, mar5 + Hms(9, 5, 7)},
        {-180, PackDate(24, 3, 5), Hms(9, 5, 7), true, mar5 + Hms(6, 5, 7)},
        {-180, PackDate(24, 3, 5), Hms(1, 0, 0), true, mar5 - Hms(2, 0, 0)},          // back into March 4
        {300, PackDate(24, 3, 5), Hms(22, 0, 0), true, mar5 + 86400 + Hms(3, 0, 0)},  // on into March 6
        {-180, 0, Hms(1, 0, 0), false, Hms(1, 0, 0)},                                 // no date: a time of day
        {-180, 0, Hms(1, 0, 0), true, Hms(22, 0, 0)},  // stays within the day, never a moment in 2106
        {300, 0, Hms(22, 0, 0), true, Hms(3, 0, 0)},
        {-180, PackDate(24, 2, 30), Hms(1, 0, 0), false, Hms(1, 0, 0)},  // a day that does not exist
    };
    for (const Case& c : cases) {
        CTSCache cache(nullptr);
        cache.Write([&](CacheStores& s) { return s.session.SetServerTimeZone(Zone(c.bias)); });
        const CServerMessage m = Message(0, "", c.date, c.time, "");
        EXPECT_EQ(ServerMessageMoment(m, c.utc, cache), c.expected)
            << "bias " << c.bias << " date " << c.date << " time " << c.time << " utc " << c.utc;
    }
    CTSCache cache(nullptr);
    cache.Write([&](CacheStores& s) { return s.session.SetServerTimeZone(Zone(-180)); });
    std::string out;
    AppendServerMessageXml(out, Message(0, "", PackDate(24, 3, 5), Hms(1, 0, 0), ""), true, cache, LocalToday());
    EXPECT_NE(out.find("<date>4/03/2024 22:00:00</date>"), std::string::npos) << out;
    out.clear();
    AppendServerMessageXml(out, Message(0, "", 0, Hms(1, 0, 0), ""), true, cache, LocalToday());
    EXPECT_NE(out.find("<date>22:00:00</date>"), std::string::npos) << out;
}

TEST(ServerMessages, HostileSenderAndTextStillParse) {
    CTSCache cache(nullptr);
    for (const std::string& text : test::HostileTexts()) {
        SCOPED_TRACE(text);
        const CServerMessage m = Message(1, text.c_str(), PackDate(24, 3, 5), Hms(9, 0, 0), text + text);
        const std::string xml = WriteServerMessagesXml({m, m}, false, cache);
        EXPECT_FALSE(test::HasForbiddenControl(xml));
        TiXmlDocument doc;
        std::string error;
        const TiXmlElement* root = test::ParseMessage(doc, xml, error);
        ASSERT_NE(root, nullptr) << error << ": " << xml;
        int count = 0;
        for (const TiXmlElement* e = root->FirstChildElement("message"); e; e = e->NextSiblingElement("message")) {
            ++count;
            // The sender field keeps the text up to its first zero.
            EXPECT_EQ(test::TextOf(e->FirstChildElement("from")), test::ReadBack(text.c_str()));
            EXPECT_EQ(test::TextOf(e->FirstChildElement("text")), test::ReadBack(text + text));
            EXPECT_EQ(test::TextOf(e->FirstChildElement("urgent")), "Y");
        }
        EXPECT_EQ(count, 2);
    }
}
