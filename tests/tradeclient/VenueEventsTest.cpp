// The venue, option-family and routing-scheme events (93, 111 to 113, 116), each
// read alone and inside a wrapper, cut short, and the scheme table's edge cases.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "tradeclient/MarketEventBytes.h"

using namespace qxa;
using namespace mdtest;

namespace {

// Comparing two char pointers with EXPECT_EQ would compare addresses; the copy into a string makes
// the checks below compare contents.
std::string Text(const char* p) { return std::string(p); }

// The name is held as bytes in `rest`. The length is bounded by the field's size, so a name that
// fills the field without a zero is not read past its end.
std::string RouteName(const CRoutingScheme& route) {
    return std::string(reinterpret_cast<const char*>(route.rest.data()),
                       strnlen(reinterpret_cast<const char*>(route.rest.data()), route.rest.size()));
}

// Builds a scheme entry to store before a run. Only the id and the code are set, so tests that use
// it must not check the route's name.
CRoutingScheme Route(uint8_t id, const char* code) {
    CRoutingScheme route;
    route.id = id;
    std::strncpy(route.text.data(), code, route.text.size() - 1);
    return route;
}

// Tells only whether the family is stored; the copy that Get fills is thrown away. It takes the
// stores themselves, so call it from inside a cache Read callback, as the checks below do.
bool HasFamily(const CacheStores& s, uint16_t id) {
    COptionFamily family;
    return s.families.Get(id, family);
}

// Scheme 3 with two routes. After the event code and the scheme id, each route is an id, a code
// and a name, and 255 in the place of a route id ends the list. The first route ends at byte 21: 3
// bytes up to its id, 4 for "DMA" with its zero, 14 for "Direct market" with its zero. The cut
// cases below count on these offsets.
const Bytes kSchemeThree = J({{116, 3, 1}, Z("DMA"), Z("Direct market"), {2}, Z("CARE"), Z("Care desk"), {255}});

// One well-formed event and what it must leave in the cache, the batch and the log. The check runs
// after the test has established that nothing was thrown, so it need not look at that again.
struct LayoutCase {
    const char* name;
    Bytes event;
    std::function<void(const evtest::EventRun&)> check;
};
// GoogleTest finds this by argument lookup and prints the case's name in a failure, instead of a
// dump of the struct's bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

// Each check also looks at the places the event must leave alone, so that an event handled as its
// neighbour shows up. Events 112 and 113, for example, fill two different lists of the batch.
const LayoutCase kLayouts[] = {
    {"Venue", J({{93, 7}, Z("X"), Z("Y")}),
     [](const evtest::EventRun& r) {
         EXPECT_TRUE(r.Logged("Got VENUE 7 X:Y")) << r.Log();
         // Only logged.
         r.host.cache.Read([](const CacheStores& s) {
             // A venue's id must not end up as a routing scheme or a family either: 7 is looked up
             // in the family store to show it.
             EXPECT_EQ(s.routing.GroupCount(), 0u);
             EXPECT_FALSE(HasFamily(s, 7));
         });
         EXPECT_TRUE(r.batch.m_EndOfFamilies.empty());
         EXPECT_TRUE(r.batch.m_EndOfFamily.empty());
     }},
    {"Family", J({{111}, W(5), Z("RI"), P(100000), P(-25)}),
     [](const evtest::EventRun& r) {
         COptionFamily family;
         // Read hands back what the callback returns, here whether the family was found, while the
         // family itself is copied out through the capture. The copy can then be examined outside
         // the callback.
         ASSERT_TRUE(r.host.cache.Read([&](const CacheStores& s) { return s.families.Get(5, family); }));
         // Must stop the check on failure: the next line dereferences begin(), which an empty
         // series does not allow.
         ASSERT_EQ(family.series.size(), 1u);
         const CFamilyRecord& record = *family.series.begin();
         EXPECT_EQ(Text(record.code.data()), "RI");
         EXPECT_EQ(record.first, 100000u);
         EXPECT_EQ(record.second, -25);
         // The event carries only a code and two numbers, so the record's flag and text stay at
         // their empty values.
         EXPECT_EQ(record.flag, 0);
         EXPECT_EQ(record.text, "");
         // Event 111 adds records but does not finish the list; only event 112 sets `complete`.
         EXPECT_EQ(family.complete, 0);
         EXPECT_TRUE(r.batch.m_EndOfFamilies.empty());
     }},
    // A family never announced is created complete, without records.
    {"EndOfFamilies", J({{112}, W(6), Z("all series")}),
     [](const evtest::EventRun& r) {
         COptionFamily family;
         ASSERT_TRUE(r.host.cache.Read([&](const CacheStores& s) { return s.families.Get(6, family); }));
         EXPECT_EQ(family.complete, 1);
         EXPECT_EQ(family.text, "all series");
         EXPECT_TRUE(family.series.empty());
         EXPECT_EQ(r.batch.m_EndOfFamilies, std::vector<uint16_t>{6});
         EXPECT_TRUE(r.batch.m_EndOfFamily.empty());
     }},
    {"EndOfFamily", J({{113}, W(7), Z("SI"), P(-3), Z("last of SI")}),
     [](const evtest::EventRun& r) {
         // Stops here if the list is empty, since the next line takes its first element.
         ASSERT_EQ(r.batch.m_EndOfFamily.size(), 1u);
         const CFamilyEnd& end = r.batch.m_EndOfFamily[0];
         EXPECT_EQ(end.familyId, 7);
         EXPECT_EQ(Text(end.code.data()), "SI");
         EXPECT_EQ(end.number, -3);
         EXPECT_EQ(Text(end.text.data()), "last of SI");
         EXPECT_TRUE(r.batch.m_EndOfFamilies.empty());
         // The batch only: the family is not touched.
         EXPECT_FALSE(r.host.cache.Read([](const CacheStores& s) { return HasFamily(s, 7); }));
     }},
    {"RoutingScheme", kSchemeThree,
     [](const evtest::EventRun& r) {
         CRoutingSchemeList routes;
         ASSERT_TRUE(r.host.cache.Read([&](const CacheStores& s) { return s.routing.GetRoutingSchemes(3, routes); }));
         ASSERT_EQ(routes.size(), 2u);
         EXPECT_EQ(routes[0].id, 1);
         EXPECT_EQ(Text(routes[0].text.data()), "DMA");
         EXPECT_EQ(RouteName(routes[0]), "Direct market");
         EXPECT_EQ(routes[1].id, 2);
         EXPECT_EQ(Text(routes[1].text.data()), "CARE");
         EXPECT_EQ(RouteName(routes[1]), "Care desk");
         // Looks the route up by its id, not its position: id 2 is at index 1 of the list above.
         // The array holds twelve characters and a zero, the longest code the event accepts.
         std::array<char, 13> text{};
         EXPECT_TRUE(
             r.host.cache.Read([&](const CacheStores& s) { return s.routing.GetGroupRoutingText(3, 2, text); }));
         EXPECT_EQ(Text(text.data()), "CARE");
     }},
};

// The parameter pairs a case with a flag: false runs the event alone, true runs it inside a
// wrapper.
class Layouts : public ::testing::TestWithParam<std::tuple<LayoutCase, bool>> {};

TEST_P(Layouts, AreReadAndStored) {
    const LayoutCase& c = std::get<0>(GetParam());
    const bool wrapped = std::get<1>(GetParam());
    // The marker after the event shows that the event's bytes were all read.
    const auto r = evtest::RunEvents(J({wrapped ? Wrapped(c.event) : c.event, {17}}));
    // Checked first and fatally: after a throw the cache and the batch would say nothing about the
    // layout.
    ASSERT_EQ(r->thrown, "") << r->Log();
    // Event 17 adds one notice. If the event before it had read too few or too many bytes, the
    // marker would be lost or misread, and this count or the unread count would give it away.
    EXPECT_EQ(r->batch.m_Notices.size(), 1u);
    EXPECT_EQ(r->unread, 0u);
    c.check(*r);
}

// Five cases, alone and wrapped, make ten tests, with names such as VenueAlone and
// VenueInAWrapper. GoogleTest needs the names to be unique and free of spaces and punctuation, so
// case names must be plain words.
INSTANTIATE_TEST_SUITE_P(VenueEvents, Layouts, ::testing::Combine(::testing::ValuesIn(kLayouts), ::testing::Bool()),
                         [](const auto& row) {
                             return std::string(std::get<0>(row.param).name) +
                                    (std::get<1>(row.param) ? "InAWrapper" : "Alone");
                         });

// An event cut after `keep` bytes: alone the reply ends there; in a wrapper the
// wrapper ends there and the rest of the event follows it, out of the reader's reach.
struct CutCase {
    // Ends up in the test's name, so it must be unique within the table and made of letters and
    // digits.
    const char* name;
    Bytes event;
    // Must not exceed the event's size, because it is used as an offset from begin().
    size_t keep;
    // The exact text expected both in the exception and in the log.
    const char* text;
};
void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

// These stand above kCuts because the table copies them and calls size() on them while it is being
// initialised; objects in one source file are initialised in the order they are written.
const Bytes kVenue = J({{93, 7}, Z("X"), Z("Y")});
const Bytes kFamily = J({{111}, W(5), Z("RI"), P(100000), P(-25)});
const Bytes kEndOfFamilies = J({{112}, W(6), Z("all series")});
const Bytes kEndOfFamily = J({{113}, W(7), Z("SI"), P(-3), Z("last of SI")});

// Each cut falls in or just before the field it is named after. In kFamily byte 0 is the event
// code, bytes 1 and 2 the id, and bytes 3 to 5 "RI" with its zero: keeping 2 leaves half the id, 4
// leaves an "R" without its zero, and 6 leaves nothing of the first number. For a scheme the text
// also tells the place: no number for the scheme id, 2 for a missing route id or end mark, 3 for a
// route's code or name.
const CutCase kCuts[] = {
    {"VenueId", kVenue, 1, "R_VENUE: incorrect buffer"},
    {"VenueCode", kVenue, 3, "R_VENUE: incorrect buffer"},
    {"VenueName", kVenue, 5, "R_VENUE: incorrect buffer"},
    {"FamilyId", kFamily, 2, "R_FAMILY: incorrect buffer"},
    {"FamilyCode", kFamily, 4, "R_FAMILY: incorrect buffer"},
    {"FamilyFirst", kFamily, 6, "R_FAMILY: incorrect buffer"},
    {"FamilySecond", kFamily, kFamily.size() - 1, "R_FAMILY: incorrect buffer"},
    {"EndOfFamiliesId", kEndOfFamilies, 2, "R_END_OF_FAMILIES: incorrect buffer"},
    {"EndOfFamiliesText", kEndOfFamilies, kEndOfFamilies.size() - 1, "R_END_OF_FAMILIES: incorrect buffer"},
    {"EndOfFamilyId", kEndOfFamily, 1, "R_END_OF_FAMILY: incorrect buffer"},
    {"EndOfFamilyCode", kEndOfFamily, 4, "R_END_OF_FAMILY: incorrect buffer"},
    {"EndOfFamilyNumber", kEndOfFamily, 6, "R_END_OF_FAMILY: incorrect buffer"},
    {"EndOfFamilyText", kEndOfFamily, kEndOfFamily.size() - 1, "R_END_OF_FAMILY: incorrect buffer"},
    {"SchemeId", kSchemeThree, 1, "R_ROUTING_SCHEME: incorrect buffer"},
    {"FirstRouteId", kSchemeThree, 2, "R_ROUTING_SCHEME: incorrect buffer 2"},
    {"RouteCode", kSchemeThree, 4, "R_ROUTING_SCHEME: incorrect buffer 3"},
    {"RouteName", kSchemeThree, 8, "R_ROUTING_SCHEME: incorrect buffer 3"},
    {"NextRouteId", kSchemeThree, 21, "R_ROUTING_SCHEME: incorrect buffer 2"},
    {"SchemeEnd", kSchemeThree, kSchemeThree.size() - 1, "R_ROUTING_SCHEME: incorrect buffer 2"},
};

class Cuts : public ::testing::TestWithParam<std::tuple<CutCase, bool>> {};

TEST_P(Cuts, FailThePollWithTheEventsText) {
    const CutCase& c = std::get<0>(GetParam());
    const bool wrapped = std::get<1>(GetParam());
    const Bytes head(c.event.begin(), c.event.begin() + static_cast<std::ptrdiff_t>(c.keep));
    const Bytes tail(c.event.begin() + static_cast<std::ptrdiff_t>(c.keep), c.event.end());
    // In the wrapped form the missing bytes do lie directly behind the wrapper. A reader that
    // crossed the wrapper's end would find them and succeed, so the expected failure proves that
    // the wrapper limits the reads.
    const Bytes reply = wrapped ? J({Wrapped(head), tail}) : head;
    // An earlier scheme of the same id, which a failed scheme leaves in place.
    const auto r = evtest::RunEvents(reply, [](evtest::EventRun& run) {
        run.host.cache.Write([](CacheStores& s) { s.routing.PutRoutingScheme(3, {Route(9, "OLD")}); });
    });
    EXPECT_EQ(r->thrown, c.text);
    EXPECT_TRUE(r->Logged(c.text)) << r->Log();
    // Nothing of the event is stored.
    r->host.cache.Read([](const CacheStores& s) {
        CRoutingSchemeList routes;
        // A fatal failure here leaves only the callback; the batch checks after it still run.
        ASSERT_TRUE(s.routing.GetRoutingSchemes(3, routes));
        ASSERT_EQ(routes.size(), 1u);
        // Route 9 is the one stored beforehand, while the event's routes are 1 and 2. A scheme
        // whose first route was read whole before the cut must therefore not have been stored in
        // part.
        EXPECT_EQ(routes[0].id, 9);
        // 5, 6 and 7 are the ids the family events of the table carry.
        for (uint16_t id : {5, 6, 7}) EXPECT_FALSE(HasFamily(s, id));
    });
    EXPECT_TRUE(r->batch.m_EndOfFamilies.empty());
    EXPECT_TRUE(r->batch.m_EndOfFamily.empty());
}

// Nineteen cuts, alone and wrapped, make thirty-eight tests.
INSTANTIATE_TEST_SUITE_P(VenueEvents, Cuts, ::testing::Combine(::testing::ValuesIn(kCuts), ::testing::Bool()),
                         [](const auto& row) {
                             return std::string(std::get<0>(row.param).name) +
                                    (std::get<1>(row.param) ? "InAWrapper" : "Alone");
                         });

// Texts longer than their fields fail the event as a cut does.
TEST(VenueEvents, OverlongTextsFail) {
    // Every text here has its terminating zero and more bytes follow, so what fails is the length
    // of a field and not the end of the data. A code of 13 characters and a name of 31 are each
    // one too long.
    const struct {
        Bytes event;
        const char* text;
    } cases[] = {
        {J({{93, 7}, Z("CODE-13-CHARS"), Z("Y")}), "R_VENUE: incorrect buffer"},
        {J({{93, 7}, Z("X"), Z("a name of thirty-one characters")}), "R_VENUE: incorrect buffer"},
        {J({{111}, W(5), Z("SEVEN77"), P(1), P(2)}), "R_FAMILY: incorrect buffer"},
        {J({{113}, W(5), Z("SEVEN77"), P(1), Z("")}), "R_END_OF_FAMILY: incorrect buffer"},
        {J({{116, 3, 1}, Z("CODE-13-CHARS"), Z("n"), {255}}), "R_ROUTING_SCHEME: incorrect buffer 3"},
        {J({{116, 3, 1}, Z("DMA"), Z("a name of thirty-one characters"), {255}}),
         "R_ROUTING_SCHEME: incorrect buffer 3"},
    };
    for (const auto& c : cases) {
        const auto r = evtest::RunEvents(J({c.event, {17}}));
        EXPECT_EQ(r->thrown, c.text) << c.text;
    }
    // The longest that fit.
    const auto r = evtest::RunEvents(J({{93, 7}, Z("CODE-12-CHAR"), Z("a name of thirty characters...")}));
    // Twelve characters for the code and thirty for the name, one less each than in the failing
    // cases, fix the limits from the other side.
    EXPECT_EQ(r->thrown, "");
    EXPECT_TRUE(r->Logged("Got VENUE 7 CODE-12-CHAR:a name of thirty characters...")) << r->Log();
}

// Runs the events over a cache that already holds schemes 3 and 4. The events below replace or
// keep 3, while 4 shows whether a scheme the event does not name is touched.
std::unique_ptr<evtest::EventRun> RunWithSchemes(const Bytes& body) {
    return evtest::RunEvents(body, [](evtest::EventRun& run) {
        run.host.cache.Write([](CacheStores& s) {
            s.routing.PutRoutingScheme(3, {Route(9, "OLD")});
            s.routing.PutRoutingScheme(4, {Route(1, "FOUR")});
        });
    });
}

std::vector<std::string> Codes(const evtest::EventRun& r, uint8_t scheme) {
    CRoutingSchemeList routes;
    std::vector<std::string> codes;
    if (!r.host.cache.Read([&](const CacheStores& s) { return s.routing.GetRoutingSchemes(scheme, routes); }))
        return {"<none>"};
    for (const CRoutingScheme& route : routes) codes.push_back(route.text.data());
    return codes;
}

TEST(RoutingSchemeEvent, SchemeIdEndOfListClearsEverySchemeAndReadsNothingMore) {
    // 255 stands where the scheme id belongs, and no route list follows it.
    const auto r = RunWithSchemes({116, 255, 17});
    ASSERT_EQ(r->thrown, "") << r->Log();
    EXPECT_EQ(r->host.cache.Read([](const CacheStores& s) { return s.routing.GroupCount(); }), 0u);
    EXPECT_EQ(r->batch.m_Notices.size(), 1u);  // the byte after it was the next event
}

TEST(RoutingSchemeEvent, ASchemeWithoutRoutesKeepsTheStoredOne) {
    // The list ends at once: 255 comes where the first route id would be. The stored scheme
    // survives, so an empty list is no way to delete one.
    const auto r = RunWithSchemes({116, 3, 255, 17});
    ASSERT_EQ(r->thrown, "") << r->Log();
    EXPECT_EQ(Codes(*r, 3), std::vector<std::string>{"OLD"});
    EXPECT_EQ(r->batch.m_Notices.size(), 1u);
}

TEST(RoutingSchemeEvent, ReplacesTheSchemeOfItsIdOnly) {
    // Two schemes back to back: the 255 that ends the first is followed directly by the next
    // event's code. Scheme 3 is replaced whole, so "OLD" is gone rather than joined by the new
    // routes, and scheme 7 is added.
    const auto r = RunWithSchemes(J({kSchemeThree, {116, 7, 5}, Z("NEW"), Z(""), {255}}));
    ASSERT_EQ(r->thrown, "") << r->Log();
    EXPECT_EQ(Codes(*r, 3), (std::vector<std::string>{"DMA", "CARE"}));
    EXPECT_EQ(Codes(*r, 4), std::vector<std::string>{"FOUR"});
    EXPECT_EQ(Codes(*r, 7), std::vector<std::string>{"NEW"});
}

// A series is a set ordered by code, then first number, then second number. Of the five events for
// family 5 one repeats an earlier record, which leaves four. Two of these differ only in the
// second number, and since that is signed, -1 comes before 1.
TEST(FamilyEvent, EqualRecordsAreOneMemberAndTheSeriesIsOrdered) {
    const auto r = evtest::RunEvents(J({
        J({{111}, W(5), Z("RI"), P(200), P(1)}), J({{111}, W(5), Z("RI"), P(100), P(2)}),
        J({{111}, W(5), Z("RI"), P(200), P(1)}),  // again: dropped
        J({{111}, W(5), Z("RI"), P(200), P(-1)}), J({{111}, W(5), Z("BR"), P(900), P(0)}),
        J({{111}, W(8), Z("RI"), P(200), P(1)}),  // another family
    }));
    ASSERT_EQ(r->thrown, "") << r->Log();
    COptionFamily family;
    ASSERT_TRUE(r->host.cache.Read([&](const CacheStores& s) { return s.families.Get(5, family); }));
    std::vector<std::tuple<std::string, uint32_t, int32_t>> series;
    for (const CFamilyRecord& record : family.series)
        series.emplace_back(record.code.data(), record.first, record.second);
    const std::vector<std::tuple<std::string, uint32_t, int32_t>> expected = {
        {"BR", 900, 0}, {"RI", 100, 2}, {"RI", 200, -1}, {"RI", 200, 1}};
    EXPECT_EQ(series, expected);
    // Reuses the same variable on purpose: a size of 1 also shows that Get replaces what the
    // target held and does not add to the four records of family 5.
    ASSERT_TRUE(r->host.cache.Read([&](const CacheStores& s) { return s.families.Get(8, family); }));
    EXPECT_EQ(family.series.size(), 1u);
}

// Event 112 for a family that has records only marks it complete. Family 9 was never announced,
// yet its id goes into the batch as well, in order of arrival.
TEST(FamilyEvent, TheEndOfTheListKeepsTheSeries) {
    const auto r = evtest::RunEvents(J({
        J({{111}, W(5), Z("RI"), P(200), P(1)}),
        J({{112}, W(5), Z("")}),
        J({{112}, W(9), Z("x")}),
    }));
    ASSERT_EQ(r->thrown, "") << r->Log();
    COptionFamily family;
    ASSERT_TRUE(r->host.cache.Read([&](const CacheStores& s) { return s.families.Get(5, family); }));
    EXPECT_EQ(family.series.size(), 1u);
    EXPECT_EQ(family.complete, 1);
    EXPECT_EQ(r->batch.m_EndOfFamilies, (std::vector<uint16_t>{5, 9}));
}

}  // namespace
