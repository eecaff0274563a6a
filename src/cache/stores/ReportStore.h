#pragma once
// The cache's reports, in order of arrival, one per transaction id. No lock of
// its own: the cache holds it under its lock.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "model/TradeReport.h"

namespace qxa {

class CReportStore {
public:
    // Replaces the report of the same id, else appends it; true when it was held.
    bool PutReport(const CTradeReport& report);
    // Replaces the report of the same id; false, nothing stored, when none is held.
    bool UpdateReport(const CTradeReport& report);
    std::optional<CTradeReport> GetReport(uint32_t transactionId) const;
    std::size_t Count() const { return m_reports.size(); }
    // The flag byte of every report with the id.
    void SetReportFlag(uint32_t transactionId, uint8_t value) {
        for (CTradeReport& report : m_reports)
            if (report.transactionId == transactionId) report.flag = value;
    }
    const std::vector<CTradeReport>& All() const { return m_reports; }
    void Clear() { m_reports.clear(); }

private:
    CTradeReport* Find(uint32_t transactionId);

    std::vector<CTradeReport> m_reports;
};

}  // namespace qxa
