#pragma once
// A security as the server announces it: its own data and the list of its boards
// (pits). The cache keeps one per security id and replaces it in place when the
// security is announced again; readers off the WorkUp thread get copies.
//
// No lock of its own: a record in the cache is guarded by the cache's lock.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/TimeZone.h"
#include "model/Pit.h"
#include "model/SecBoardCounters.h"

namespace qxa {

inline constexpr uint16_t kNoSecurity = 65535;
inline constexpr int32_t kNoValue = static_cast<int32_t>(0x80000000u);
// The code shown for a security without one.
inline constexpr std::string_view kNoSecurityCode = "????????????";

// Instrument kinds (m_bySecType) the rules name.
inline constexpr uint8_t kKindShare = 0;
inline constexpr uint8_t kKindBond = 1;
inline constexpr uint8_t kKindFuture = 4;
inline constexpr uint8_t kKindOption = 5;
inline constexpr uint8_t kKindIndex = 7;
inline constexpr uint8_t kKindCurrency = 9;
inline constexpr uint8_t kKindEts = 15;
inline constexpr uint8_t kKindSwap = 16;
inline constexpr uint8_t kKindOption17 = 17;  // priced as an option, no name

// Status flags.
inline constexpr uint8_t kStatusTrading = 0x01;
inline constexpr uint8_t kStatusTrading2 = 0x02;
inline constexpr uint8_t kStatusMarketOrders = 0x04;
inline constexpr uint8_t kStatusShortSales = 0x08;
inline constexpr uint8_t kStatusCall = 0x10;
inline constexpr uint8_t kStatusPut = 0x20;
inline constexpr uint8_t kStatus2Margin = 0x01;

// A settlement code as a number: "C" 0, "T0" 1, "Y0" 2, "Y1" 3, "Y2" 4, any other
// text starting with 'Y' 5, "R" 6, "W" 7; anything else -1.
int32_t SettleCodeNumber(std::string_view code);

// Trading rights bits.
inline constexpr uint32_t kRightTradeable = 1;
inline constexpr uint32_t kRightMarketOrders = 2;
inline constexpr uint32_t kRightShortSales = 4;
inline constexpr uint32_t kRightMarginBuys = 8;
inline constexpr uint32_t kRightsUnknown = 256;

// Market sets.
bool IsForeignMarket(uint8_t market);     // 9, 10, 12, 14
bool IsSecuritiesMarket(uint8_t market);  // 0, 1, 3, 6, 7, 9, 10, 12, 14
bool IsMarket15(uint8_t market);
bool IsPermissionMarket(uint8_t market);  // 0, 1, 7, 9, 10, 12, 15
// The rules that ask the process-wide start-up flag take it as on: the library
// sets it when it starts, before any security record exists.
inline constexpr bool kStartupFlagOn = true;

// Whether a client of `clientMarket` may see a security of that market, kind and
// class: the market test, then the class filter ('(' lists the allowed classes,
// ')' the excluded ones; any other first character allows nothing).
bool IsSecurityAllowedOnMarket(uint8_t secMarket, uint8_t secKind, uint8_t clientMarket, uint8_t clientDerivatives,
                               char classLetter, std::string_view classFilter);

// What the trading rights need of a client.
struct CRightsClient {
    uint8_t tradingFlag = 0;  // 0: no rights
    uint8_t kind = 0;         // 0 spot; any other kind counts for short sales
    uint32_t unionId = 0;
    int64_t assetValue = -1;  // the client's register-7 value of the security, -1 without a position
};

// The security's own data, in the order the securities record carries it.
class CSecurityBase {
public:
    uint16_t m_wSymbol = kNoSecurity;
    uint8_t m_byMarket = 0;
    std::array<char, 26> m_code{};
    uint8_t m_bySecType = 0;
    char m_classLetter = 0;
    std::array<char, 76> m_fullName{};  // filled by the security details request
    std::array<char, 31> m_shortName{};
    std::array<char, 38> m_secondName{};
    int32_t m_priceValue = 0;
    uint8_t m_status = 0;
    uint8_t m_status2 = 0;
    int32_t m_rateValue = 0;
    uint8_t m_defaultDecimals = 0;
    uint8_t m_keyParam = 0;
    uint8_t m_keyColumn = 0;
    uint8_t m_changeColumn = 0;
    uint8_t m_orderOptions = 0;
    uint32_t m_specReceived = 0;
    std::array<char, 13> m_isin{};
    std::array<char, 21> m_regNumber{};
    std::array<char, 13> m_settleCode{};
    uint8_t m_derivFlags = 0;
    std::array<char, 26> m_baseCode{};  // the underlying's code
    std::array<char, 6> m_currencyCode{};
    int32_t m_currency = -1;
    int32_t m_pairCurrency1 = -1;
    int32_t m_pairCurrency2 = -1;
    uint8_t m_extraFlags = 0;
    uint8_t m_quotesType = 0;  // market 14: 0 none, 1 quotes table, 2 order book
    uint8_t m_market14Kind = 0;
    int32_t m_basePrice = 0;
    TimeZoneRecord m_zoneKey{};  // the key of the security's time zone
    int32_t m_timeOffset = 0;
    std::array<char, 6> m_mic{};
    std::array<char, 26> m_ticker{};
};

class CSecurityData : public CSecurityBase {
public:
    // --- fields of the security details ---
    std::array<char, 10> m_specShortName{};  // pname
    std::array<uint8_t, 3> m_basePercents{100, 100, 100};
    int64_t m_faceValue = 0;
    int32_t m_spec4 = 0;
    int32_t m_prevClose = 0;
    int32_t m_expiryDate = 0;  // days since 1970-01-01
    int32_t m_couponValue = 0;
    int32_t m_couponPeriod = 0;
    int32_t m_couponDate = 0;
    int64_t m_spec12 = 0;
    int32_t m_spec13 = 0;
    int32_t m_spec14 = 0;
    int32_t m_clearingPrice = 0;
    int32_t m_spec16 = 0;
    std::array<char, 8> m_currencyText{};
    int32_t m_spec6 = 0;
    int32_t m_spec7 = 0;
    int32_t m_spec17 = 0;
    int32_t m_spec18 = 0;
    int32_t m_minPrice = 0;
    int32_t m_maxPrice = 0;
    int32_t m_keyDirection = 0;
    int32_t m_bidDirection = 0;
    int32_t m_offerDirection = 0;
    int64_t m_futBuyDeposit = 0;
    int64_t m_futSellDeposit = 0;
    int64_t m_optSellDeposit = 0;  // bgo_c
    int64_t m_optBuyDeposit = 0;   // bgo_nc
    char m_spec28 = 0;
    char m_putCall = 0;
    int32_t m_buyBackPrice = 0;
    int32_t m_buyBackDate = 0;
    std::array<char, 15> m_spec30{};
    std::array<char, 22> m_spec31{};
    std::array<char, 4> m_spec32{};
    int32_t m_spec33 = 0;
    uint8_t m_spec34 = 0;
    int64_t m_spec35 = 0;
    int32_t m_strike = 0;
    uint8_t m_boardByte = 0;
    uint32_t m_optBuyerDeposit = 0;  // bgo_buy
    uint16_t m_baseCoefficient = 10000;
    double m_rate1 = 0.0;
    double m_rate2 = 0.0;
    std::array<char, 101> m_spec41{};
    std::array<char, 161> m_spec40{};
    std::array<char, 26> m_further1{};
    std::array<char, 7> m_further2{};
    // --- values the cache's setters keep ---
    uint8_t m_collateralFlag = 0;
    uint8_t m_obligationFlag = 0;
    std::array<char, 13> m_defaultSettleCode{};
    // Set when a board's quotations subscription starts; the next quotation of the
    // security shows its point cost (and an option's buyer deposit) and clears it.
    uint32_t m_subscriptionStart = 0;
    // Marks a security the cache treats as special (IsSecuritySpecial).
    uint8_t m_special = 0;

    // Copies are deep: a copy owns its pits and counters.
    CSecurityData() = default;

    // Releases the pits and the counters.
    void Free();

    // --- pits ---
    const std::vector<CPit>& Pits() const { return m_pits; }
    std::vector<CPit>& MutablePits() { return m_pits; }
    // Places a pit in the securities record's order: primary pits, then pits with
    // board-kind bit 1 and none of 0x288, then those with bit 1 and one of 0x288,
    // then pits without bit 1, each group in arrival order. A primary pit's
    // settlement code becomes the security's. False, nothing placed, for a pit
    // with more decimals than kMaxDecimals.
    bool PlacePit(const CPit& pit);
    // Whether every pit's decimals are within the powers-of-ten tables.
    bool HasValidDecimals() const;

    // --- board resolution (65535 none, 65534 the first pit, 65280 the primary pit) ---
    const CPit* FindPit(uint16_t board) const;
    CPit* FindPit(uint16_t board);
    uint16_t ResolveBoard(uint16_t board) const;
    // An empty code finds the first primary pit.
    const CPit* FindPitByCode(std::string_view code) const;
    uint16_t FindBoardByCode(std::string_view code) const;
    uint16_t GetPrimaryBoardId() const;
    uint16_t GetMainBoardId() const;
    const CPit* GetMarket14MainPit() const;
    bool ResolveBoardCode(std::string_view code, std::string& out) const;
    uint16_t FindBoardForKind(uint16_t kind, bool fallback, bool auction) const;
    uint16_t GetBoardTransactionKind(uint16_t board) const;
    bool BoardHasTransactionKind(uint8_t kind, uint16_t board) const;
    uint8_t GetBoardFlags(uint16_t board) const;
    uint8_t GetBoardFlagsByCode(std::string_view code) const;
    bool HasBoardQuotes(uint16_t board) const;
    bool HasBoardFlag2(std::string_view code) const;
    bool HasBoardFlag4(uint16_t board) const;
    bool HasBoardFlag4ByCode(std::string_view code) const;
    int32_t GetBoardCurrency(uint16_t board) const;
    int32_t GetAccruedInt(uint16_t board) const;
    int32_t GetSettleCode(uint16_t board) const;
    int32_t GetSettleCodeByBoardCode(std::string_view code) const;
    // Null when no pit's settlement code parses to the number.
    const char* FindBoardCodeBySettleCode(int32_t settle) const;

    // --- security rules ---
    std::string_view CodeView() const;
    // The code, or "????????????" when it is empty.
    std::string_view DisplayCode() const;
    static const char* GetKindName(uint8_t kind);
    const char* GetKindName() const { return GetKindName(m_bySecType); }
    bool IsSwap() const { return m_bySecType == kKindSwap; }
    bool IsDerivativesMarket() const;  // 4, 5, 14
    bool IsMarketNot4Or5() const;
    bool IsMarketKindA() const;
    bool IsMarket1Or7Or14() const;
    bool IsMarket12Or14() const;
    bool IsDerivativesMarketEx() const;
    bool HasStatus(bool strict) const;
    bool IsBlocked() const;
    bool IsTradeable(bool strict) const;
    bool IsTradeableOnBoard(uint16_t board) const;
    bool IsActive() const;
    bool IsMarket14Special() const;
    bool AcceptsOrders(uint16_t board) const;
    bool IsSignPriceSecurity() const;
    bool IsSignPriceBoard(uint16_t board) const;
    bool IsPermissionSecurity(bool exclude) const;
    uint8_t GetQuotesType(bool raw) const;
    uint8_t GetBoardQuotesType(uint16_t board) const;
    uint8_t GetOrderOptionMask() const;
    std::string_view GetShortName(bool second) const;
    std::string_view GetDisplayName(bool code, bool second) const;
    bool HasOtherCurrency() const;
    void InheritPitCurrency();
    // Both pair currencies -1; for a market-14 special security with a code of
    // six letters, the indexes of its two halves (added to the dictionary).
    void InitPairCurrencies();
    bool IsOccOption() const;
    bool IsOccPut() const;
    bool IsOccCall() const;
    bool GetOccRoot(std::string& out) const;
    bool IsAllowedForClientMarket(uint8_t clientMarket, uint8_t clientDerivatives, std::string_view classFilter) const;
    // Rights bits of a client on the security (kRightTradeable ...). The template
    // byte holds value bits 0-3 and presence bits 4-7; none given allows all.
    // `serverLetters` are the class letters the server sent at login.
    uint32_t GetTradingRights(const CRightsClient* client, const uint8_t* templateFlags, bool derivativesDefault,
                              std::string_view serverLetters) const;
    // The security's own rights, for a client the cache does not know.
    uint32_t GetSecurityOnlyRights() const;

    // --- subscription counters ---
    void AddSubscriptions(int32_t quotations, int32_t quotes, int32_t allTrades, uint16_t board);
    int32_t GetQuotationsCount(uint16_t board) const;
    int32_t GetQuotesCount(uint16_t board) const;
    int32_t GetAllTradesCount(uint16_t board) const;
    bool HasSubscriptions(uint16_t board) const;
    bool HasNoSubscriptions(uint16_t board) const { return !HasSubscriptions(board); }
    const CSecBoardCounters* Counters() const { return m_counters ? &*m_counters : nullptr; }

    // --- valuation ---
    int32_t GetPriceStep(uint32_t price, bool forCheck, uint16_t board) const;
    int32_t GetMinStep(uint16_t board) const;
    uint32_t GetLotSize(uint16_t board, bool oneOnDerivatives) const;
    double GetPointCost(uint16_t board, bool timesLot) const;
    double GetMainPointCost(bool timesLot) const;
    uint8_t GetDecimals() const;
    uint8_t GetBoardDecimals(uint16_t board) const;
    // True when the pit's point cost changed (NaN counts as different).
    bool SetPointCost(uint16_t board, double pointCost);
    // The order value; `liveDeposit` is the board's live deposit column (54 buy,
    // 55 sell) when the security has a quotations subscription there, else null.
    int64_t GetOrderValue(uint16_t board, int64_t quantity, int64_t price, bool sell, bool byPrice, uint16_t percent,
                          const int32_t* liveDeposit = nullptr) const;
    // GetOrderValue with the pit's accrued interest added to the price term of
    // a security that is neither a future nor an option.
    int64_t GetOrderValueWithAccrued(uint16_t board, int64_t quantity, int64_t price, bool sell, bool byPrice,
                                     uint16_t percent) const;
    int64_t GetMarket14OrderValue(uint16_t board, int64_t quantity, int64_t price, uint16_t percent) const;
    int64_t GetPositionValue(uint16_t board, int64_t quantity, int64_t price, bool withAccrued, bool withLot) const;
    int64_t GetValue(uint16_t board, int64_t quantity, int64_t price) const;
    int64_t GetValueAtPrice(int64_t quantity) const;
    // The security's (or the pit's) currency code, after a blank when asked.
    bool GetCurrencyText(std::string& out, bool withPrefix, uint16_t board) const;
    // The currency text of the security details ("RUR" as "RUB"), with the same fallback.
    bool GetCurrencyTextFromField(std::string& out, bool withPrefix) const;
    // The dictionary's output code of the board's currency ("RUR" as "RUB").
    bool GetCurrencyTextOfBoard(std::string& out, bool withPrefix, uint16_t board) const;
    uint32_t RoundDownToStep(uint32_t price, uint16_t board, bool forCheck) const;
    int64_t ToScaledPrice(uint16_t board, double value) const;
    int64_t RoundToStep(uint16_t board, double value) const;
    int64_t ToStepPrice(uint16_t board, double value) const;
    uint32_t ShiftPrice(uint32_t price, int32_t steps, uint16_t board) const;
    bool CheckPriceStep(int32_t price, uint16_t board, std::string& stepText) const;
    bool ToSecurityTime(uint32_t t, uint32_t* out) const;
    bool FromSecurityTime(uint32_t t, uint32_t* out) const;
    bool IsEurUsdSpot() const;

private:
    const CPit* FindPitForStep(uint16_t board) const;
    std::vector<CPit> m_pits;
    std::optional<CSecBoardCounters> m_counters;  // from the first subscription change
};

}  // namespace qxa
