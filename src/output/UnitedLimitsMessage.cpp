#include "output/UnitedLimitsMessage.h"

#include "common/FixedText.h"
#include "common/XmlEscape.h"

namespace qxa {

namespace {

// The market bit of the derivatives market's money rows.
constexpr uint32_t kDerivativesMoneyBit = 0x10;

void Figure(std::string& out, const char* name, double value) {
    out.append(1, '<').append(name).append(1, '>').append(DoubleToFixedString(value, 2));
    out.append("</").append(name).append(1, '>');
}

}  // namespace

std::string UnitedLimitsMessage(const CUnitedPortfolio& portfolio, std::string_view unionCode,
                                const std::vector<std::string>& memberCodes) {
    double vm = 0, finres = 0;
    for (const CUnitedMoneyRow& row : portfolio.money) {
        if (!(row.marketBit & kDerivativesMoneyBit)) continue;
        vm = row.vm;
        finres = row.finres;
        break;
    }
    const double free = portfolio.cover - portfolio.initReq;
    const std::string code = XmlEscape(unionCode);
    std::string out = "<positions><united_limits union=\"" + code + "\">";
    Figure(out, "open_equity", portfolio.openEquity);
    Figure(out, "equity", portfolio.equity);
    Figure(out, "requirements", portfolio.initReq);
    Figure(out, "free", free);
    Figure(out, "vm", vm);
    Figure(out, "finres", finres);
    Figure(out, "go", portfolio.go);
    out += "</united_limits>";
    for (const std::string& member : memberCodes) {
        if (member.empty()) continue;
        out.append("<forts_money><client>").append(XmlEscape(member)).append("</client><union>");
        out.append(code).append("</union>");
        if (portfolio.equity != 0.0) Figure(out, "current", portfolio.equity);
        if (free != 0.0) Figure(out, "free", free);
        out += "</forts_money>";
    }
    out += "</positions>";
    return out;
}

}  // namespace qxa
