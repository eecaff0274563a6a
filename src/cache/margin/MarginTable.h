#pragma once
// The margin records of the multi-currency clients (kind 4), by client id.
// The positions table feeds them (MarginFeeds.h) as it applies orders, trades
// and the server's position figures; a reader values a copy of a record with
// the current securities, rates and risk template and completes its totals
// (GetClientMargin, MarginTotals.h).
//
// No lock of its own: it is a store of the cache and lives under the cache's
// lock, the feeds under the exclusive side, the readers under the shared side.
// A reader values its own copy; only the record's atomic reader count moves
// under the shared side. A record goes with its client (DelClient) once its
// readers have released it, and with the cache's Clear: copies are independent
// of the table.
#include <cstdint>
#include <map>
#include <optional>
#include <string_view>

#include "cache/margin/MarginRecord.h"
#include "cache/margin/MarginServices.h"

namespace qxa {

struct CacheStores;

// What CalcPosition values with besides the position, the security and the client.
struct CMarginValuationInputs {
    double costRate = 0.0;        // table 2; 0 when the rate is not known
    double valuationRate = 0.0;   // table 1; 0 when the rate is not known
    CInstrumentMarginRisk risk;   // from the client's risk template
    int32_t underlyingPrice = 0;  // an option's, from the market data
    std::string_view serverLetters;
};

// An option's underlying price from the security's market data (column id 35
// of its first board); 0 when the server sent none.
int32_t GetUnderlyingPrice(const CacheStores& stores, const CSecurity& security);

class CMarginTable {
public:
    // An empty record for the client when it has none; the number of records.
    std::size_t AddClient(uint32_t clientId);
    // Takes one reader off the client's record and erases it once none is
    // left; whether it had one.
    bool RemoveClient(uint32_t clientId);
    void Clear() { m_records.clear(); }

    // Mask bits kMarginOpeningMoney ... set the money figures of the client's
    // money position; without `create` a client without a record is left so.
    bool SetMoney(uint32_t clientId, uint8_t mask, int64_t openingMoney, int64_t commission, int64_t bought,
                  int64_t sold, bool create);
    // The opening balance of register 6 of a category client's money position.
    bool SetCategoryMoney(uint32_t clientId, int64_t value, bool create);
    bool SetCategoryFigure(uint32_t clientId, int64_t value, bool create);
    // The server's figures of a security position (CMarginRecord::SetPosition).
    bool SetPosition(uint32_t clientId, uint16_t secId, uint8_t mask, int64_t opening, int64_t commission,
                     int64_t register7, bool create);

    // The client's record to feed, created when missing.
    CMarginRecord& Record(uint32_t clientId) { return m_records[clientId]; }
    const CMarginRecord* Find(uint32_t clientId) const;
    std::size_t Size() const { return m_records.size(); }

    // A copy of the client's record with every position valued
    // (RefreshPosition); none when the client has no record. The record counts
    // one reader more (the copy carries the count); the reader releases it with
    // ReleaseClientRecord. The totals are left to CMarginRecord::CalcTotals.
    std::optional<CMarginRecord> GetClientRecord(const CacheStores& stores, uint32_t clientId,
                                                 const MarginRiskFn& risk) const;
    // One reader less, never below 0; whether the client has a record.
    bool ReleaseClientRecord(uint32_t clientId) const;
    // Adds to `sum` the opening and trading variation of each position whose
    // security's class letter is among the server's letters, each valued on a
    // copy; whether the client has a record.
    bool SumVariationMargin(const CacheStores& stores, uint32_t clientId, const MarginRiskFn& risk, double& sum) const;

    // Values the position with the security, the client's record, the rates
    // and the client's risk template as they are now. False, the valued
    // figures 0, for a security not held; otherwise CalcPosition's result.
    static bool RefreshPosition(CMarginPosition& position, const CacheStores& stores, uint32_t clientId, uint16_t secId,
                                const MarginRiskFn& risk);
    // Values the position: the point cost, decimals, prices and cost rate of a
    // security of market 14 (other securities keep a point cost of 0, so every
    // figure is 0), the coefficients when a client is given, then the
    // variations and requirements. True when the security is of market 14 and
    // the cost rate is not 0; false, the valued figures 0, without a security.
    static bool CalcPosition(CMarginPosition& position, const CSecurityData* security, const CClient* client,
                             const CMarginValuationInputs& inputs);
    // The risk parameters of the position: each coefficient the template does
    // not give is the security's base coefficient times the client's margin
    // percent; the rights from the template's flags.
    static void LoadCoefficients(CMarginPosition& position, const CSecurityData& security, const CClient& client,
                                 const CMarginValuationInputs& inputs);

private:
    std::map<uint32_t, CMarginRecord> m_records;
};

}  // namespace qxa
