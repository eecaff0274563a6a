/*
 * Turns the bytes of one security record into a checked security with its boards. The decoder
 * reads the fields strictly in stream order, looks up the market, type and boards in the reference
 * lists, and derives further fields from them. A failed read or check throws its label at once, so
 * the caller gets a whole record or none. The helpers before it bound texts to their arrays, tell
 * whether the record has more bytes, and map market, kind and currency text to stored values.
 */
#include "tradeclient/records/SecurityRecord.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "common/CurrencyDict.h"
#include "common/Helpers.h"
#include "model/CurrencyCode.h"
#include "platform/Cp1251Literal.h"
#include "transport/SocketStream.h"

namespace qxa {

namespace {

using namespace platform::literals;

constexpr const char* kMarketNotInList = "RQ_GET_SECURITIES: m_byMarket not in list";
constexpr const char* kWrongMarket = "RQ_GET_SECURITIES: wrong m_byMarket";
constexpr const char* kTypeNotInList = "RQ_GET_SECURITIES: m_bySecType not in list";
constexpr const char* kWrongType = "RQ_GET_SECURITIES: wrong m_bySecType";
constexpr const char* kProperties = "RQ_GET_SECURITIES: symbol properties read failed";
constexpr const char* kProperties2 = "RQ_GET_SECURITIES: symbol properties (2) read failed";
constexpr const char* kKeyParam = "RQ_GET_SECURITIES: invalid Market Keyparam";
constexpr const char* kPits = "RQ_GET_SECURITIES: Pits read failed";
constexpr const char* kSettleCurrency = "RQ_GET_SECURITIES: Settlement currency read failed";
constexpr const char* kBoardNotInList = "RQ_GET_SECURITIES: m_BoardID not in list";
constexpr const char* kWrongBoard = "RQ_GET_SECURITIES: wrong BoardID";
constexpr const char* kIncorrectBuffer = "RQ_GET_SECURITIES: incorrect buffer";
constexpr const char* kTest030712 = "RQ_GET_SECURITIES: TestEvent (03-07-12)";
constexpr const char* kTest251212 = "RQ_GET_SECURITIES: TestEvent (25-12-12)";
constexpr const char* kCurrMct = "RQ_GET_SECURITIES: Incorrect buffer (CurrMCT)";
constexpr const char* kType = "RQ_GET_SECURITIES: Incorrect buffer (Type)";
constexpr const char* kBasePrice = "RQ_GET_SECURITIES: Incorrect buffer (Base Price)";
constexpr const char* kTimeZone = "RQ_GET_SECURITIES: Incorrect buffer (TimeZone)";
constexpr const char* kMicTick = "RQ_GET_SECURITIES: Incorrect buffer (MicTick)";
constexpr const char* kPrCl = "RQ_GET_SECURITIES: Incorrect buffer (PrCl)";

constexpr uint32_t kSettleCurrencyVersion = 618;
// A board with this kind bit gets signPrice on market 1, as does a board with no kind bits at all.
constexpr uint16_t kPitCcpRepo = 0x400;

[[noreturn]] void Fail(const char* label) { throw std::runtime_error(label); }

void Require(bool ok, const char* label) {
    if (!ok) Fail(label);
}

// A text of at most n characters into a field that holds them and the terminator.
template <size_t N>
bool ReadText(CSocketStream& s, uint32_t n, std::array<char, N>& target) {
    static_assert(N >= 2);
    // The length must stay below N to leave room for the zero: 25 characters need an array of at
    // least 26. A larger n fails before the stream is touched.
    return n < N && s.ReadString(n, target.data());
}

// The length search is bounded by the array, so an array without a terminator gives all its N
// characters rather than a read past its end.
template <size_t N>
std::string TextOf(const std::array<char, N>& a) {
    return std::string(a.data(), strnlen(a.data(), N));
}

// Whether the record's block (or, without one, the data) has an unread byte.
bool HasBytesLeft(const CSocketStream& s) {
    const auto end =
        s.GetBlockEnd() == CSocketStream::kNoBlock ? s.GetDataEnd() : std::min(s.GetBlockEnd(), s.GetDataEnd());
    return s.GetCursor() < end;
}

bool IsDerivativesMarket(uint8_t market) { return market == 4 || market == 5; }

// The letter follows from market and kind where the pair is listed: market 4 with kind 5 gives
// 'O'. For other pairs the received letter stays, so market 7 with kind 7 keeps what the server
// sent, although kind 7 gives 'I' on markets 1, 4, 5 and 15.
char ClassOf(uint8_t market, uint8_t kind, char received) {
    switch (market) {
        case 1:
            if (kind == 0) return 'E';
            if (kind == 1) return 'B';
            if (kind == 7) return 'I';
            break;
        case 4:
        case 5:
            if (kind == 4) return 'F';
            if (kind == 5) return 'O';
            if (kind == 7) return 'I';
            break;
        case 15:
            if (kind == 15) return 'C';
            if (kind == 16) return 'S';
            if (kind == 7) return 'I';
            break;
        case 7:
            if (kind == 0) return 'E';
            if (kind == 1) return 'B';
            break;
        default: break;
    }
    return received;
}

// The security's own currency code as it stands: "%" and "USR" stand for RUR
// only as a board's settlement currency. Only three letters A-Z reach the
// dictionary; anything else gives -1.
int32_t SecurityCurrencyIndex(const std::string& code, bool add) {
    if (!IsCurrencyCodeText(code)) return -1;
    return CurrencyDictionary().GetIndex(code.c_str(), add);
}

}  // namespace

CSecurityData DecodeSecurityRecord(CSocketStream& s, const ReaderContext& lists) {
    CSecurityData r;
    Require(s.ReadWord(r.m_wSymbol), kSecReadId);
    uint8_t instrClass = 0;
    Require(s.ReadByte(r.m_byMarket) && s.ReadByte(r.m_bySecType) && s.ReadByte(instrClass) &&
                ReadText(s, 25, r.m_code) && ReadText(s, 30, r.m_shortName) && ReadText(s, 12, r.m_isin) &&
                s.ReadByte(r.m_defaultDecimals) && s.ReadPacked32(r.m_priceValue) && s.ReadByte(r.m_status) &&
                s.ReadPacked32(r.m_rateValue),
            kSecReadSymbol);
    const uint8_t marketId = r.m_byMarket;
    r.m_classLetter = ClassOf(marketId, r.m_bySecType, char(instrClass));

    // Ids serve as positions in the lists, so the bounds are checked before the references are
    // taken. The id stored at the position must then match as well, so a list with a gap or
    // another order fails instead of lending the wrong market or type.
    Require(marketId < lists.markets.size(), kMarketNotInList);
    Require(r.m_bySecType < lists.secTypes.size(), kTypeNotInList);
    const CMarket& market = lists.markets[marketId];
    const CSecType& secType = lists.secTypes[r.m_bySecType];
    Require(market.id == marketId, kWrongMarket);
    Require(secType.id == r.m_bySecType, kWrongType);

    // Only futures and options carry this byte, and the base code follows only when bit 4 or 8 is
    // set: flags 8 read it, flags 3 do not. Reading either without its condition would shift the
    // fields after it.
    if (r.m_bySecType == kKindFuture || r.m_bySecType == kKindOption) {
        Require(s.ReadByte(r.m_derivFlags), kProperties);
        if (r.m_derivFlags & 12) Require(ReadText(s, 25, r.m_baseCode), kProperties);
    }
    Require(s.ReadByte(r.m_extraFlags), kProperties2);

    // The type's options are the base, and the security's own flags can add bits 1 and 2. Bit 64
    // is decided here alone: type options 0 with extra flags 4 give 2, then 66 on market 14, while
    // on another market a 64 from the type is removed.
    uint8_t options = secType.orderOptions;
    if (r.m_extraFlags & 2) options |= 1;
    if (r.m_extraFlags & 4) options |= 2;
    if (marketId == 14 && (options & 2)) {
        options |= 64;
    } else {
        options &= uint8_t(~64);
    }
    r.m_orderOptions = options;
    r.m_currency = -1;

    const auto columnIndex = [&lists](uint8_t id) { return lists.columnIndex ? lists.columnIndex(id) : -1; };
    // Market 0 tolerates a missing key column and stores 0. On other markets an index outside 0 to
    // 255 rejects the record, which also happens when the context has no columnIndex.
    if (marketId == 0) {
        r.m_keyParam = 14;
        const int32_t at = columnIndex(14);
        r.m_keyColumn = at < 0 || at > 255 ? 0 : uint8_t(at);
    } else {
        r.m_keyParam = market.keyColumn;
        const int32_t at = columnIndex(market.keyColumn);
        Require(at >= 0 && at <= 255, kKeyParam);
        r.m_keyColumn = uint8_t(at);
    }
    const int32_t change = columnIndex(15);
    // 255 stands for no column, so the largest index kept is 254.
    r.m_changeColumn = change < 0 || change > 254 ? 255 : uint8_t(change);

    const std::string shortName = TextOf(r.m_shortName);
    std::string secondName;
    // Bits 16 and 32 are judged as a pair: status 17 gives the Call name, 33 the Put name. With
    // both or neither set the market decides, and outside market 6 the second name is empty.
    if ((r.m_status & 48) == 16) {
        secondName = shortName + " Call";
    } else if ((r.m_status & 48) == 32) {
        secondName = shortName + " Put";
    } else if (marketId == 6) {
        secondName = shortName + std::string(lists.english ? std::string_view("- GB") : u8"- ГЦБ"_w1251);
    }
    CopyStringBounded(r.m_secondName.data(), secondName.c_str(), r.m_secondName.size());
    // For these securities the price field carries the strike, so the value is moved and the price
    // becomes 0.
    if ((IsDerivativesMarket(marketId) || r.m_bySecType == kKindOption17) && r.m_priceValue != 0) {
        r.m_strike = r.m_priceValue;
        r.m_priceValue = 0;
    }

    // Only the kNoBoard word ends the board list properly. A failed read of a board id leaves the
    // loop too, but with ended still false, and the record is then rejected.
    bool ended = false;
    const bool withCurrency = lists.systemVersion >= kSettleCurrencyVersion;
    for (;;) {
        CPit pit;
        if (!s.ReadWord(pit.m_BoardID)) break;
        if (pit.m_BoardID == kNoBoard) {
            ended = true;
            break;
        }
        int32_t lot = 0;
        Require(s.ReadPacked32(lot) && s.ReadPacked32(pit.minStep) && s.ReadByte(pit.decimals) &&
                    s.ReadByte(pit.boardByte) && s.ReadDouble(pit.pointCost) && ReadText(s, 12, pit.settleCode) &&
                    s.ReadByte(pit.primary) && s.ReadPacked32(pit.accruedInt),
                kPits);
        pit.lotSize = uint32_t(lot);
        std::array<char, 5> settleCurrency{};
        // Below version 618 the stream has no such field, and the zeroed array stands in for it.
        if (withCurrency) Require(ReadText(s, 4, settleCurrency), kSettleCurrency);
        Require(pit.m_BoardID < lists.boards.size(), kBoardNotInList);
        // On markets 4 and 5 this byte is kept on the security and cleared on the board. When
        // several boards bring a nonzero byte the last one stays, even if that board is refused
        // below.
        if (IsDerivativesMarket(marketId) && pit.boardByte != 0) {
            r.m_boardByte = pit.boardByte;
            pit.boardByte = 0;
        }
        const CBoard& board = lists.boards[pit.m_BoardID];
        Require(board.id == pit.m_BoardID, kWrongBoard);
        pit.boardCode = board.code;
        pit.boardKinds = board.kindBits;
        pit.boardListByte = board.kind;
        pit.boardListText = board.secondCode;
        pit.boardListByte2 = board.flag;
        pit.boardFlags = board.boardType;
        pit.signPrice = marketId == 1 && (pit.boardKinds == 0 || (pit.boardKinds & kPitCcpRepo)) ? 1 : 0;
        pit.currency = CurrencyIndexOfServerText(TextOf(settleCurrency), true, kPitCurrencyOfSecurity);
        // Prices of a board with more decimals than the powers-of-ten tables hold
        // could not be valued: the board is left out, the security kept.
        if (!r.PlacePit(pit) && lists.log) {
            lists.log(std::to_string(unsigned{marketId}) + ":" + TextOf(r.m_code) + " board " +
                      std::to_string(pit.m_BoardID) + " with " + std::to_string(unsigned{pit.decimals}) +
                      " decimals refused.");
        }
    }
    Require(ended, kIncorrectBuffer);

    // Records of older servers end here; these groups are required since.
    Require(HasBytesLeft(s), kTest030712);
    Require(ReadText(s, 4, r.m_currencyCode), kCurrMct);
    const std::string code = TextOf(r.m_currencyCode);
    // An empty code takes the market's currency if there is one. A code that is given but not
    // found stays -1 here and is not replaced by the market's. Only for market 14 is the
    // dictionary asked to add a new code.
    if (code.empty()) {
        if (market.currency != 0) r.m_currency = CCurrencyDict::FromTableIndex(market.currency);
    } else {
        r.m_currency = SecurityCurrencyIndex(code, marketId == 14);
        if (r.m_currency == -1 && (r.m_status & 1) && marketId != 0 && marketId != 4 && marketId != 8 &&
            r.m_bySecType != kKindIndex && lists.log) {
            lists.log(std::to_string(unsigned{marketId}) + ":" + TextOf(r.m_code) + " CurrCode '" + code +
                      "' not found.");
        }
    }
    // Called once the boards are placed and the security's own code has been tried.
    r.InheritPitCurrency();
    Require(HasBytesLeft(s), kTest030712);
    Require(s.ReadByte(r.m_quotesType) && s.ReadByte(r.m_market14Kind), kType);
    Require(HasBytesLeft(s), kTest251212);
    Require(s.ReadPacked32(r.m_basePrice), kBasePrice);
    Require(s.ReadBytes(sizeof r.m_zoneKey, &r.m_zoneKey, false), kTimeZone);
    const auto offset = TimeZoneDifference(&r.m_zoneKey, &lists.utc, lists.now);
    // When no difference can be worked out, -1 is stored.
    r.m_timeOffset = offset ? *offset : -1;

    // The two last groups are optional as wholes: with no bytes left they are skipped, but a group
    // that has begun must be complete. The second can be reached only past the first, so a record
    // with a previous close also carries the mic and ticker fields.
    if (HasBytesLeft(s)) Require(ReadText(s, 5, r.m_mic) && ReadText(s, 25, r.m_ticker), kMicTick);
    if (HasBytesLeft(s)) {
        Require(s.ReadPacked32(r.m_prevClose) && s.ReadPacked32(r.m_expiryDate) && ReadText(s, 25, r.m_further1) &&
                    ReadText(s, 6, r.m_further2),
                kPrCl);
    }
    return r;
}

}  // namespace qxa
