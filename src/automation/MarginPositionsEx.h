#pragma once
// A client's margin money and its margin positions in a list of securities
// (RQ_MARGIN_POS_EX), as a flat record for an automation host.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qxa {

class CTSClient;

namespace automation {

struct MarginPositionRow {
    uint16_t secid = 0;
    std::string secCode;  // "????????????" for a security without one
    std::string shortName;
    std::array<int64_t, 7> figures{};  // the reply's, in its order
    double price = 0;                  // the current price at the security's default decimals
};

struct MarginPositionsEx {
    std::string clientCode;
    // The reply's first nine money figures x 0.01, then its last three
    // divided by 100 (truncated).
    std::array<double, 9> amounts{};
    std::array<int32_t, 3> counts{};
    std::vector<MarginPositionRow> rows;  // in reply order
};

// `secList` is "BOARD:CODE,BOARD:CODE" of securities of the markets 0, 1, 3,
// 6, 7, 9, 10, 12, 14 and 15. 0 with the record. -2005 with text 8
// ("szClient") for a client the cache does not know or a multi-currency one,
// with text 27 ("szSecList" and the item) for an item that names no such
// security; -2009 with its text while the session is being aborted; -2000
// when the request failed (which ends the session).
int32_t GetMarginPositionsEx(CTSClient& session, const std::string& secList, const char* client, bool flag,
                             std::string& error, MarginPositionsEx& result);

}  // namespace automation

}  // namespace qxa
