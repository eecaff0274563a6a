/*
 * Answers lookups in a risk template by following its maps: a security's m_wSymbol leads to an
 * instrument entry, the entry's m_ba code to an asset, and an asset id goes through the id-to-code
 * map to the same asset entry. A link missing on the way ends the lookup in a neutral result such
 * as 0, an empty string or a default. Nothing here locks, so the caller must keep the template
 * from changing while a lookup runs.
 */
#include "risk/RiskTemplate.h"

#include <cstring>

#include "common/CurrencyDict.h"
#include "model/FixedChars.h"
#include "model/SecurityData.h"
#include "risk/FoundSecurities.h"

namespace qxa {

namespace {

// The field less its terminating zero, so 4 characters; longer codes are cut to this before the
// map is searched.
constexpr std::size_t kCurrencyCodeMax = kRiskCurrencyCodeSize - 1;

const CRiskInstrumentEntry* FindInstrument(const CRiskTemplate& t, const CSecurityData& security) {
    const auto it = t.m_instruments.find(security.m_wSymbol);
    return it == t.m_instruments.end() ? nullptr : &it->second;
}

const CRiskAssetEntry* FindAsset(const CRiskTemplate& t, std::string_view code) {
    const auto it = t.m_assets.find(std::string(code));
    return it == t.m_assets.end() ? nullptr : &it->second;
}

const CRiskAssetEntry* FindAssetById(const CRiskTemplate& t, int32_t assetId) {
    const auto code = t.m_assetCodes.find(assetId);
    return code == t.m_assetCodes.end() ? nullptr : FindAsset(t, code->second);
}

}  // namespace

// The whole 26-byte field is compared, bytes behind the terminating zero included, which agrees
// with the defaulted equality. Two equal codes therefore match only if their unused tails are
// equal too.
std::strong_ordering operator<=>(const CRiskInstrumentKey& a, const CRiskInstrumentKey& b) {
    if (auto c = a.m_market <=> b.m_market; c != 0) return c;
    const int c = std::memcmp(a.m_seccode.data(), b.m_seccode.data(), a.m_seccode.size());
    return c < 0 ? std::strong_ordering::less : c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
}

bool CRiskTemplate::GetCurrencyCoefficients(int32_t currencyIndex, CRiskCoefficients& out) const {
    const std::string_view code = CurrencyDictionary().GetCode(currencyIndex, false);
    const auto it = m_currencies.find(std::string(code.substr(0, kCurrencyCodeMax)));
    // On false, out keeps its former value.
    if (it == m_currencies.end()) return false;
    out = it->second.m_coefficients;
    return true;
}

std::string CRiskTemplate::GetAssetCode(int32_t assetId) const {
    const auto it = m_assetCodes.find(assetId);
    return it == m_assetCodes.end() ? std::string() : it->second;
}

std::string CRiskTemplate::GetAssetText(int32_t assetId, bool english) const {
    const CRiskAssetEntry* asset = FindAssetById(*this, assetId);
    if (!asset) return {};
    return std::string(FixedCharsView(english ? asset->m_eng : asset->m_name));
}

int32_t CRiskTemplate::GetInstrumentAssetId(const CSecurityData& security) const {
    const CRiskInstrumentEntry* instrument = FindInstrument(*this, security);
    const CRiskAssetEntry* asset = instrument ? FindAsset(*this, FixedCharsView(instrument->m_ba)) : nullptr;
    return asset ? asset->m_id : 0;
}

int32_t CRiskTemplate::GetCurrencyAssetId(std::string_view currencyCode) const {
    const auto it = m_currencies.find(std::string(currencyCode.substr(0, kCurrencyCodeMax)));
    if (it == m_currencies.end()) return 0;
    const CRiskAssetEntry* asset = FindAsset(*this, FixedCharsView(it->second.m_ba));
    return asset ? asset->m_id : 0;
}

int32_t CRiskTemplate::GetAssetK(int32_t assetId) const {
    const CRiskAssetEntry* asset = FindAssetById(*this, assetId);
    // The default serves only an asset that is not found; a found asset's K of 0 is returned as 0.
    return asset ? asset->m_k : kRiskDefaultK;
}

int32_t CRiskTemplate::GetAssetCurrency(const CSecurityData& security) const {
    const CRiskInstrumentEntry* instrument = FindInstrument(*this, security);
    const CRiskAssetEntry* asset = instrument ? FindAsset(*this, FixedCharsView(instrument->m_ba)) : nullptr;
    // Once an asset is found its currency decides, and the fallbacks below are not tried.
    if (asset) return CurrencyDictionary().GetIndex(std::string(FixedCharsView(asset->m_cur)).c_str(), false);
    if (security.m_currency != -1) return security.m_currency;
    return CurrencyDictionary().GetIndex(security.m_byMarket == 7 ? "USD" : "RUR", false);
}

bool CRiskTemplate::ResolvePendingInstruments(const SecurityIdLookup& lookup) {
    // An entry already stored under the secid is overwritten by the pending one.
    return MoveKnownInstruments(
        m_pending, lookup, [this](uint16_t secid, const CRiskInstrumentEntry& entry) { m_instruments[secid] = entry; });
}

uint8_t SecurityWeightPercent(const CSecurityData& security) { return security.m_basePercents[0]; }

}  // namespace qxa
