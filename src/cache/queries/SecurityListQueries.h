#pragma once
// The cache's answers to the automation interface's security lists: the
// deposits of derivatives selected by a list text, a client's rights on the
// listed securities, and the decimals and trading values of one security.
// A list text holds items separated by ',', each a board code, ':' and a
// security code ("*" for any board); the deposit query also takes "FUT:*"
// (every future of the derivatives markets) and "OPT:*" (every option). The
// caller holds the cache's lock (CTSCache::Read).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qxa {

struct CacheStores;

inline constexpr uint32_t kTextInvalidInstrument = 27;  // "Parameter '%s' invalid value - instrument '%.33s'."

struct CDepositEntry {
    std::array<char, 8> board{};  // the security's primary board
    std::array<char, 26> code{};
    double first = 0.0;
    double second = 0.0;
    double third = 0.0;
    double minPrice = 0.0;  // in price units of the security's main board
    double maxPrice = 0.0;
};

struct CRightsEntry {
    std::array<char, 8> board{};
    std::array<char, 26> code{};
    uint32_t rights = 0;  // bits 1 tradeable, 2 marketable, 4 shortable, 8 longable
};

// The securities a list selects, each once, in security-id order (secids). With `list`
// null or empty every future and option of markets 4 and 5. 0; -2005 for an
// item that is not a board and a code of the market named "FORTS" (text 27
// with "szSecList" and the item into `error`); -2000 when nothing is selected.
int32_t SelectDerivatives(const CacheStores& stores, const char* list, std::vector<uint16_t>& out, std::string& error);

// The deposits of the selected securities: a future's two deposits, any
// other's last two deposits and its buyer's deposit (amounts / 100), and the
// price limits. The result of SelectDerivatives.
int32_t GetDerivativesDeposits(const CacheStores& stores, const char* list, std::vector<CDepositEntry>& out,
                               std::string& error);

// The client's rights on the listed securities (any market). 0; -2005 for an
// unknown client (text 8 with "szClient") or a bad item (text 27, with an
// empty item for a list of none); -2000 when
// nothing is listed.
int32_t GetClientSecurityRights(const CacheStores& stores, const char* client, const char* list,
                                std::vector<CRightsEntry>& out, std::string& error);

// The decimals of the security's primary board (else its default decimals)
// and its price and rate values, the security named by the market bit and its
// code; "USD000UTSTOM" of market 15 without a security gives the EDP rate of
// "USD" as both values. 0; -2005 for a bit of no market (text 8 with
// "Market") or no security (text 10 with "szSecCode" and "Market").
int32_t GetSecurityTradingInfo(const CacheStores& stores, const char* code, uint32_t marketBit, uint8_t& decimals,
                               int32_t& first, int32_t& second, std::string& error);

}  // namespace qxa
