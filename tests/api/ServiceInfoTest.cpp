// GetServiceInfo's answers with its clock and the queue given.
#include <gtest/gtest.h>

#include <tinyxml.h>

#include "common/CallbackQueue.h"
#include "api/ServiceInfo.h"
#include "common/TextBoundary.h"

using namespace qxa;

namespace {

// What one call gave back. The text is a copy, so the answer's buffer can be released at once;
// touched tells whether the call wrote to the answer pointer at all.
struct Answer {
    int code;
    std::string text;
    bool touched;
};

const unsigned char* U(const char* s) { return reinterpret_cast<const unsigned char*>(s); }

// One call a minute after the previous one, so that the throttle lets it through.
Answer Ask(const char* request, CallbackQueue* queue) {
    // A new counter for each call keeps the rows of a table from throttling one another.
    std::atomic<uint32_t> previous{0};
    // A marker address, only compared and never written through. It differs from null, so a call
    // that sets the answer to null can be told from one that leaves it alone.
    unsigned char* untouched = reinterpret_cast<unsigned char*>(const_cast<char*>("untouched"));
    unsigned char* answer = untouched;
    const int code = AnswerServiceInfo(U(request), &answer, 60000, previous, queue);
    Answer a{code, "<null>", answer != untouched};
    // Only a buffer that the call itself supplied may be read and released; the marker is a string
    // literal and must not reach FreeClientString. In the other cases the text stays "<null>".
    if (answer && answer != untouched) {
        a.text = reinterpret_cast<char*>(answer);
        FreeClientString(reinterpret_cast<char*>(answer));
    }
    return a;
}

TEST(ServiceInfoAnswer, EveryCodeWithItsAnswer) {
    CallbackQueue queue;
    // Three messages of 10, 20 and 30 characters make the expected figures: queue_size 3 and
    // queue_mem_used 60. Asking does not take messages out, so all rows can share the queue.
    queue.Push(ClientMessage(std::string(10, 'a')));
    queue.Push(ClientMessage(std::string(20, 'b')));
    queue.Push(ClientMessage(std::string(30, 'c')));
    struct Case {
        const char* request;
        int code;
        const char* answer;
    } const cases[] = {
        {"<request><value>version</value><value>queue_size</value></request>", 0,
         "<service_info><version>6.19.2.21.8</version><queue_size>3</queue_size></service_info>"},
        {"<request><value>queue_mem_used</value></request>", 0,
         "<service_info><queue_mem_used>60</queue_mem_used></service_info>"},
        // A key asked twice is answered twice, in the order of the request.
        {"<request><value>queue_size</value><value>version</value><value>queue_size</value></request>", 0,
         "<service_info><queue_size>3</queue_size><version>6.19.2.21.8</version><queue_size>3</queue_size>"
         "</service_info>"},
        {"<request/>", 3, "<error>Empty request</error>"},
        {"<other><value>version</value></other>", 3, "<error>Empty request</error>"},
        {"<request><value/></request>", 3, "<error>Empty value text</error>"},
        {"<request><value>foo</value></request>", 3, "<error>Unknown parameter \"foo\"</error>"},
        {"<request><value>Version</value></request>", 3, "<error>Unknown parameter \"Version\"</error>"},
        {"<request><value>version</value><value>bar</value></request>", 3, "<error>Unknown parameter \"bar\"</error>"},
        // The parser's own descriptions.
        {"not xml <", 2, "<error>Error document empty.</error>"},
        {"<request", 2, "<error>Failed to read Element name</error>"},
    };
    for (const Case& c : cases) {
        const Answer a = Ask(c.request, &queue);
        EXPECT_EQ(a.code, c.code) << c.request;
        EXPECT_EQ(a.text, c.answer) << c.request;
    }
    // Without a dispatcher there is no queue.
    EXPECT_EQ(Ask("<request><value>queue_size</value><value>queue_mem_used</value></request>", nullptr).text,
              "<service_info><queue_size>N/A</queue_size><queue_mem_used>N/A</queue_mem_used></service_info>");
}

TEST(ServiceInfoAnswer, AKeyWithMarkupCannotBreakTheAnswer) {
    // The parser turns the key back into raw markup, so the answer has to escape it again before
    // quoting it. Otherwise the key would close the error element early and open one of its own.
    const Answer a = Ask("<request><value>&lt;/error&gt;&lt;x a=\"1\"&gt;&amp;</value></request>", nullptr);
    EXPECT_EQ(a.code, 3);
    EXPECT_EQ(a.text, "<error>Unknown parameter \"&lt;/error&gt;&lt;x a=&quot;1&quot;&gt;&amp;\"</error>");
    TiXmlDocument doc;
    doc.Parse(a.text.c_str());
    ASSERT_FALSE(doc.Error());
    ASSERT_NE(doc.RootElement(), nullptr);
    EXPECT_EQ(doc.RootElement()->FirstChildElement(), nullptr);
    EXPECT_STREQ(doc.RootElement()->GetText(), "Unknown parameter \"</error><x a=\"1\">&\"");
}

TEST(ServiceInfoAnswer, NullArguments) {
    std::atomic<uint32_t> previous{0};
    unsigned char* answer = reinterpret_cast<unsigned char*>(const_cast<char*>("untouched"));
    // The pointer is cleared even though the request is refused, so the caller is not left with an
    // old address to read or release.
    EXPECT_EQ(AnswerServiceInfo(nullptr, &answer, 10000, previous, nullptr), 4);
    EXPECT_EQ(answer, nullptr);
    EXPECT_EQ(AnswerServiceInfo(U("<request/>"), nullptr, 20000, previous, nullptr), 5);
    // The call refused with code 5 still counted: its tick is now the stored one. The two ticks
    // are 10000 apart, so the throttle did not interfere.
    EXPECT_EQ(previous.load(), 20000u);
}

TEST(ServiceInfoAnswer, ThrottleCountsEveryCallAndWraps) {
    // The steps share this counter, so their order matters: each is judged against the last call
    // that was let through. Ticks slightly behind the stored one are refused, 0x300 being 136
    // behind 0x388, while 0xFFFFF000 passes although, modulo 2^32, it is only 14096 behind 10000.
    std::atomic<uint32_t> previous{0};
    unsigned char* answer = nullptr;
    const unsigned char* request = U("<request><value>version</value></request>");
    struct Step {
        uint32_t tick;
        int code;
    } const steps[] = {
        {4999, 6},                                             // within 5000 ms of the initial 0
        {5000, 0},        {9999, 6},                           // refused calls do not move the previous call
        {10000, 0},       {0xFFFFF000u, 0}, {0x00000100u, 6},  // 4352 ms later, across the wrap
        {0x00000388u, 0},                                      // 5000 ms after 0xFFFFF000
        {0x00000300u, 6},  // a tick taken just before the stored one: a call made at the same time
    };
    for (const Step& s : steps) {
        // The buffer of the previous round has been released. Without this reset, a refused call
        // that leaves the pointer alone would have it released a second time.
        answer = nullptr;
        EXPECT_EQ(AnswerServiceInfo(request, &answer, s.tick, previous, nullptr), s.code) << s.tick;
        FreeClientString(reinterpret_cast<char*>(answer));
    }
    // A failed call counts: the next one within 5000 ms is refused.
    EXPECT_EQ(AnswerServiceInfo(U("not xml"), &answer, 20000, previous, nullptr), 2);
    FreeClientString(reinterpret_cast<char*>(answer));
    answer = nullptr;
    // The failed parse stored 20000, and 24999 is 4999 ms later. Had it not counted, the stored
    // tick would still be 0x388, which is 904, and this call would pass.
    EXPECT_EQ(AnswerServiceInfo(request, &answer, 24999, previous, nullptr), 6);
    EXPECT_EQ(answer, nullptr);
}

}  // namespace
