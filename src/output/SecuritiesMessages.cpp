#include "output/SecuritiesMessages.h"

#include <array>
#include <charconv>
#include <cstring>
#include <utility>

#include "cache/ops/SecurityOps.h"
#include "cache/rates/CurrencyRates.h"
#include "cache/stores/TSCache.h"
#include "common/DateTime.h"
#include "common/FixedText.h"
#include "common/Log.h"
#include "common/NumberText.h"
#include "common/XmlEscape.h"
#include "model/TimeZoneNames.h"
#include "output/EnumerationTexts.h"

namespace qxa {

namespace {

template <size_t N>
std::string_view Text(const std::array<char, N>& a) {
    return std::string_view(a.data(), strnlen(a.data(), N));
}

// "<tag>text</tag>" in one growth of the text: a message holds thousands of them.
void Element(std::string& out, std::string_view tag, std::string_view text) {
    const size_t at = out.size();
    out.resize(at + 2 * tag.size() + text.size() + 5);
    char* p = out.data() + at;
    // An empty piece may have no address at all, which memcpy must not be given.
    const auto put = [&p](std::string_view piece) {
        if (piece.empty()) return;
        std::memcpy(p, piece.data(), piece.size());
        p += piece.size();
    };
    *p++ = '<';
    put(tag);
    *p++ = '>';
    put(text);
    *p++ = '<';
    *p++ = '/';
    put(tag);
    *p = '>';
}

void Escaped(std::string& out, std::string_view tag, std::string_view text) {
    if (NeedsXmlEscape(text)) return Element(out, tag, XmlEscape(text));
    Element(out, tag, text);
}

// Decimal digits of an integer, in a buffer of the caller's.
template <class Integer>
std::string_view Digits(std::array<char, 24>& buf, Integer value) {
    return std::string_view(buf.data(), std::to_chars(buf.data(), buf.data() + buf.size(), value).ptr - buf.data());
}

// Futures on bonds, futures and options show their lot in `sec_info`.
bool IsLotVolumeKind(uint8_t kind) { return kind == 3 || kind == kKindFuture || kind == kKindOption; }

const char* YesNo(bool v) { return v ? "\"yes\"" : "\"no\""; }

std::string PointCostText(double value) { return GeneralText(value); }  // six significant digits

// The parts of a `security` element, each written by its own function so that
// the two orders are lists of calls.
struct SecurityParts {
    const CSecurityData& s;
    const SecurityRights& rights;
    CTimeZoneNames* zoneNames;
    uint16_t primary;
    const CPit* pit;

    bool Active() const { return primary != kBoardNone && rights.tradeable; }
    bool HasBoard() const { return primary != kBoardNone; }

    void Start(std::string& out) const {
        std::array<char, 24> buf;
        out.append("<security secid=\"")
            .append(Digits(buf, s.m_wSymbol))
            .append("\" active=\"")
            .append(Active() ? "true" : "false")
            .append("\">");
    }
    void Zone(std::string& out) const {
        std::string name;
        if (!zoneNames || !zoneNames->GetName(&s.m_zoneKey, name)) return;
        // CDATA cannot hold its own end: a name carrying it is cut there.
        const size_t end = name.find("]]>");
        if (end != std::string::npos) name.resize(end);
        out.append("<sec_tz><![CDATA[").append(name).append("]]></sec_tz>");
    }
    void Code(std::string& out) const { Escaped(out, "seccode", s.DisplayCode()); }
    void Class(std::string& out) const {
        Escaped(out, "instrclass", s.m_classLetter ? std::string_view(&s.m_classLetter, 1) : std::string_view());
    }
    void Currency(std::string& out) const {
        std::string code;
        if (s.GetCurrencyText(code, false, kBoardNone)) Escaped(out, "currency", code);
    }
    void Board(std::string& out) const { Escaped(out, "board", pit ? Text(pit->boardCode) : std::string_view()); }
    void ShortName(std::string& out) const { Escaped(out, "shortname", s.GetShortName(false)); }
    uint8_t Decimals() const { return pit ? pit->decimals : s.m_defaultDecimals; }
    void DecimalsAndMarket(std::string& out) const {
        std::array<char, 24> buf;
        Element(out, "decimals", Digits(buf, unsigned{Decimals()}));
        Element(out, "market", Digits(buf, unsigned{s.m_byMarket}));
    }
    void SecType(std::string& out) const { Element(out, "sectype", InstrumentKindText(s.m_bySecType)); }
    void OpMask(std::string& out) const {
        if (!Active()) return;
        const uint8_t m = s.GetOrderOptionMask();
        out.append("<opmask usecredit=")
            .append(YesNo(m & 0x10))
            .append(" bymarket=")
            .append(YesNo((m & 0x04) && rights.marketPermit))
            .append(" nosplit=")
            .append(YesNo(m & 0x08))
            .append(" fok=")
            .append(YesNo(m & 0x02))
            .append(" ioc=")
            .append(YesNo(m & 0x01))
            .append(" immorcancel=")
            .append(YesNo(m & 0x02))
            .append(" cancelbalance=")
            .append(YesNo(m & 0x01))
            .append("/>");
    }
    void MinStep(std::string& out) const {
        if (HasBoard()) Element(out, "minstep", FixedToString(s.GetPriceStep(0, false, primary), Decimals()));
    }
    void LotSize(std::string& out) const {
        std::array<char, 24> buf;
        if (HasBoard()) Element(out, "lotsize", Digits(buf, int32_t(s.GetLotSize(primary, true))));
    }
    void PointCost(std::string& out) const {
        if (HasBoard()) Element(out, "point_cost", PointCostText(s.GetPointCost(primary, false)));
    }
    void QuotesType(std::string& out, bool always) const {
        std::array<char, 24> buf;
        if (HasBoard() || always) Element(out, "quotestype", Digits(buf, int32_t(s.GetBoardQuotesType(primary))));
    }
    void MicTicker(std::string& out, bool mic) const {
        const std::string_view text = mic ? Text(s.m_mic) : Text(s.m_ticker);
        if (!text.empty()) Escaped(out, mic ? "MIC" : "ticker", text);
    }
};

SecurityParts PartsOf(const CSecurityData& s, const SecurityRights& rights, CTimeZoneNames* zoneNames) {
    const uint16_t primary = s.GetPrimaryBoardId();
    return SecurityParts{s, rights, zoneNames, primary, primary == kBoardNone ? nullptr : s.FindPit(primary)};
}

SecurityRights RightsOf(const CacheStores& s, uint16_t secid) {
    const uint32_t rights = GetSecurityRights(s, secid);
    return SecurityRights{(rights & kRightTradeable) != 0, (rights & kRightMarketOrders) != 0};
}

void AppendNewSecurityXml(std::string& out, const CSecurityData& security, const SecurityRights& rights,
                          CTimeZoneNames* zoneNames) {
    const SecurityParts p = PartsOf(security, rights, zoneNames);
    if (!p.HasBoard()) return;
    p.Start(out);
    p.Zone(out);
    p.Code(out);
    p.Class(out);
    p.Currency(out);
    p.Board(out);
    p.ShortName(out);
    p.DecimalsAndMarket(out);
    p.SecType(out);
    p.OpMask(out);
    p.MinStep(out);
    p.LotSize(out);
    p.PointCost(out);
    p.QuotesType(out, false);
    p.MicTicker(out, true);
    p.MicTicker(out, false);
    out.append("</security>");
}

}  // namespace

SecurityRights SecurityRightsOf(const CTSCache& cache, uint16_t secid) {
    return cache.Read([&](const CacheStores& s) { return RightsOf(s, secid); });
}

std::string WriteNewSecurityXml(const CSecurityData& security, const SecurityRights& rights,
                                CTimeZoneNames* zoneNames) {
    std::string out;
    AppendNewSecurityXml(out, security, rights, zoneNames);
    return out;
}

std::string WriteListedSecurityXml(const CSecurityData& security, const SecurityRights& rights,
                                   CTimeZoneNames* zoneNames) {
    const SecurityParts p = PartsOf(security, rights, zoneNames);
    std::string out;
    p.Start(out);
    p.Zone(out);
    p.Board(out);
    p.Code(out);
    p.Class(out);
    p.Currency(out);
    p.ShortName(out);
    p.DecimalsAndMarket(out);
    p.MinStep(out);
    p.LotSize(out);
    p.PointCost(out);
    p.OpMask(out);
    p.MicTicker(out, true);
    p.MicTicker(out, false);
    p.SecType(out);
    p.QuotesType(out, true);
    out.append("</security>");
    return out;
}

std::string WriteNewSecuritiesMessage(const CTSCache& cache, const std::vector<CNewSecurity>& announced,
                                      CTimeZoneNames* zoneNames) {
    // The elements are written in place, in one text that starts with its opening tag.
    std::string out = "<securities>";
    bool held = false;
    for (const CNewSecurity& item : announced) {
        // The record and its rights in one visit of the cache.
        SecurityRights rights{};
        const std::optional<CSecurityData> security = cache.Read([&](const CacheStores& s) {
            std::optional<CSecurityData> found = s.securities.GetSecurityData(item.secid);
            if (found) rights = RightsOf(s, item.secid);
            return found;
        });
        if (!security) continue;
        held = true;
        AppendNewSecurityXml(out, *security, rights, zoneNames);
    }
    if (!held) return {};
    out += "</securities>";
    return out;
}

std::string WriteAllSecuritiesMessage(const CTSCache& cache, CTimeZoneNames* zoneNames) {
    // Every record with its rights, in one visit of the cache.
    std::vector<std::pair<CSecurityData, SecurityRights>> all;
    cache.Read([&all](const CacheStores& stores) {
        all.reserve(stores.securities.GetSecurityCount());
        stores.securities.ForEachSecurity(
            [&](const CSecurity& s) { all.emplace_back(s, RightsOf(stores, s.m_wSymbol)); }, true);
    });
    std::string out = "<securities>";
    for (const auto& [security, rights] : all) out += WriteListedSecurityXml(security, rights, zoneNames);
    out += "</securities>";
    return out;
}

std::string WriteSecInfoMessage(const CSecurityData& s, const std::string& secidText) {
    std::string out = "<sec_info secid=\"" + XmlEscape(secidText) + "\">";
    const uint16_t primary = s.GetPrimaryBoardId();
    const CPit* primaryPit = primary == kBoardNone ? nullptr : s.FindPit(primary);
    const uint8_t decimals = primaryPit ? primaryPit->decimals : s.m_defaultDecimals;
    // The face value and the buy-back price take the primary pit's decimals, the
    // prices those of the primary board (the first pit when none is primary).
    const CPit* mainPit = s.FindPit(kBoardPrimary);
    const uint8_t faceDecimals = mainPit ? mainPit->decimals : s.m_defaultDecimals;
    const auto date = [&out](const char* tag, int32_t days) {
        if (days != 0) Element(out, tag, std::string(DateTimeToText(int64_t(days) * 86400)).substr(0, 10));
    };
    const auto price = [&out, decimals](const char* tag, int32_t v) {
        if (v != 0) Element(out, tag, FixedToString(v, decimals));
    };
    const auto amount = [&out](const char* tag, int64_t v) {
        if (v != 0) Element(out, tag, FixedToTextStatic(v, 2, 0, 0));
    };
    if (!Text(s.m_fullName).empty()) Escaped(out, "secname", Text(s.m_fullName));
    Escaped(out, "seccode", s.DisplayCode());
    Element(out, "market", std::to_string(unsigned{s.m_byMarket}));
    if (!Text(s.m_specShortName).empty()) Escaped(out, "pname", Text(s.m_specShortName));
    date("mat_date", s.m_expiryDate);
    price("clearing_price", s.m_clearingPrice);
    price("minprice", s.m_minPrice);
    price("maxprice", s.m_maxPrice);
    amount("buy_deposit", s.m_futBuyDeposit);
    amount("sell_deposit", s.m_futSellDeposit);
    amount("bgo_c", s.m_optSellDeposit);
    amount("bgo_nc", s.m_optBuyDeposit);
    amount("coupon_value", s.m_couponValue);
    date("coupon_date", s.m_couponDate);
    if (s.m_couponPeriod != 0) Element(out, "coupon_period", std::to_string(s.m_couponPeriod));
    if (s.m_faceValue != 0) Element(out, "facevalue", FixedToTextStatic(s.m_faceValue, faceDecimals, 0, 0));
    if (s.m_bySecType == kKindOption) {
        if (s.m_putCall != 0) Escaped(out, "put_call", std::string_view(&s.m_putCall, 1));
        Element(out, "opt_type", (s.m_derivFlags & 0x02) ? "M" : "P");
    }
    const int32_t accrued = s.GetAccruedInt(kBoardPrimary);
    if (accrued != 0) Element(out, "accruedint", FixedToString(accrued, 2));
    const double pointCost = s.GetMainPointCost(false);
    if (pointCost != 0.0) Element(out, "point_cost", PointCostText(pointCost));
    // The deposit is a signed 32-bit amount on the wire, kept in an unsigned field.
    amount("bgo_buy", static_cast<int32_t>(s.m_optBuyerDeposit));
    const uint16_t mainBoard = s.GetMainBoardId();
    if (IsLotVolumeKind(s.m_bySecType) && mainBoard != kBoardNone)
        Element(out, "lot_volume", std::to_string(static_cast<int32_t>(s.GetLotSize(mainBoard, false))));
    if (!Text(s.m_isin).empty()) Escaped(out, "isin", Text(s.m_isin));
    if (!Text(s.m_regNumber).empty()) Escaped(out, "regnumber", Text(s.m_regNumber));
    if (s.m_buyBackPrice != 0) Element(out, "buybackprice", FixedToTextStatic(s.m_buyBackPrice, faceDecimals, 0, 0));
    if (s.m_buyBackDate != 0) {
        const std::string text = DateTimeText(s.m_buyBackDate, 1, 0, 0, 0, 0);
        if (!text.empty()) {
            Element(out, "buybackdate", text);
        } else {
            XCLOG(xclog::warning) << "callBackSecInfo_raw::buypackdate: GetTime returns null for non-empty argument ("
                                  << s.m_buyBackDate << ")";
        }
    }
    if (!Text(s.m_currencyCode).empty()) {
        const std::string code = CurrencyCodeOf(CurrencyIndex(s.m_currency));
        if (!code.empty()) {
            Escaped(out, "currencyid", code);
        } else {
            XCLOG(xclog::warning) << "callBackSecInfo_raw::currencyid: CurrencyName returns empty value ("
                                  << s.m_currency << ")";
        }
    }
    out += "</sec_info>";
    return out;
}

}  // namespace qxa
