#pragma once
// The risk coefficients and trading flags of one security for one client, as
// the margin figures and the portfolio need them: how much of a long or a short
// position counts against the client's money, and whether the client may
// trade, use market orders, sell short or buy on margin. Every field starts
// "not set" (coefficients 0, flags kNotSet) and is filled from the risk
// template or else from the security's and the client's defaults.
#include <cstdint>

namespace qxa {

class CSecurityData;
struct CClient;

class CSecRiskParams {
public:
    static constexpr uint8_t kNotSet = 255;

    double longRate = 0.0;          // of a long position (1.0 = 100 %)
    double shortRate = 0.0;         // of a short position
    double reserveLongRate = 0.0;   // reserve coefficient of a long position
    double reserveShortRate = 0.0;  // reserve coefficient of a short position
    uint8_t tradeable = kNotSet;
    uint8_t marketable = kNotSet;   // market orders allowed
    uint8_t shortable = kNotSet;    // short sales allowed
    uint8_t derivatives = kNotSet;  // 1 on a derivatives market (4, 5, 14) or without a security
    uint8_t longable = kNotSet;     // purchases on margin allowed
    uint8_t percent1 = kNotSet;     // the security's first base percentage
    uint8_t percent2 = kNotSet;     // its second

    CSecRiskParams() = default;
    // Every flag not set and the four coefficients `value`.
    explicit CSecRiskParams(double value) { SetAll(value); }
    explicit CSecRiskParams(int32_t value) { SetAll(double(value)); }
    // From a rate in hundredths of a percent (2000 = 20 %): SetRates(rate, rate, 0, 0, 0.5, 0.5).
    static CSecRiskParams FromRate(int32_t rate);

    // The coefficients 0; tradeable, marketable, shortable and derivatives not set.
    void Clear();
    // Clear, and longable and both percentages not set.
    void ResetFlags();
    void SetAll(double value);
    // Coefficients from hundredths of a percent; a reserve of 0 is derived:
    // long 1 - (1 - long)^e1, short (1 + short)^e2 - 1.
    void SetRates(int32_t longValue, int32_t shortValue, int32_t reserveLong, int32_t reserveShort, double exponent1,
                  double exponent2);
    // All coefficients 0 and no flag set but derivatives (which is not looked at).
    bool IsEmpty() const;
    // Short sales (purchases on margin) allowed; on derivatives only when asked.
    bool IsShortable(bool alsoOnDerivatives) const;
    bool IsLongable(bool alsoOnDerivatives) const;
    // Each coefficient of 0 and each flag not set takes the source's.
    void MergeMissing(const CSecRiskParams& source);
    // The security's and the client's defaults where nothing is set yet;
    // `serverLetters` are the class letters the server sent at login.
    void FillDefaults(const CSecurityData* security, const CClient* client, const char* serverLetters);

    friend bool operator==(const CSecRiskParams&, const CSecRiskParams&) = default;
};

}  // namespace qxa
