// The news commands: their values, their answers from the news store, and the
// requests they hand on.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "api/CommandRegistry.h"
#include "cache/stores/TSCache.h"
#include "commands/NewsCommands.h"
#include "dispatcher/SrvDsp.h"

using namespace qxa;

namespace {

void AddHeader(CTSCache& cache, uint32_t newsId, uint8_t flags) {
    cache.Write([&](CacheStores& s) { s.news.AddHeader(newsId, flags); });
}

// A null value leaves the attribute out, while "" sets it with no text. The two must stay apart:
// GetOldNews answers "attribute not found" to the first and "must be an integer" to the second.
TiXmlElement Command(const char* id, const char* attribute, const char* value) {
    TiXmlElement element("command");
    element.SetAttribute("id", id);
    if (value) element.SetAttribute(attribute, value);
    return element;
}

// Keeps the requests and answers as told.
struct Sender {
    // The returned function holds this Sender by pointer, so the Sender must outlive it and stay
    // in place. It records the request before it answers, so a refused request is still counted.
    NewsRequestSender Fn() {
        return [this](const CNewsRequest& r) {
            sent.push_back(r);
            return answer;
        };
    }
    std::vector<CNewsRequest> sent;
    bool answer = true;
};

struct Case {
    const char* value;  // nullptr: no attribute
    bool outcome;
    std::string output;
    std::optional<CNewsRequest> request;
};

}  // namespace

// Ids 0, 42 and 2147483647 have headers, so these values get past the look-up and both range ends
// are tried with real entries; 43 has none and fails there. The flags 0x80 on 42 make no
// difference to its request.
TEST(NewsCommands, GetNewsBody) {
    CTSCache cache{nullptr};
    AddHeader(cache, 0, 0);
    AddHeader(cache, 42, 0x80);
    AddHeader(cache, 2147483647u, 0);
    const std::string range = "Attribute \"news_id\" must be in interval from 0 to 2147483647";
    // A found id is asked for as a range of one, 42 to 42. Leading blanks and trailing letters are
    // passed over, so " 42xyz" is 42. The last range case has 20 digits and does not fit 64 bits;
    // it must give the range text and not wrap round to some valid id.
    const Case cases[] = {
        {nullptr, false, "\"news_id\" attribute not found", {}},
        {"42", true, "", CNewsRequest{42, 42, 1, 2}},
        {" 42xyz", true, "", CNewsRequest{42, 42, 1, 2}},
        {"0", true, "", CNewsRequest{0, 0, 1, 2}},
        {"abc", true, "", CNewsRequest{0, 0, 1, 2}},  // no number reads as 0
        {"2147483647", true, "", CNewsRequest{2147483647u, 2147483647u, 1, 2}},
        {"-1", false, range, {}},
        {"2147483648", false, range, {}},
        {"99999999999999999999", false, range, {}},
        {"43", false, "Header with id = 43 not found", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(none)");
        Sender sender;
        std::string output;
        EXPECT_EQ(GetNewsBody(Command("get_news_body", "news_id", c.value), cache, sender.Fn(), output), c.outcome);
        EXPECT_EQ(output, c.output);
        ASSERT_EQ(sender.sent.size(), c.request ? 1u : 0u);
        if (c.request) {
            EXPECT_EQ(sender.sent[0], *c.request);
        }
    }
}

TEST(NewsCommands, GetOldNews) {
    const std::string range = "News count must be in interval from 1 to 100. Received value is ";
    const uint32_t all = 2147483647u;
    struct OldCase {
        int64_t oldest;  // -1: no header known
        Case c;
    };
    // With 1000 as the oldest id and a count of 20 the request starts at 1000 - 20 = 980. With 7
    // the same sum would be -13, so the start is held at 0 while the count stays 20. Text with no
    // digits is refused here, unlike news_id, where "abc" reads as 0.
    const OldCase cases[] = {
        {-1, {nullptr, false, "\"count\" attribute not found", {}}},
        {-1, {"abc", false, "\"count\" attribute must be an integer", {}}},
        {-1, {"", false, "\"count\" attribute must be an integer", {}}},
        {-1, {"+", false, "\"count\" attribute must be an integer", {}}},
        {-1, {"0", false, range + "0", {}}},
        {-1, {"101", false, range + "101", {}}},
        {-1, {"-5", false, range + "-5", {}}},
        {-1, {"20", true, "", CNewsRequest{0, all, 20, 1}}},
        {-1, {" 5x", true, "", CNewsRequest{0, all, 5, 1}}},
        {1000, {"20", true, "", CNewsRequest{980, 1000, 20, 1}}},
        {7, {"20", true, "", CNewsRequest{0, 7, 20, 1}}},
        {7, {"100", true, "", CNewsRequest{0, 7, 100, 1}}},
        {0, {"3", true, "", CNewsRequest{0, all, 3, 1}}},  // an oldest id of 0 asks for everything
    };
    for (const OldCase& oc : cases) {
        const Case& c = oc.c;
        SCOPED_TRACE(std::string(c.value ? c.value : "(none)") + " oldest " + std::to_string(oc.oldest));
        CTSCache cache{nullptr};
        if (oc.oldest >= 0) {
            AddHeader(cache, static_cast<uint32_t>(oc.oldest), 0);
            // A second, higher id shows that the lowest one sets the range: for 1000 and 1050 the
            // request must end at 1000.
            AddHeader(cache, static_cast<uint32_t>(oc.oldest) + 50, 0);
        }
        Sender sender;
        std::string output;
        EXPECT_EQ(GetOldNews(Command("get_old_news", "count", c.value), cache, sender.Fn(), output), c.outcome);
        EXPECT_EQ(output, c.output);
        ASSERT_EQ(sender.sent.size(), c.request ? 1u : 0u);
        if (c.request) {
            EXPECT_EQ(sender.sent[0], *c.request);
        }
    }
}

// A request that was not sent fails without a message; a failure inside gives its text.
TEST(NewsCommands, NotSentAndFailures) {
    CTSCache cache{nullptr};
    // Without this header GetNewsBody would stop at its look-up, and the refusal of the sender
    // would not be tried.
    AddHeader(cache, 5, 0);
    Sender refusing;
    refusing.answer = false;
    std::string output;
    EXPECT_FALSE(GetNewsBody(Command("get_news_body", "news_id", "5"), cache, refusing.Fn(), output));
    EXPECT_EQ(output, "");
    EXPECT_FALSE(GetOldNews(Command("get_old_news", "count", "5"), cache, refusing.Fn(), output));
    EXPECT_EQ(output, "");
    EXPECT_EQ(refusing.sent.size(), 2u);

    const NewsRequestSender throwing = [](const CNewsRequest&) -> bool {
        throw std::runtime_error("RQ_GETNEWS write failed");
    };
    EXPECT_FALSE(GetNewsBody(Command("get_news_body", "news_id", "5"), cache, throwing, output));
    EXPECT_EQ(output, "RQ_GETNEWS write failed");
    // An int has no what(), so there is no text to pass on and the answer falls back to a fixed
    // one. Neither exception may leave the command.
    const NewsRequestSender odd = [](const CNewsRequest&) -> bool { throw 7; };
    output.clear();
    EXPECT_FALSE(GetOldNews(Command("get_old_news", "count", "5"), cache, odd, output));
    EXPECT_EQ(output, "Unknown error");
}

// Registered as commands of the Ready state, over the news store of the dispatcher's cache.
TEST(NewsCommands, RegisteredForTheReadyState) {
    xclog::Logger logger;
    CSrvDsp dsp(logger);
    CommandRegistry registry(dsp);
    RegisterCommands(registry, dsp);
    for (const char* id : {"get_news_body", "get_old_news"}) {
        EXPECT_EQ(registry.Find(id).flags, kNeedsReady) << id;
        // Both ids get a count, so get_news_body lacks its news_id. The answer still speaks of the
        // connection, which shows that the state check comes before the handler.
        TiXmlElement element = Command(id, "count", "5");
        std::string result;
        EXPECT_FALSE(registry.Dispatch(id, element, result));
        EXPECT_EQ(
            result,
            "<result success=\"false\"><message>Cannot process this command without connection.</message></result>");
    }
    // The handlers answer from the cache's store (called here as the registry would once Ready).
    AddHeader(dsp.Cache(), 11, 0);
    std::string output;
    TiXmlElement unknown = Command("get_news_body", "news_id", "12");
    EXPECT_FALSE(GetNewsBodyCommand(dsp, unknown, output));
    EXPECT_EQ(output, "Header with id = 12 not found");
    output.clear();
    TiXmlElement known = Command("get_news_body", "news_id", "11");
    EXPECT_FALSE(GetNewsBodyCommand(dsp, known, output));  // no session: nothing is sent
    EXPECT_EQ(output, "");
}
