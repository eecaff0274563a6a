// get_united_equity and get_united_go: the refusals, the failure texts of each
// member, and the one-figure message.
#include "commands/UnitedFigureCommands.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/CodePage.h"

using namespace qxa;

namespace {

struct Outcome {
    bool ok;
    std::string message;
    std::string output;
    std::string askedUnion;
};

Outcome Ask(UnitedFigure figure, const char* xml, int32_t code, const char* error, bool withRecord = true) {
    TiXmlDocument doc;
    doc.Parse(xml);
    Outcome o;
    o.ok = BuildUnitedFigure(
        figure, *doc.RootElement(),
        [&](const std::string& unionCode, std::string& text, std::unique_ptr<CUnitedEquity>& result) {
            o.askedUnion = unionCode;
            text = error;
            if (withRecord) result = std::make_unique<CUnitedEquity>(CUnitedEquity{-0.004, 2.5});
            return code;
        },
        o.message, o.output);
    return o;
}

}  // namespace

TEST(UnitedFigure, EachMemberWritesItsFigure) {
    const Outcome equity = Ask(UnitedFigure::Equity, "<command union=\"U1\"/>", 0, "");
    EXPECT_TRUE(equity.ok);
    EXPECT_EQ(equity.askedUnion, "U1");
    EXPECT_EQ(equity.message, "<united_equity union=\"U1\"><equity>-0.00</equity></united_equity>");
    const Outcome go = Ask(UnitedFigure::Go, "<command union=\"U&lt;&amp;&gt;\"/>", 0, "");
    EXPECT_TRUE(go.ok);
    EXPECT_EQ(go.askedUnion, "U<&>");
    EXPECT_EQ(go.message, "<united_go union=\"U&lt;&amp;&gt;\"><go>2.50</go></united_go>");
}

TEST(UnitedFigure, Refusals) {
    const struct {
        UnitedFigure figure;
        const char* command;
        int32_t code;
        const char* error;
        bool withRecord;
        std::string refusal;
    } cases[] = {
        {UnitedFigure::Equity, "<command/>", 0, "", true, platform::Utf8ToCp1251("Не указан код юниона")},
        {UnitedFigure::Go, "<command union=\"\"/>", 0, "", true,
         platform::Utf8ToCp1251("Не указано значение кода юниона")},
        {UnitedFigure::Equity, "<command union=\"U9\"/>", -2005, "", true, "Wrong request parameters"},
        {UnitedFigure::Go, "<command union=\"U9\"/>", -2005, "Unknown union U9", true, "Unknown union U9"},
        {UnitedFigure::Equity, "<command union=\"U1\"/>", -2014, "", true, "United portfolio calculation failed"},
        {UnitedFigure::Go, "<command union=\"U1\"/>", -2014, "", true, "Failed to get portfolio mct"},
        {UnitedFigure::Equity, "<command union=\"U1\"/>", -2009, "Connection lost", true, "Connection lost"},
        {UnitedFigure::Equity, "<command union=\"U1\"/>", 0, "", false, "Failed to get portfolio mct"},
    };
    for (const auto& c : cases) {
        const Outcome o = Ask(c.figure, c.command, c.code, c.error, c.withRecord);
        EXPECT_FALSE(o.ok) << c.command;
        EXPECT_EQ(o.output, c.refusal) << c.command << " " << c.code;
        EXPECT_TRUE(o.message.empty()) << c.command;
    }
}
