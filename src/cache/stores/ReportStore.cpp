/*
 * Finds, replaces and appends reports by a linear search on the transaction id, so a lookup costs
 * time in proportion to the number held.
 */
#include "cache/stores/ReportStore.h"

#include <algorithm>

namespace qxa {

// The pointer aims into the vector, so it holds only until the next append or Clear; PutReport and
// UpdateReport write through it at once.
CTradeReport* CReportStore::Find(uint32_t transactionId) {
    const auto it = std::find_if(m_reports.begin(), m_reports.end(),
                                 [&](const CTradeReport& r) { return r.transactionId == transactionId; });
    return it != m_reports.end() ? &*it : nullptr;
}

bool CReportStore::PutReport(const CTradeReport& report) {
    if (CTradeReport* held = Find(report.transactionId)) {
        *held = report;
        return true;
    }
    // Reached only when no report has the id, which keeps ids unique.
    m_reports.push_back(report);
    return false;
}

bool CReportStore::UpdateReport(const CTradeReport& report) {
    CTradeReport* held = Find(report.transactionId);
    if (held == nullptr) return false;
    *held = report;
    return true;
}

std::optional<CTradeReport> CReportStore::GetReport(uint32_t transactionId) const {
    const auto it = std::find_if(m_reports.begin(), m_reports.end(),
                                 [&](const CTradeReport& r) { return r.transactionId == transactionId; });
    return it != m_reports.end() ? std::optional<CTradeReport>(*it) : std::nullopt;
}

}  // namespace qxa
