#pragma once
// The report list and the report a trader asks the server for (RQ_REPORT_INFO,
// RQ_GET_REPORT); what the values mean is the server's.
#include <cstdint>
#include <string>
#include <vector>

namespace qxa {

struct CReportEntry {
    uint8_t marker = 0;
    std::string name;
    std::string description;
    uint8_t value = 0;

    friend bool operator==(const CReportEntry&, const CReportEntry&) = default;
};

struct CReportInfo {
    uint32_t id = 0;  // sent
    std::vector<CReportEntry> entries;
};

struct CReportRequest {
    uint32_t number = 0;
    uint8_t kind = 0;
};

}  // namespace qxa
