#pragma once
// The portfolio of one multi-currency client valued from the cache: its margin
// record's money, tax, P&L and requirements turned into capital, utilisation
// and coverage, and one row per security position with its values, rates and
// the quantities it may still buy and sell. The caller holds the cache's lock.
#include <memory>
#include <string>
#include <string_view>

#include "cache/stores/CacheStores.h"
#include "model/ClientRecord.h"
#include "model/PortfolioMct.h"

namespace qxa {

class CRiskTemplateStore;

// `securityList` ("BOARD:CODE,BOARD:CODE", may be empty) adds a zero position
// for each listed security of market 14 the client does not hold. True with
// the record; false, with the error text and no record, for the first list
// item that names no such security.
bool ValuePortfolioMct(const CacheStores& stores, const CRiskTemplateStore& templates, const CClient& client,
                       std::string_view clientCode, std::string_view securityList, std::string& error,
                       std::unique_ptr<CPortfolioMct>& result);

}  // namespace qxa
