#pragma once
// Rule templates: per template id a set of named entries with ids, and per
// market and per security a rule set of twelve rates and a permission byte,
// with securities the cache does not know yet kept pending by market and code.
// No lock of its own: a stored template is guarded by its store.
#include <array>
#include <cstdint>
#include <map>
#include <string_view>

#include "model/SecurityData.h"
#include "risk/RiskTemplate.h"
#include "risk/SecurityIdLookup.h"

namespace qxa {

inline constexpr std::size_t kRuleRateCount = 12;
inline constexpr uint8_t kRuleNotSet = 255;
// Mask bit of the permission byte in a rule set's mask.
inline constexpr uint16_t kRulePermissionBit = 4096;

struct CRuleSet {
    // Every rate -1.0 (not set), permission not set.
    CRuleSet();
    // Rate i = value i x 0.0001 when mask bit i is set or the value is not
    // negative, else -1.0; the permission when mask bit 12 is set, else 255.
    CRuleSet(const std::array<int32_t, kRuleRateCount>& values, uint16_t mask, uint8_t permission);
    // Rates 0-3 and 8-11 1.0, rates 4-7 0.0, permission not set.
    static CRuleSet WithUnitRates();

    std::array<double, kRuleRateCount> m_rates{};
    uint8_t m_permission = kRuleNotSet;  // 0 allowed, 1-254 forbidden
};

struct CRuleSecEntry {
    uint16_t m_secid = kNoSecurity;
    uint32_t m_value = 0;
    CRuleSet m_rules;
};

struct CRuleNamedEntry {
    std::array<char, 21> m_code{};
    std::array<char, 33> m_text1{};
    std::array<char, 33> m_text2{};
    std::array<int32_t, 9> m_values{};
    std::array<char, 24> m_text3{};
};

class CRuleTemplate {
public:
    void PutMarket(uint8_t market, const CRuleSet& rules) { m_markets[market] = rules; }
    void PutSecurity(uint16_t secid, const CRuleSecEntry& entry) { m_securities[secid] = entry; }
    // A null or empty code is the empty code; at most 25 characters are kept.
    void PutPending(uint8_t market, const char* code, const CRuleSecEntry& entry);
    bool GetMarket(uint8_t market, CRuleSet& out) const;
    bool GetSecurity(uint16_t secid, CRuleSecEntry& out) const;
    bool GetPending(uint8_t market, const char* code, CRuleSecEntry& out) const;
    bool GetNamed(uint32_t id, CRuleNamedEntry& out) const;
    // The id of the first named entry (in id order) of the code; 0 when none.
    uint32_t FindIdByCode(std::string_view code) const;
    // The id of the named entry of the entry's code; a new code is stored under
    // the smallest positive id not in use.
    uint32_t AddNamed(const CRuleNamedEntry& entry);
    // The security's permission when set, else the market's; false without either.
    bool IsAllowed(uint8_t market, uint16_t secid) const;
    // Moves the pending securities `lookup` now finds; true when any moved.
    bool ResolvePending(const SecurityIdLookup& lookup);
    bool IsEmpty() const { return m_named.empty() && m_markets.empty() && m_securities.empty() && m_pending.empty(); }

    std::map<uint32_t, CRuleNamedEntry> m_named;
    std::map<uint8_t, CRuleSet> m_markets;
    std::map<uint16_t, CRuleSecEntry> m_securities;
    std::map<CRiskInstrumentKey, CRuleSecEntry> m_pending;
    uint8_t m_stale = 0;
};

}  // namespace qxa
