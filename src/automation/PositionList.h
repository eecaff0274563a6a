#pragma once
// The money and security positions of a list of clients, one row per
// settlement register, for an automation host.
#include <cstdint>
#include <string>
#include <vector>

namespace qxa {

class CTSClient;

namespace automation {

struct PositionListRow {
    std::string clientCode;
    bool money = false;
    // The currency's code for money; else the security's code, "????????????"
    // for a security without one and "???" for one the cache does not know.
    std::string code;
    uint32_t marketBit = 0;  // 0 for money
    std::string reg;         // "C", "T0", "Y0", "Y1", "Y2", "Y3", "R", "W"
    int64_t figure = 0;      // the register's first figure, the opening balance
    uint8_t trailing = 0;    // 255 for money
};

// 0 with a row for every register whose first figure is not 0 of every
// position of every known client of `clients` (codes separated by ','; codes
// the cache does not know are passed over). -2000 for an empty or missing
// list; -2009 with its text while the session is being aborted.
int32_t GetClientsPositionList(CTSClient& session, const char* clients, std::string& error,
                               std::vector<PositionListRow>& result);

}  // namespace automation

}  // namespace qxa
