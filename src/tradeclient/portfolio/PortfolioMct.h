#pragma once
// CalcPortfolioMCT: the portfolio of one multi-currency client valued from the
// local cache, without a request to the server.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "cache/stores/CacheStores.h"
#include "model/ClientRecord.h"
#include "model/PortfolioMct.h"

namespace qxa {

class CTSClient;
class CRiskTemplateStore;

// The result code of an abort signalled before the calculation.
inline constexpr int32_t kTsResultAborted = -2009;

// The valuation it runs under the cache's lock (ValuePortfolioMct); tests put
// their own in its place.
using PortfolioMctValuation =
    std::function<bool(const CacheStores&, const CRiskTemplateStore&, const CClient&, std::string_view clientCode,
                       std::string_view securityList, std::string& error, std::unique_ptr<CPortfolioMct>& result)>;

// 0 with the record in `result`; -2009 after an abort, -2005 for a client
// unknown or not of the mct kind (4) or an unusable security list item, -2000
// when the calculation failed (the session's request failure handling ran),
// each with no record. A given `error` receives the failure's text.
int32_t CalcPortfolioMCT(CTSClient& session, std::string_view securityList, const std::string& clientCode,
                         std::string* error, std::unique_ptr<CPortfolioMct>& result);
int32_t CalcPortfolioMCT(CTSClient& session, std::string_view securityList, const std::string& clientCode,
                         std::string* error, std::unique_ptr<CPortfolioMct>& result,
                         const PortfolioMctValuation& valuation);

}  // namespace qxa
