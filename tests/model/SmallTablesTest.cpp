// The small tables: zone names asked of the system once, option families that
// keep the first of equal records, and the records of received files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "model/FileRecords.h"
#include "model/FixedChars.h"
#include "model/OptionFamilies.h"
#include "model/TimeZoneNames.h"

using namespace qxa;

namespace {

// An asker that returns false leaves nothing in the table, so the failing zone is asked again on
// its second lookup. The zone that succeeds is asked once and answered from the table afterwards.
TEST(TimeZoneNames, KnownZonesAreAskedOnceUnknownOnesEveryTime) {
    std::vector<int16_t> asked;
    CTimeZoneNames names([&](const TimeZoneRecord& zone, char* name, size_t size) {
        asked.push_back(zone.bias);
        if (zone.bias != -180) return false;
        std::strncpy(name, "Russian Standard Time", size);
        return true;
    });
    TimeZoneRecord moscow;
    moscow.bias = -180;
    TimeZoneRecord unknown;
    unknown.bias = 60;
    // The text starts non-empty so that the first failed lookup shows that GetName clears its
    // output as well as returning false.
    std::string name = "left over";

    EXPECT_FALSE(names.GetName(&unknown, name));
    EXPECT_EQ(name, "");
    EXPECT_FALSE(names.GetName(&unknown, name));
    EXPECT_TRUE(names.GetName(&moscow, name));
    EXPECT_EQ(name, "Russian Standard Time");
    EXPECT_TRUE(names.GetName(&moscow, name));
    // Four lookups give three questions: 60 twice because its failures are not kept, then -180
    // once because its second lookup finds the stored name.
    EXPECT_EQ(asked, (std::vector<int16_t>{60, 60, -180}));

    // Clear forgets the stored names, so the same zone reaches the asker again and the count goes
    // from 3 to 4.
    names.Clear();
    EXPECT_TRUE(names.GetName(&moscow, name));
    EXPECT_EQ(asked.size(), 4u);
}

TEST(TimeZoneNames, NullKeyIsTheAllZeroKeyAndLongNamesAreCut) {
    int calls = 0;
    CTimeZoneNames names([&](const TimeZoneRecord& zone, char* name, size_t size) {
        ++calls;
        EXPECT_EQ(zone, TimeZoneRecord{});
        // Filling the whole buffer forces GetName to bound the text itself. The result is exactly
        // kNameMax characters, whatever the asker wrote last.
        std::memset(name, 'z', size);  // no terminator of its own
        return true;
    });
    std::string name;
    EXPECT_TRUE(names.GetName(nullptr, name));
    EXPECT_EQ(name.size(), CTimeZoneNames::kNameMax);
    // A value-initialised record must find the entry that the null pointer made, so the asker has
    // still run once after both lookups.
    const TimeZoneRecord zero{};
    EXPECT_TRUE(names.GetName(&zero, name));
    EXPECT_EQ(calls, 1);
}

// The output and the command threads ask at once; each zone is still asked once.
TEST(TimeZoneNames, ThreadsAskingAtOnceShareOneTable) {
    // The counter is atomic because the asker may run on several threads at once.
    std::atomic<int> calls{0};
    CTimeZoneNames names([&](const TimeZoneRecord& zone, char* name, size_t size) {
        ++calls;
        std::snprintf(name, size, "zone %d", zone.bias);
        return true;
    });
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            std::string name;
            for (int i = 0; i < 200; ++i) {
                TimeZoneRecord zone;
                // The loop cycles through eight biases, 0 to 7, so each thread looks up each zone
                // 25 times, and the threads meet on the same keys from the start.
                zone.bias = static_cast<int16_t>(i % 8);
                if (!names.GetName(&zone, name) || name != "zone " + std::to_string(i % 8)) ++wrong;
            }
        });
    }
    // The threads use the table and both counters by reference, so they must end before the checks
    // read the counts and before those locals go away.
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_GE(calls, 8);
    EXPECT_LE(calls, 4 * 8);  // a race may ask twice; the first name stays
}

// The text defaults to empty because it is no part of a record's identity, so a key for a lookup
// can be built without it.
CFamilyRecord Family(const char* code, uint32_t first, int32_t second, const char* text = "") {
    CFamilyRecord r;
    SetFixedChars(r.code, code);
    r.first = first;
    r.second = second;
    r.text = text;
    return r;
}

TEST(OptionFamilies, SeriesKeepTheFirstOfEqualRecordsInOrder) {
    COptionFamilies families;
    COptionFamily family;
    EXPECT_FALSE(families.Get(7, family));

    // The records go in out of order on purpose. The series sorts by code, then first, then second
    // as a signed number, which puts -1 before 1.
    families.PutRecord(7, Family("SI", 2, 1, "first"));
    families.PutRecord(7, Family("SI", 2, 1, "second"));
    families.PutRecord(7, Family("RI", 9, 0));
    families.PutRecord(7, Family("SI", 2, -1));
    families.PutRecord(7, Family("SI", 1, 5));
    ASSERT_TRUE(families.Get(7, family));
    std::vector<std::string> order;
    for (const auto& r : family.series)
        order.push_back(std::string(FixedCharsView(r.code)) + ":" + std::to_string(r.first) + ":" +
                        std::to_string(r.second));
    EXPECT_EQ(order, (std::vector<std::string>{"RI:9:0", "SI:1:5", "SI:2:-1", "SI:2:1"}));
    // The key carries an empty text and still finds the record. The text "first" shows that the
    // later equal record was dropped and did not overwrite it.
    EXPECT_EQ(family.series.find(Family("SI", 2, 1))->text, "first");
    EXPECT_EQ(family.complete, 0);

    // Family 8 has no records yet, so SetComplete creates it. The 600 characters are cut to 512,
    // and the series stays empty.
    families.SetComplete(8, std::string(600, 't'));
    ASSERT_TRUE(families.Get(8, family));
    EXPECT_EQ(family.complete, 1);
    EXPECT_EQ(family.text.size(), 512u);
    EXPECT_TRUE(family.series.empty());

    families.Remove(8);
    EXPECT_FALSE(families.Get(8, family));
    families.Clear();
    EXPECT_FALSE(families.Get(7, family));
}

TEST(FileRecords, ReplyEntryTakesOnlyTheRequestsKeyFields) {
    CFileInfo request;
    request.kind = 2;
    request.fileId = 77;
    SetFixedChars(request.fileName, "rules.pdf");
    // This value and the description are set so that a plain copy of the request would fail the
    // checks below. ForReply carries over kind, fileId and fileName and leaves these two at their
    // defaults.
    request.value1 = 5;
    SetFixedChars(request.description, "stale");
    const CFileInfo entry = CFileInfo::ForReply(request);
    EXPECT_EQ(entry.kind, 2);
    EXPECT_EQ(entry.fileId, 77u);
    EXPECT_EQ(FixedCharsView(entry.fileName), "rules.pdf");
    EXPECT_EQ(entry.value1, 0u);
    EXPECT_EQ(FixedCharsView(entry.description), "");
    const CFileData none;
    EXPECT_TRUE(none.data.empty());
}

}  // namespace
