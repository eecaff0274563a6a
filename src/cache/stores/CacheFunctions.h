#pragma once
// Small functions of the cache's stores: no lock, no state.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qxa {

// Markets whose securities follow the first kind of trading rules: 0, 1, 4, 7, 14, 15.
bool IsMarketOfKindA(uint8_t market);
// ORs the bits into the mask when `set`, clears them otherwise.
void SetOrClearBits(uint32_t& mask, uint32_t bits, bool set);
// 10 to the power n for n from -9 to 9; 1.0 for any other n.
double Pow10Table(int32_t n);
// True for the 'Y' settlement codes (Y0, Y1, Y2, other Y...), with their value 2 to 5.
bool IsYSettleCode(const char* code, uint32_t& value);

class CSecurityData;
class CAsset;
struct CBookLine;

// Futures (kind 4) and options (kind 5) of the derivatives markets 4 and 5.
bool IsFortsFuture(const CSecurityData& security);
bool IsFortsOption(const CSecurityData& security);
// The low byte of `high` shifted left by 8, ORed with the low byte of `low`.
uint16_t MakeWord16(uint32_t high, uint32_t low);
// Two book lines name the same level: equal prices and sources, and the same
// side (flag bit 2).
bool IsSameKeyedRecord(const CBookLine& a, const CBookLine& b);
// At the first entry whose fifth byte has bit 8: the asset's conditional buy
// reserve of the registers summed in 8, and true.
bool FindFlaggedAssetFigure(const std::vector<std::array<uint8_t, 8>>& entries, const CAsset& asset, uint64_t& out);
// The time of day (`time` modulo 86400) on the date (packed, PackDate; 0: on
// `currentDate`), in seconds since 1970 with the date taken as UTC; the time
// of day alone when neither date is known.
int64_t MakeDateTime(uint16_t date, int64_t time, uint16_t currentDate);
// What the order-record query without a use answers.
inline int32_t QueryOrderRecord() { return 0; }

// Small figures of the summaries: 1.0 for a value of magnitude at most 1e-7;
// the requirement of a quantity with one coefficient per side (q x (q < 0 ?
// -shortRate : longRate)); the flag's letter "Y" or "N"; the other side
// ('S' for 'B', else 'B').
double NearOneValue(double value);
double OneCoefficientRisk(double quantity, double longRate, double shortRate);
const char* YesNoLetter(bool flag);
char OppositeSide(char side);
// A key of a byte and a text, ordered by the text, then the byte.
struct CByteTextKey {
    uint8_t byte = 0;
    std::string text;
    friend bool operator<(const CByteTextKey& a, const CByteTextKey& b) {
        return a.text != b.text ? a.text < b.text : a.byte < b.byte;
    }
};

}  // namespace qxa
