/*
 * Answers questions about one security from two sources: the record fields of its base class and
 * the per-board market data in m_symbols. A missing board gives a neutral result such as 0, false
 * or nullopt rather than an error. Replace renews both sources together, so a reference taken from
 * the old symbol map must not be used after it.
 */
#include "cache/securities/Security.h"

#include <algorithm>
#include <chrono>

namespace qxa {

void CSecurity::Replace(const CSecurityData& data, uint32_t columnCount) {
    Free();
    // Only the base part is assigned and the object stays where it is, so pointers to this
    // security remain valid.
    static_cast<CSecurityData&>(*this) = data;
    m_columnCount = columnCount;
    m_symbols = CSymbolMap();
}

int32_t CSecurity::GetColumnValueOr0(int32_t position, uint16_t board) const {
    int32_t value = 0;
    return m_symbols.GetColumnValue(position, &value, board) ? value : 0;
}

bool CSecurity::GetBookSides(std::vector<CBookLine>& bids, std::vector<CBookLine>& asks, uint16_t board) const {
    bids.clear();
    asks.clear();
    const CSymbolData* data = m_symbols.GetData(board);
    if (!data) return false;
    if (GetQuotesType(false) == 2) {
        bids = data->m_book.SortedBids();
        asks = data->m_book.SortedAsks();
    } else if (HasBoardQuotes(board)) {
        for (const auto& [price, level] : data->m_quotes) {
            CBookLine line;
            if (CBook::LineFromQuote(level, true, line)) bids.push_back(line);
            if (CBook::LineFromQuote(level, false, line)) asks.push_back(line);
        }
        std::reverse(bids.begin(), bids.end());  // the table ascends; bids descend
    }
    // True tells that the board has market data; both lists may still be empty.
    return true;
}

int64_t CSecurity::GetLiveOrderValue(const CValueColumns& columns, uint16_t board, int64_t quantity, int64_t price,
                                     bool sell, bool byPrice, uint16_t percent) const {
    int32_t live = 0;
    const int32_t position = sell ? columns.sellDeposit : columns.buyDeposit;
    // The value is tested only after GetColumnValue has filled it. When a test fails, null is
    // passed on instead of a deposit of 0 or kNoValue.
    const bool haveLive = GetQuotationsCount(board) >= 1 && m_symbols.GetColumnValue(position, &live, board) &&
                          live != 0 && live != kNoValue;
    return GetOrderValue(board, quantity, price, sell, byPrice, percent, haveLive ? &live : nullptr);
}

int32_t CSecurity::GetTheoreticalPrice(const CValueColumns& columns, uint64_t t, OptionPriceFn price) const {
    if (m_bySecType != kKindOption17) return m_rateValue;
    return GetOptionPrice(m_symbols, columns, t, m_expiryDate, (m_status & 0x30) == kStatusCall, m_strike, price);
}

int32_t GetOptionPrice(const CSymbolMap& symbols, const CValueColumns& columns, uint64_t t, int32_t expiryDay,
                       bool call, int32_t strike, OptionPriceFn price) {
    constexpr int32_t kNoPrice = 100;
    const CSymbolData* data = symbols.Find(kBoardFirst);
    if (!data || !price) return kNoPrice;
    int32_t underlying = 0;
    int32_t volatility = 0;
    if (!symbols.GetColumnValue(columns.underlying, &underlying, kBoardFirst) ||
        !symbols.GetColumnValue(columns.volatility, &volatility, kBoardFirst) || underlying == kNoValue ||
        volatility == kNoValue) {
        return kNoPrice;
    }
    if (t == ~uint64_t(0)) {
        t = static_cast<uint64_t>(
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
                .count());
    }
    // The 64-bit casts keep the product from overflowing, which 32 bits would do past expiry day
    // 24854. With expiry day 10 and t = 950000, 950400 - 950000 leaves 400 seconds, which is
    // raised to 3600; an option already expired gets the same hour, so the model never receives a
    // zero or negative time.
    const int64_t seconds = std::max<int64_t>((int64_t(expiryDay) + 1) * 86400 - int64_t(t), 3600);
    const double years = double(seconds) / 365.0 / 86400.0;
    return price(call ? 1 : 0, underlying, strike, volatility, years);
}

std::optional<std::vector<int32_t>> CSecurity::GetSymbolValues(uint16_t board) const {
    const std::vector<int32_t>* values = m_symbols.GetColumnValues(board);
    return values ? std::optional<std::vector<int32_t>>(*values) : std::nullopt;
}

int32_t CSecurity::UpdateSymbolData(std::map<uint32_t, CQuoteEntry>& out, uint16_t board, uint32_t mode) const {
    out.clear();
    m_symbols.BuildQuotes(out, board, mode);
    return static_cast<int32_t>(out.size());
}

int32_t CSecurity::GetVolatility(const CValueColumns& columns) const {
    return GetColumnValueOr0(columns.volatility, 65534);
}

}  // namespace qxa
