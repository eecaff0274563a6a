// GetServiceInfo through the export. Calls closer than 5 s apart are refused, and
// each test runs in its own process, so each test makes one answered call.
#include <gtest/gtest.h>

#include "Support.h"

using namespace e2e;

namespace {

// One call's outcome: the returned code, and the answer text as Take() gives it.
struct Answer {
    int code;
    std::string text;
};

Answer Ask(const char* request) {
    unsigned char* answer = nullptr;
    // The call is a statement of its own because it fills `answer`, which the next line reads.
    const int code = GetServiceInfo(reinterpret_cast<const unsigned char*>(request), &answer);
    return {code, Take(reinterpret_cast<char*>(answer))};
}

TEST(ServiceInfo, AnswersTheValuesInTheirOrderAndThenThrottles) {
    // `version` is asked for twice, at both ends, so the reply must keep the request's order and
    // repeat duplicates instead of merging them.
    const Answer a =
        Ask("<request><value>version</value><value>queue_size</value><value>queue_mem_used</value>"
            "<value>version</value></request>");
    EXPECT_EQ(a.code, 0);
    // Nothing is queued; the library need not be initialised.
    EXPECT_EQ(a.text,
              "<service_info><version>6.19.2.21.8</version><queue_size>0</queue_size>"
              "<queue_mem_used>0</queue_mem_used><version>6.19.2.21.8</version></service_info>");
    // A non-null marker: if the refused call wrote anything to the address, even null, the pointer
    // comparison below would fail.
    unsigned char* untouched = reinterpret_cast<unsigned char*>(const_cast<char*>("untouched"));
    unsigned char* answer = untouched;
    EXPECT_EQ(
        GetServiceInfo(reinterpret_cast<const unsigned char*>("<request><value>version</value></request>"), &answer),
        6);
    EXPECT_EQ(answer, untouched);
}

TEST(ServiceInfo, UnknownParameter) {
    // The parser turns `&lt;` into `<`, and the error must escape it again to stay well-formed
    // XML.
    const Answer a = Ask("<request><value>foo&lt;</value></request>");
    EXPECT_EQ(a.code, 3);
    EXPECT_EQ(a.text, "<error>Unknown parameter \"foo&lt;\"</error>");
}

TEST(ServiceInfo, EmptyRequest) {
    const Answer a = Ask("<request/>");
    EXPECT_EQ(a.code, 3);
    EXPECT_EQ(a.text, "<error>Empty request</error>");
}

TEST(ServiceInfo, EmptyValueText) {
    const Answer a = Ask("<request><value/></request>");
    EXPECT_EQ(a.code, 3);
    EXPECT_EQ(a.text, "<error>Empty value text</error>");
}

TEST(ServiceInfo, NotXml) {
    const Answer a = Ask("not xml <");
    EXPECT_EQ(a.code, 2);
    // Searching backwards from position 0 can match only at the start, so this checks the prefix
    // and leaves the parser's wording open.
    EXPECT_EQ(a.text.rfind("<error>", 0), 0u);
}

TEST(ServiceInfo, NestingTooDeepIsNotXml) {
    std::string deep = "<request>";
    // About 1.4 MB of tags, none closed; the expected text shows that the depth limit stops the
    // parse before the missing end tags matter.
    for (int i = 0; i < 200000; ++i) deep += "<value>";
    const Answer a = Ask(deep.c_str());
    EXPECT_EQ(a.code, 2);
    EXPECT_EQ(a.text, "<error>Error document too deeply nested.</error>");
}

TEST(ServiceInfo, NullRequestAndNullAnswerAddress) {
    unsigned char* answer = reinterpret_cast<unsigned char*>(const_cast<char*>("untouched"));
    EXPECT_EQ(GetServiceInfo(nullptr, &answer), 4);
    // Unlike a throttled call, a null request overwrites the caller's pointer with null.
    EXPECT_EQ(answer, nullptr);
}

TEST(ServiceInfo, NullAnswerAddressCountsAsACall) {
    // With a valid address this request gives 3, so 5 shows that the null address is reported
    // first.
    EXPECT_EQ(GetServiceInfo(reinterpret_cast<const unsigned char*>("<request/>"), nullptr), 5);
    unsigned char* answer = nullptr;
    // Code 6 instead of 3: the failed call above already started the 5 s interval.
    EXPECT_EQ(GetServiceInfo(reinterpret_cast<const unsigned char*>("<request/>"), &answer), 6);
}

}  // namespace
