#pragma once
// The united portfolio of one client or one union, valued from the cache alone
// (no request to the server), and a union's portfolio reduced to its equity
// and margin.
//
// The trade client's lock is held shared while the client, the union and the
// listed securities are resolved and the holdings are loaded into the
// calculation; then it is released and the calculation (with the maximum
// buy and sell quantities, which recalculate the portfolio many times) runs
// on that snapshot, asking the cache one question at a time under the
// cache's own lock. So a long calculation never stalls the data refresh.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "model/UnitedPortfolio.h"
#include "risk/PortfolioCalc.h"
#include "risk/PortfolioLoading.h"
#include "risk/RiskTemplate.h"

namespace qxa {

class CTSCache;
class CTSClient;

// Result codes of the calculation besides 0.
inline constexpr int32_t kUnitedFailed = -2000;
inline constexpr int32_t kUnitedWrongParameter = -2005;
inline constexpr int32_t kUnitedConnectionLost = -2009;
inline constexpr int32_t kUnitedNoData = -2014;

struct UnitedPortfolioRequest {
    std::string_view clientCode;    // empty: none
    std::string_view unionCode;     // empty: none
    uint32_t sections = 0;          // PortfolioSections; above 63 counts as 0
    std::string_view securityList;  // "BOARD:CODE,BOARD:CODE"; empty: none
};

// The holdings of the portfolio as loaded under the trade client's lock,
// with what the record will name.
struct UnitedPortfolioSnapshot {
    PortfolioOwner owner;
    uint32_t sections = 0;
    CPortfolioCalc calc;
    CRiskTemplate risk;
    std::string clientCode;
    std::string unionCode;  // when a union takes part
    std::string unionName;
};

// 0 with the record in `result`; else a result code with its text in `error`
// and `result` empty. An exception while the portfolio is calculated ends the
// session (the request failure handling), after the lock is released.
// `marginSum` gives an mct client's margin sum; without one, its margin table's.
int32_t CalcUnitedPortfolio(CTSClient& session, const UnitedPortfolioRequest& request, std::string& error,
                            std::unique_ptr<CUnitedPortfolio>& result, const ClientMarginSum& marginSum = {});

// The first stage: resolution and loading under the trade client's lock,
// which is released on return; 0 with the snapshot, else the result code.
int32_t LoadUnitedPortfolio(CTSClient& session, const UnitedPortfolioRequest& request, std::string& error,
                            UnitedPortfolioSnapshot& snapshot, const ClientMarginSum& marginSum = {});
// The second stage, without the trade client's lock: the maximum quantities
// when asked, the calculation and the record. The cache's lock is taken per
// question. May throw.
std::unique_ptr<CUnitedPortfolio> CalcUnitedPortfolioSnapshot(const CTSCache& cache, UnitedPortfolioSnapshot& snapshot);

// The union's equity and margin; the calculation's result code.
int32_t GetUnitedEquity(CTSClient& session, std::string_view unionCode, std::string& error,
                        std::unique_ptr<CUnitedEquity>& result);

}  // namespace qxa
