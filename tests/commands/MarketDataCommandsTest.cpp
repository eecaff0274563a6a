// The market-data commands: the changes subscribe and unsubscribe record per
// section and form, the tick list of subscribe_ticks in both forms, the checks
// and the request of gethistorydata, and the answer of each when the session
// did not send its request.
#include "commands/MarketDataCommands.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cache/ops/SecurityOps.h"
#include "cache/stores/TSCache.h"
#include "model/ConnectionData.h"
#include "platform/CodePage.h"

using namespace qxa;
using qxa::platform::Cp1251ToUtf8;

namespace {

// A primary of 1 marks the board that a bare secid resolves to; the other boards must be named to
// be reached.
CPit Pit(uint16_t id, const char* code, uint8_t primary) {
    CPit p;
    p.m_BoardID = id;
    std::snprintf(p.boardCode.data(), p.boardCode.size(), "%s", code);
    p.primary = primary;
    p.boardKinds = 1;
    return p;
}

// ALFA (7) on TQBR (1, primary) and SMAL (2); BETA (300) on TQBR; candle kinds 1 and 5.
struct Fixture {
    // Declared before the cache, which keeps its address, so that it is built first and destroyed
    // last.
    CConnectionData record;
    CTSCache cache{&record};
    Fixture() {
        CMarket market;
        market.id = 1;
        // The market goes in before the securities, which are found by code within their market;
        // each one stored by Put names market 1.
        cache.Write([&](CacheStores& s) { return s.lists.PutMarket(market); });
        // The history tests depend on the gap between these kinds: a request for kind 2 has to
        // fail as unknown, while 257 would pass as kind 1 if it were cut to 8 bits.
        for (const uint8_t id : {1, 5}) {
            CCandleKind kind;
            kind.id = id;
            kind.period = id * 60;
            cache.Write([&](CacheStores& s) {
                s.lists.PutCandleKind(kind);
                return 0;
            });
        }
        Put(7, "ALFA", {Pit(1, "TQBR", 1), Pit(2, "SMAL", 0)});
        // An id above 255 shows up a cut to one byte, which would turn 300 into 44.
        Put(300, "BETA", {Pit(1, "TQBR", 1)});
    }
    void Put(uint16_t id, const char* code, const std::vector<CPit>& pits) {
        CSecurityData s;
        s.m_wSymbol = id;
        s.m_byMarket = 1;
        std::snprintf(s.m_code.data(), s.m_code.size(), "%s", code);
        for (const CPit& p : pits) s.PlacePit(p);
        cache.Write([&](CacheStores& c) { return PutSecurity(c, s); });
    }
    // Gives -1 for an unknown security, so that a wrong id in a test is not taken for a count of
    // 0.
    int32_t Uses(uint16_t secid, uint16_t board, uint8_t kind) {
        return cache.Read([&](const CacheStores& s) {
            const CSecurity* held = s.securities.Get(secid);
            return held ? held->Symbols().GetSubscriptionCount(board, kind) : -1;
        });
    }
};

// The element is returned as a deep copy, because the document it was parsed in dies here. The
// text must hold a root element.
TiXmlElement Parse(const std::string& xml) {
    TiXmlDocument doc;
    doc.Parse(xml.c_str());
    return *doc.RootElement();
}

// What the subscription commands hand on, as text: "q+1 7/1" (kind, change, secid/board).
struct Recorder {
    std::vector<std::string> calls;
    bool sent = true;
    // The callbacks hold a pointer to this recorder, so it has to outlive the sink and stay where
    // it is.
    SubscriptionSink Sink() {
        // Writes each nonzero kind of one change: quotes 1 for security 7 on board 2 of market 1
        // gives "b+1 7/2 1:ALFA". Two kinds set in the same record would run together as "q+1b+1",
        // so the expected texts also prove that a change carries a single kind.
        return {[this](const CUniSec& c) {
                    std::string kinds;
                    if (c.quotations) kinds += "q" + Signed(c.quotations);
                    if (c.quotes) kinds += "b" + Signed(c.quotes);
                    if (c.allTrades) kinds += "t" + Signed(c.allTrades);
                    calls.push_back(kinds + " " + std::to_string(c.secId) + "/" + std::to_string(c.boardId) + " " +
                                    std::to_string(c.market) + ":" + std::string(c.Code()));
                },
                [this] {
                    // Recorded in the same list as the changes, which lets a test check that
                    // sending comes once and after them.
                    calls.push_back("send");
                    return sent;
                },
                [this](std::string_view text) { calls.push_back("error " + Cp1251ToUtf8(std::string(text))); }};
    }
    // Adds the plus sign that to_string leaves out. Zero never gets here, since the sink tests
    // each count first.
    static std::string Signed(int32_t v) { return v > 0 ? "+" + std::to_string(v) : std::to_string(v); }
};

// Starts with "error " because the recorder puts that before each message; the rest is the UTF-8
// form of the command's text.
const char* const kFormat = "error Неверный формат команды. Не указаны необходимые параметры";

}  // namespace

TEST(SubscribeCommand, RecordsOneChangePerSecurityOfEachSectionThenSends) {
    Fixture f;
    struct Case {
        const char* name;
        std::string body;
        // Handed to the command as it is: 1 subscribes, -1 unsubscribes.
        int32_t change;
        std::vector<std::string> calls;
    };
    // The form, security or secid elements, is settled once for the whole command. A later section
    // holding only the other form adds nothing and gives no message, and an empty section is
    // reported only while no form is settled. The send step follows in each row, even when no
    // change was recorded.
    const Case cases[] = {
        {"no section", "", 1, {"send"}},
        {"security elements, the board as named",
         "<quotes><security><board>SMAL</board><seccode>ALFA</seccode></security>"
         "<security><board>TQBR</board><seccode>BETA</seccode></security></quotes>",
         1,
         {"b+1 7/2 1:ALFA", "b+1 300/1 1:BETA", "send"}},
        {"secid elements, the main board; unsubscribe",
         "<alltrades><secid>7</secid></alltrades><quotations><secid>300</secid></quotations>",
         -1,
         {"t-1 7/1 1:ALFA", "q-1 300/1 1:BETA", "send"}},
        {"the first form fixes the command's: later secid elements are ignored",
         "<alltrades><security><board>TQBR</board><seccode>ALFA</seccode></security></alltrades>"
         "<quotes><secid>300</secid></quotes>",
         1,
         {"t+1 7/1 1:ALFA", "send"}},
        {"both forms in one section: the security elements count",
         "<quotes><secid>300</secid><security><board>TQBR</board><seccode>ALFA</seccode></security></quotes>",
         1,
         {"b+1 7/1 1:ALFA", "send"}},
        {"an unknown security and a bad secid cost a message each, not the command",
         "<quotations><secid>12a</secid><secid>77</secid><secid>7</secid></quotations>",
         1,
         {"error Неверное значение элемента 'secid'.", "error Инструмент не найден (secid=77)", "q+1 7/1 1:ALFA",
          "send"}},
        {"an empty section before any form",
         "<quotations/><quotes><secid>7</secid></quotes>",
         1,
         {kFormat, "b+1 7/1 1:ALFA", "send"}},
        {"an empty section after a form",
         "<alltrades><secid>7</secid></alltrades><quotations/>",
         1,
         {"t+1 7/1 1:ALFA", "send"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorder is new for each row but the cache is shared. Two rows expect the same "b+1
        // 7/1 1:ALFA", so the command hands on the change as asked, without comparing it with
        // earlier rows.
        Recorder r;
        std::string output;
        // True even for the rows with error messages: those go to the client through the sink and
        // leave output empty. Only the send step decides the result here.
        EXPECT_TRUE(ChangeSubscription(Parse("<command id=\"subscribe\">" + c.body + "</command>"), f.cache, c.change,
                                       r.Sink(), output));
        EXPECT_EQ(r.calls, c.calls);
        EXPECT_EQ(output, "");
    }
}

// Nothing sent is never a success: the changes may wait, the answer says so.
TEST(SubscribeCommand, FailsWhenTheChangesWereNotSent) {
    Fixture f;
    Recorder r;
    r.sent = false;
    std::string output;
    EXPECT_FALSE(ChangeSubscription(Parse("<command><quotes><secid>7</secid></quotes></command>"), f.cache, 1, r.Sink(),
                                    output));
    // The change reached the sink before the send failed, and the failure does not take it back:
    // no opposite change follows.
    EXPECT_EQ(r.calls, (std::vector<std::string>{"b+1 7/1 1:ALFA", "send"}));
    EXPECT_EQ(output, "The request was not sent to the server.");
}

namespace {

// One command and its expected end. When result is false, filter and list are fillers, because the
// callback must not run at all.
struct TicksCase {
    const char* name;
    std::string xml;
    bool result;
    std::string output;
    uint8_t filter;
    std::vector<TicksSubscriptionEntry> list;
};

}  // namespace

TEST(SubscribeTicksCommand, ReadsEitherFormAndStopsAtTheFirstFailedCheck) {
    Fixture f;
    const std::string tqbr = "<board>TQBR</board><seccode>ALFA</seccode>";
    // The first security picks the form for the whole command: attributes or child elements, for
    // the filter as well. In the attribute form a filter other than "true" counts as off, as "yes"
    // does, and an empty tradeno reads as 0; in the element form a missing filter is an error. The
    // tradeno 9000000000 does not fit in 32 bits, so it shows that the wider value is kept. A
    // secid alone leads to the main board, hence {300, 1, 12}.
    const TicksCase cases[] = {
        {"no security, filter attribute", "<command filter=\"true\"/>", true, "", 1, {}},
        {"no security, no filter", "<command/>", true, "", 0, {}},
        {"attribute form",
         "<command filter=\"yes\"><security secid=\"300\" tradeno=\"12\"/>"
         "<security board=\"SMAL\" seccode=\"ALFA\" tradeno=\"\"/></command>",
         true,
         "",
         0,
         {{300, 1, 12}, {7, 2, 0}}},
        {"element form",
         "<command><security>" + tqbr +
             "<tradeno>9000000000</tradeno></security>"
             "<filter>true</filter></command>",
         true,
         "",
         1,
         {{7, 1, 9000000000}}},
        {"element form without filter",
         "<command><security>" + tqbr + "<tradeno>1</tradeno></security></command>",
         false,
         "Cannot find filter element.",
         0,
         {}},
        {"element form without tradeno",
         "<command><security>" + tqbr + "</security><filter>true</filter></command>",
         false,
         "Cannot find tradeno element.",
         0,
         {}},
        {"negative tradeno",
         "<command><security secid=\"7\" tradeno=\"-5\"/></command>",
         false,
         "tradeno have to be a number.",
         0,
         {}},
        {"tradeno with a letter",
         "<command><security secid=\"7\" tradeno=\"12a\"/></command>",
         false,
         "tradeno have to be a number.",
         0,
         {}},
        {"tradeno past 64 bits",
         "<command><security secid=\"7\" tradeno=\"99999999999999999999\"/></command>",
         false,
         "tradeno have to be a number.",
         0,
         {}},
        {"no tradeno attribute",
         "<command><security secid=\"7\"/></command>",
         false,
         "Cannot find tradeno attribute.",
         0,
         {}},
        {"a security without attributes", "<command><security/></command>", false, "Wrong security format.", 0, {}},
        {"the second in the other form fails in the first's",
         "<command><security>" + tqbr +
             "<tradeno>1</tradeno></security>"
             "<security secid=\"7\" tradeno=\"1\"/><filter>true</filter></command>",
         false,
         "Не указан элемент \"board\"",
         0,
         {}},
        {"an unknown security",
         "<command><security secid=\"77\" tradeno=\"1\"/></command>",
         false,
         "Инструмент не найден (secid=77)",
         0,
         {}},
    };
    for (const TicksCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A list and not a single value, so that a second call of the callback would be noticed.
        std::vector<std::pair<uint8_t, std::vector<TicksSubscriptionEntry>>> sent;
        std::string output;
        // The callback here always reports success, so a false result can come only from the
        // checks on the command.
        const bool result = RequestTicks(
            Parse(c.xml), f.cache,
            [&](uint8_t filter, const std::vector<TicksSubscriptionEntry>& list) {
                sent.emplace_back(filter, list);
                return true;
            },
            output);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(Cp1251ToUtf8(output), c.output);
        if (c.result) {
            // Ends the test if the callback did not run exactly once, since the next lines read
            // the first entry.
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].first, c.filter);
            EXPECT_EQ(sent[0].second, c.list);
        } else {
            // Nothing is sent in part: in the row with two forms the first security is valid, yet
            // its entry is not sent once the second fails.
            EXPECT_TRUE(sent.empty());
        }
    }
    // Not sent by the session (before the first snapshot, a failed exchange): no success.
    std::string output;
    // A command without securities passes the checks, as the first row shows, so the false comes
    // from the callback alone.
    EXPECT_FALSE(RequestTicks(
        Parse("<command filter=\"true\"/>"), f.cache,
        [](uint8_t, const std::vector<TicksSubscriptionEntry>&) { return false; }, output));
    EXPECT_EQ(output, "The request was not sent to the server.");
}

namespace {

struct HistoryCase {
    const char* name;
    std::string xml;
    std::string output;  // empty: sent
};

}  // namespace

TEST(GetHistoryDataCommand, RefusesWhatItCannotSendAsAsked) {
    Fixture f;
    const std::string security = "<security><board>SMAL</board><seccode>ALFA</seccode></security>";
    // Apart from the field under test, a row is mostly valid, so its message points to one check.
    // A sign makes a value not a number, while digits too large for the field are out of range. An
    // empty period does pass as a number, 0, and fails only because no such kind is stored. A
    // security element switches to the element form, where the attributes of the command no longer
    // count, so period is reported absent.
    const HistoryCase cases[] = {
        {"no period", "<command secid=\"7\" count=\"1\" reset=\"true\"/>", "'period' is absent"},
        {"period not a number", "<command secid=\"7\" period=\"1m\" count=\"1\" reset=\"true\"/>",
         "'period isn't a number."},
        {"no count", "<command secid=\"7\" period=\"1\" reset=\"true\"/>", "'count' is absent."},
        {"count not a number", "<command secid=\"7\" period=\"1\" count=\"-1\" reset=\"true\"/>",
         "'count' isn't a number."},
        {"no reset", "<command secid=\"7\" period=\"1\" count=\"1\"/>", "'reset' isn't specified."},
        {"reset TRUE", "<command secid=\"7\" period=\"1\" count=\"1\" reset=\"TRUE\"/>",
         "'reset' isn't a logic value."},
        // Cut to 8 and 16 bits these would ask for kind 1 and for 100 candles.
        {"period 257", "<command secid=\"7\" period=\"257\" count=\"1\" reset=\"true\"/>",
         "'period' is out of range (0 to 255)."},
        {"count 65636", "<command secid=\"7\" period=\"1\" count=\"65636\" reset=\"true\"/>",
         "'count' is out of range (0 to 65535)."},
        {"count past 64 bits", "<command secid=\"7\" period=\"1\" count=\"99999999999999999999\" reset=\"true\"/>",
         "'count' is out of range (0 to 65535)."},
        {"no such kind", "<command secid=\"7\" period=\"2\" count=\"1\" reset=\"true\"/>", "Incorrect period value"},
        {"empty period: kind 0", "<command secid=\"7\" period=\"\" count=\"1\" reset=\"true\"/>",
         "Incorrect period value"},
        {"attributes beside a security element",
         "<command period=\"1\" count=\"1\" reset=\"true\">" + security + "</command>", "'period' is absent"},
        {"no secid", "<command period=\"1\" count=\"1\" reset=\"true\"/>", "Не указан элемент \"secid\""},
        {"unknown secid", "<command secid=\"77\" period=\"1\" count=\"1\" reset=\"true\"/>",
         "Инструмент не найден (secid=77)"},
    };
    for (const HistoryCase& c : cases) {
        SCOPED_TRACE(c.name);
        int sent = 0;
        std::string output;
        // The callback would report success, so the refusal must come from the checks; the counter
        // proves that they ran before anything was sent.
        EXPECT_FALSE(RequestHistory(
            Parse(c.xml), f.cache,
            [&](const CHistoryRequest&) {
                ++sent;
                return true;
            },
            output));
        EXPECT_EQ(Cp1251ToUtf8(output), c.output);
        EXPECT_EQ(sent, 0);
    }
}

TEST(GetHistoryDataCommand, ContinuesASubscribedKindAndCountsAUseOnlyWhenSent) {
    Fixture f;
    // Uses the secondary board, so its uses are counted apart from those of the attribute form
    // below, which lands on the main board.
    const std::string element =
        "<command><security><board>SMAL</board><seccode>ALFA</seccode></security>"
        "<period>5</period><count>300</count><reset>false</reset></command>";
    std::vector<CHistoryRequest> requests;
    bool sends = false;
    // Reads sends by reference, so changing that variable later turns the same callback from
    // failing to succeeding. The request is recorded in both cases.
    auto send = [&](const CHistoryRequest& r) {
        requests.push_back(r);
        return sends;
    };
    std::string output;
    // Not sent: a failure, and no use counted, so that a retry starts afresh.
    EXPECT_FALSE(RequestHistory(Parse(element), f.cache, send, output));
    EXPECT_EQ(output, "The request was not sent to the server.");
    // A use counted here would make the next request look like a continuation: it would carry
    // position 0 where the loop below expects -1.
    EXPECT_EQ(f.Uses(7, 2, 5), 0);
    sends = true;
    // The same command twice: the first one sent finds no use and asks from -1, the second finds
    // the use left by the first and asks from 0. The count stays at 1, so repeating a request does
    // not add uses.
    for (const int32_t position : {-1, 0}) {
        // Still holds the message of the failed attempt, which would otherwise be printed if this
        // call failed.
        output.clear();
        EXPECT_TRUE(RequestHistory(Parse(element), f.cache, send, output)) << output;
        EXPECT_EQ(requests.back().position, position);
        EXPECT_EQ(f.Uses(7, 2, 5), 1);
    }
    EXPECT_EQ(requests.back().secid, 7);
    EXPECT_EQ(requests.back().board, 2);
    EXPECT_EQ(requests.back().kind, 5);
    // More than one byte can hold: a count cut to 8 bits would be 44.
    EXPECT_EQ(requests.back().count, 300);
    EXPECT_EQ(requests.back().last, 0);
    // reset "true" starts afresh; the attribute form is on the main board.
    EXPECT_TRUE(RequestHistory(Parse("<command secid=\"7\" period=\"5\" count=\"10\" reset=\"true\"/>"), f.cache, send,
                               output));
    EXPECT_EQ(requests.back().board, 1);
    EXPECT_EQ(requests.back().position, -1);
    // The count belongs to the board as well as to the kind: this is the first use on board 1,
    // although board 2 already has one.
    EXPECT_EQ(f.Uses(7, 1, 5), 1);
    EXPECT_TRUE(RequestHistory(Parse("<command secid=\"7\" period=\"5\" count=\"10\" reset=\"true\"/>"), f.cache, send,
                               output));
    // Board 1 now has a use of kind 5, so with reset "false" this would continue from 0; reset
    // "true" overrides that.
    EXPECT_EQ(requests.back().position, -1);
    // A request for no candles starts no use.
    EXPECT_TRUE(RequestHistory(Parse("<command secid=\"300\" period=\"1\" count=\"0\" reset=\"false\"/>"), f.cache,
                               send, output));
    // The request was sent, as the true result shows, so the zero count of candles is what keeps
    // the use from being recorded.
    EXPECT_EQ(f.Uses(300, 1, 1), 0);
}
