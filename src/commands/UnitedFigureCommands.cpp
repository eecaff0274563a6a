/*
 * Answers two commands that each report one figure of a union's portfolio, its equity or its
 * margin. Both handlers go through SendUnitedFigure, which binds the calculation to the session
 * and lets BuildUnitedFigure check the request, run the calculation and write the XML. The message
 * goes to the client only on success; on failure the handler returns false with the reason in
 * output.
 */
#include "commands/UnitedFigureCommands.h"

#include "commands/AnswerXml.h"
#include "commands/UnitedPortfolioCalc.h"
#include "dispatcher/CommandContext.h"
#include "platform/Cp1251Literal.h"
#include "tradeclient/portfolio/UnitedPortfolio.h"

namespace qxa {

namespace {

using namespace platform::literals;

struct Member {
    const char* root;
    const char* child;
    const char* failed;  // a failure other than a refused parameter, without a text
};

Member MemberOf(UnitedFigure figure) {
    if (figure == UnitedFigure::Equity) return {"united_equity", "equity", "United portfolio calculation failed"};
    return {"united_go", "go", "Failed to get portfolio mct"};
}

bool SendUnitedFigure(UnitedFigure figure, CommandContext& context, const TiXmlElement& command, std::string& output) {
    std::string message;
    if (!BuildUnitedFigure(figure, command, TradeClientEquityCalc(context.TradeClient()), message, output))
        return false;
    context.SendToClient(message);
    return true;
}

}  // namespace

bool BuildUnitedFigure(UnitedFigure figure, const TiXmlElement& command, const UnitedEquityCalc& calc,
                       std::string& message, std::string& output) {
    const Member member = MemberOf(figure);
    const char* unionCode = command.Attribute("union");
    // An absent attribute and an empty one are told apart, each refused with its own text before
    // the calculation runs.
    if (!unionCode) {
        output = std::string(u8"Не указан код юниона"_w1251);
        return false;
    }
    if (!*unionCode) {
        output = std::string(u8"Не указано значение кода юниона"_w1251);
        return false;
    }
    std::string error;
    std::unique_ptr<CUnitedEquity> result;
    const int32_t code = calc(unionCode, error, result);
    if (code != 0) {
        output = PortfolioFailureText(code, error, "Wrong request parameters", member.failed);
        return false;
    }
    // A zero code without a record is still a refusal; without this check the figure below would
    // be read through a null pointer.
    if (!result) {
        output = error.empty() ? "Failed to get portfolio mct" : error;
        return false;
    }
    std::string out = "<";
    out += member.root;
    answer::Attribute(out, "union", unionCode);
    out += '>';
    answer::Fixed(out, member.child, figure == UnitedFigure::Equity ? result->equity : result->go, 2);
    out.append("</").append(member.root).append(1, '>');
    // Assigned only here, so a refusal leaves the caller's message as it was.
    message = std::move(out);
    return true;
}

UnitedEquityCalc TradeClientEquityCalc(CTSClient& session) {
    // The session is captured by reference, so it must outlive the returned function;
    // SendUnitedFigure uses the function within one call.
    return [&session](const std::string& unionCode, std::string& error, std::unique_ptr<CUnitedEquity>& result) {
        return GetUnitedEquity(session, unionCode, error, result);
    };
}

bool GetUnitedEquityCommand(CommandContext& context, TiXmlElement& command, std::string& output) {
    return SendUnitedFigure(UnitedFigure::Equity, context, command, output);
}

bool GetUnitedGoCommand(CommandContext& context, TiXmlElement& command, std::string& output) {
    return SendUnitedFigure(UnitedFigure::Go, context, command, output);
}

}  // namespace qxa
