#pragma once
// A risk template: the trading flags and margin coefficients the server gives a
// client category, as defaults per market, per instrument class, per instrument
// and per currency, with a register of underlying assets. Read from the
// server's XML (LoadFromXml); the object owns everything it holds and has no
// lock: a stored template is guarded by its store.
//
// Texts are kept as the server sent them (cut to their fields, never escaped):
// whoever puts one into XML escapes it.
#include <array>
#include <compare>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "risk/RiskClient.h"
#include "risk/RiskCoefficients.h"
#include "risk/RiskFlags.h"
#include "risk/SecurityIdLookup.h"

namespace qxa {

class CSecurityData;

// Field sizes of the entries' texts (with their terminating zero).
inline constexpr std::size_t kRiskCurrencyCodeSize = 5;
inline constexpr std::size_t kRiskAssetCodeSize = 21;
inline constexpr std::size_t kRiskAssetNameSize = 33;
inline constexpr std::size_t kRiskSecCodeSize = 26;
// An asset without a K has half of 10000.
inline constexpr int32_t kRiskDefaultK = 5000;
inline constexpr double kRiskDefaultMinRatio = 0.5;
inline constexpr uint8_t kRiskAnyMarket = 255;

struct CRiskCurrencyEntry {
    CRiskCoefficients m_coefficients;
    std::array<char, kRiskAssetCodeSize> m_ba{};
};

struct CRiskAssetEntry {
    std::array<char, kRiskAssetNameSize> m_name{};
    std::array<char, kRiskAssetNameSize> m_eng{};
    std::array<char, kRiskCurrencyCodeSize> m_cur{};
    int32_t m_k = 0;  // ten-thousandths
    int32_t m_id = 0;
};

struct CRiskMarketEntry {
    CRiskFlags m_flags;
    CRiskCoefficients m_coefficients;
    CRiskMultipliers m_k;
};

struct CRiskClassKey {
    char m_letter = 0;
    uint8_t m_market = kRiskAnyMarket;
    // The letter as a signed byte, then the market.
    friend std::strong_ordering operator<=>(const CRiskClassKey& a, const CRiskClassKey& b) {
        if (auto c = static_cast<int8_t>(a.m_letter) <=> static_cast<int8_t>(b.m_letter); c != 0) return c;
        return a.m_market <=> b.m_market;
    }
    friend bool operator==(const CRiskClassKey&, const CRiskClassKey&) = default;
};

struct CRiskClassEntry {
    CRiskFlags m_flags;
    CRiskCoefficients m_coefficients;
};

struct CRiskInstrumentKey {
    uint8_t m_market = 0;
    std::array<char, kRiskSecCodeSize> m_seccode{};
    // Market, then the code byte by byte.
    friend std::strong_ordering operator<=>(const CRiskInstrumentKey& a, const CRiskInstrumentKey& b);
    friend bool operator==(const CRiskInstrumentKey&, const CRiskInstrumentKey&) = default;
};

struct CRiskInstrumentEntry {
    std::array<char, kRiskAssetCodeSize> m_ba{};
    CRiskFlags m_flags;
    CRiskCoefficients m_coefficients;  // with its minimum price
};

class CRiskTemplate {
public:
    CRiskFlags m_flags;
    CRiskCoefficients m_coefficients;
    std::map<std::string, CRiskCurrencyEntry> m_currencies;  // by code, at most 4 characters
    std::map<std::string, CRiskAssetEntry> m_assets;         // by code, at most 20 characters
    std::map<int32_t, std::string> m_assetCodes;             // asset id -> code
    std::map<uint8_t, CRiskMarketEntry> m_markets;
    std::map<CRiskClassKey, CRiskClassEntry> m_classes;
    // Instruments whose security was not known when the template was read.
    std::map<CRiskInstrumentKey, CRiskInstrumentEntry> m_pending;
    std::map<uint16_t, CRiskInstrumentEntry> m_instruments;  // by secid
    uint8_t m_stale = 0;                                     // set by the store while the server has a newer copy
    std::string m_name;
    double m_minRatio = kRiskDefaultMinRatio;

    // Reads the server's template text byte for byte; instruments are looked up
    // with `lookup` (none: every instrument is pending). Never throws for bad
    // input. A text that does not parse, or has no `template` element, is
    // damaged: `ok` is false and `error` says why; its empty template must not
    // stand in for the one the server meant.
    struct Read;
    static Read LoadFromXml(std::string_view text, const SecurityIdLookup& lookup);

    // --- lookups ---
    // The currency entry of the dictionary's code of the index.
    bool GetCurrencyCoefficients(int32_t currencyIndex, CRiskCoefficients& out) const;
    std::string GetAssetCode(int32_t assetId) const;
    std::string GetAssetText(int32_t assetId, bool english) const;
    int32_t GetInstrumentAssetId(const CSecurityData& security) const;
    int32_t GetCurrencyAssetId(std::string_view currencyCode) const;
    int32_t GetAssetK(int32_t assetId) const;
    // The dictionary index of the instrument's asset currency; else the
    // security's own currency; else USD on market 7 and RUR elsewhere.
    int32_t GetAssetCurrency(const CSecurityData& security) const;
    // Moves the pending instruments whose security `lookup` now finds; true
    // when any moved.
    bool ResolvePendingInstruments(const SecurityIdLookup& lookup);

    // --- resolution along the fallback chain (InstrumentRisk.cpp) ---
    // Flags of the security: its prohibitions, the instrument, class and market
    // entries, the template's own, the built-in values. False without a security.
    bool GetInstrumentFlags(const CSecurityData* security, CRiskFlags& out) const;
    bool GetInstrumentCoefficients(const CSecurityData* security, const CRiskClient* client,
                                   CRiskCoefficients& out) const;
    // Both; true when both are complete.
    bool GetInstrumentRisk(const CSecurityData* security, const CRiskClient* client, CRiskFlags& flags,
                           CRiskCoefficients& coefficients) const;
};

struct CRiskTemplate::Read {
    bool ok = false;
    std::string error;  // why the text could not be read
    CRiskTemplate risk;
};

// The weight percentage of a security's collateral value.
uint8_t SecurityWeightPercent(const CSecurityData& security);

}  // namespace qxa
