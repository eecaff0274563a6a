#pragma once
// Securities, clients and log reading shared by the risk template tests.
#include <string>
#include <string_view>
#include <vector>

#include "model/FixedChars.h"
#include "model/SecurityData.h"
#include "risk/RiskClient.h"
#include "support/LogFiles.h"

namespace risktest {

using namespace qxa;

// A security that trades, may be bought on margin and sold short and takes
// market orders, on one primary board of `decimals` decimals.
inline CSecurityData Security(uint16_t secid, uint8_t market, std::string_view code, char classLetter = 'E',
                              uint8_t decimals = 2, double pointCost = 0.1) {
    CSecurityData s;
    s.m_wSymbol = secid;
    s.m_byMarket = market;
    SetFixedChars(s.m_code, code);
    s.m_classLetter = classLetter;
    s.m_status = kStatusTrading | kStatusTrading2 | kStatusMarketOrders | kStatusShortSales;
    s.m_status2 = kStatus2Margin;
    s.m_defaultDecimals = 4;
    CPit pit;
    pit.m_BoardID = 1;
    SetFixedChars(pit.boardCode, "MAIN");
    pit.lotSize = 1;
    pit.decimals = decimals;
    pit.pointCost = pointCost;
    pit.primary = 1;
    pit.boardKinds = kBoardKindOrder;
    s.PlacePit(pit);
    return s;
}

inline CRiskClient Client(uint16_t riskPercent = 100, uint8_t shortSale = 1, uint8_t riskControl = 1) {
    CRiskClient c;
    c.m_riskControl = riskControl;
    c.m_shortSale = shortSale;
    c.m_riskPercent = riskPercent;
    return c;
}

inline std::vector<std::string> LoggedLines(const testsupport::fs::path& dir) {
    std::vector<std::string> lines;
    for (const auto& entry : testsupport::fs::directory_iterator(dir)) {
        for (std::string& line : testsupport::Lines(entry.path())) lines.push_back(std::move(line));
    }
    return lines;
}

inline std::size_t CountContaining(const std::vector<std::string>& lines, const std::string& part) {
    std::size_t n = 0;
    for (const std::string& line : lines) n += line.find(part) != std::string::npos;
    return n;
}

}  // namespace risktest
