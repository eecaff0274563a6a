/*
 * Decodes one security record from the stream, strictly in the order of its fields, and checks its
 * market, type and board ids against the lists passed in. The fixed fields come first, then the
 * pits up to a closing kNoBoard, then currency, time zone and groups that may be absent. A failed
 * check throws std::runtime_error with a label naming the spot, so the caller gets a whole record
 * or none. Values that depend on later fields, such as a pit's currency, are filled in after the
 * loop.
 */
#include "tradeclient/SecurityRecord.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "common/CurrencyDict.h"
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
constexpr uint16_t kPitOrderMask = 0x001;
constexpr uint16_t kPitAuctionMask = 0x288;
constexpr uint16_t kPitCcpRepo = 0x400;

[[noreturn]] void Fail(const char* label) { throw std::runtime_error(label); }

void Require(bool ok, const char* label) {
    if (!ok) Fail(label);
}

template <size_t N>
bool ReadText(CSocketStream& s, std::array<char, N>& target) {
    // The limit is one less than the array, which leaves a place for the terminating zero.
    return s.ReadString(N - 1, target.data());
}

template <size_t N>
std::string TextOf(const std::array<char, N>& a) {
    // Bounded by N, so a text that fills the array without a zero does not run past it.
    return std::string(a.data(), strnlen(a.data(), N));
}

// Whether the record's block (or, without one, the data) has an unread byte.
bool HasBytesLeft(const CSocketStream& s) {
    // The nearer of the two ends counts: with the cursor at 40, a block ending at 50 and data
    // ending at 40, nothing is left.
    const auto end =
        s.GetBlockEnd() == CSocketStream::kNoBlock ? s.GetDataEnd() : std::min(s.GetBlockEnd(), s.GetDataEnd());
    return s.GetCursor() < end;
}

bool IsDerivativesMarket(uint8_t market) { return market == 4 || market == 5; }

// The class letter follows from market and type where the pair is listed, and the received letter
// stands otherwise. Market 4 with type 5 gives 'O'; market 7 with type 7 is not listed and keeps
// what the server sent.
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

// Three capital letters: anything else from the server stays out of the
// process-wide dictionary, whose hundred places it could otherwise fill.
bool IsCurrencyCode(const std::string& code) {
    if (code.size() != 3) return false;
    for (char c : code) {
        if (c < 'A' || c > 'Z') return false;
    }
    return true;
}

// "%" and "USR" count as "RUR". A code that is not three capitals gives -1 without touching the
// dictionary; add lets an unknown code take a place there.
int32_t CurrencyIndex(std::string code, bool add) {
    if (code == "%" || code == "USR") code = "RUR";
    if (!IsCurrencyCode(code)) return -1;
    return CurrencyDictionary().GetIndex(code.c_str(), add);
}

}  // namespace

// Inserts the pit behind those of equal or lower rank, so pits of one rank keep their order of
// arrival. With ranks 0, 1, 3 in the list, a new pit of rank 1 goes between 1 and 3.
void PlacePit(std::vector<CSecNewPit>& pits, const CSecNewPit& pit) {
    // Rank of a pit's group: 0 primary, 1 orders without the auction bits, 2 orders with one, 3 the rest.
    const auto rank = [](const CSecNewPit& p) {
        if (p.primary) return 0;
        // The order bit is tested before the auction bits: kinds 0x009 give rank 2, while 0x008
        // alone gives 3.
        if (!(p.boardKinds & kPitOrderMask)) return 3;
        return (p.boardKinds & kPitAuctionMask) ? 2 : 1;
    };
    const int r = rank(pit);
    auto it = pits.begin();
    while (it != pits.end() && rank(*it) <= r) ++it;
    pits.insert(it, pit);
}

CSecNewRecord DecodeSecurityRecord(CSocketStream& s, const SecurityReadLists& lists) {
    CSecNewRecord r;
    Require(s.ReadWord(r.secid), kSecReadId);
    uint8_t instrClass = 0;
    Require(s.ReadByte(r.market) && s.ReadByte(r.secType) && s.ReadByte(instrClass) && ReadText(s, r.code) &&
                ReadText(s, r.shortName) && ReadText(s, r.isin) && s.ReadByte(r.decimals) &&
                s.ReadPacked32(r.priceValue) && s.ReadByte(r.statusFlags) && s.ReadPacked32(r.rateValue),
            kSecReadSymbol);
    r.instrClass = ClassOf(r.market, r.secType, char(instrClass));

    // The lists are indexed by id, so the range is checked before the access. The id comparisons
    // below then reject a slot that does not hold the entry of its own number.
    Require(r.market < lists.markets.size(), kMarketNotInList);
    Require(r.secType < lists.secTypes.size(), kTypeNotInList);
    const CMarket& market = lists.markets[r.market];
    const CSecType& secType = lists.secTypes[r.secType];
    Require(market.id == r.market, kWrongMarket);
    Require(secType.id == r.secType, kWrongType);

    if (r.secType == 4 || r.secType == 5) {
        Require(s.ReadByte(r.derivativesFlags), kProperties);
        // The underlying's text is on the wire only when bit 4 or 8 is set; reading it regardless
        // would shift the fields after it.
        if (r.derivativesFlags & 12) Require(ReadText(s, r.underlying), kProperties);
    }
    Require(s.ReadByte(r.extraFlags), kProperties2);

    // Starts from the type's options, and the record's flags can only add bits 1 and 2. Bit 64 is
    // then decided here alone, whatever the type says: in market 14, type options 0 with
    // extraFlags 6 give 3 and then 67; in another market they stay 3.
    uint8_t options = secType.orderOptions;
    if (r.extraFlags & 2) options |= 1;
    if (r.extraFlags & 4) options |= 2;
    if (r.market == 14 && (options & 2)) {
        options |= 64;
    } else {
        options &= uint8_t(~64);
    }
    r.orderOptions = options;

    // An empty lookup function counts as a column that is not there.
    const auto columnIndex = [&lists](uint8_t id) { return lists.columnIndex ? lists.columnIndex(id) : -1; };
    // Market 0 has a fixed key parameter and falls back to column 0 when that is missing; for the
    // other markets a missing key column rejects the record.
    if (r.market == 0) {
        r.keyParameter = 14;
        const int32_t at = columnIndex(14);
        r.keyColumn = at < 0 ? 0 : at;
    } else {
        r.keyParameter = market.keyColumn;
        r.keyColumn = columnIndex(market.keyColumn);
        Require(r.keyColumn >= 0, kKeyParam);
    }
    const int32_t change = columnIndex(15);
    // 255 stands for no column, so 254 is the highest index that can be kept.
    r.changeColumn = change < 0 || change > 254 ? 255 : uint8_t(change);

    const std::string shortName = TextOf(r.shortName);
    // Bits 16 and 32 are compared together: with both set the name gets neither Call nor Put, and
    // the market 6 case is still tried.
    if ((r.statusFlags & 48) == 16) {
        r.secondName = shortName + " Call";
    } else if ((r.statusFlags & 48) == 32) {
        r.secondName = shortName + " Put";
    } else if (r.market == 6) {
        r.secondName = shortName + std::string(lists.english ? std::string_view("- GB") : u8"- ГЦБ"_w1251);
    }
    // For these securities the price field carries the strike, so it is moved: 5000 in market 4
    // becomes strike 5000 and price value 0.
    if ((IsDerivativesMarket(r.market) || r.secType == 17) && r.priceValue != 0) {
        r.strike = r.priceValue;
        r.priceValue = 0;
    }

    // Tells the closing kNoBoard from data that ran out, as both leave the loop; only the first
    // makes a valid record.
    bool ended = false;
    const bool withCurrency = lists.systemVersion >= kSettleCurrencyVersion;
    for (;;) {
        CSecNewPit pit;
        if (!s.ReadWord(pit.m_BoardID)) break;
        if (pit.m_BoardID == kNoBoard) {
            ended = true;
            break;
        }
        int32_t lot = 0;
        Require(s.ReadPacked32(lot) && s.ReadPacked32(pit.minStep) && s.ReadByte(pit.decimals) &&
                    s.ReadByte(pit.boardByte) && s.ReadDouble(pit.pointCost) && ReadText(s, pit.settleCode) &&
                    s.ReadByte(pit.primary) && s.ReadPacked32(pit.accruedInt),
                kPits);
        pit.lotSize = uint32_t(lot);
        bool currencyRead = false;
        // Servers below version 618 do not send this field, and reading it there would take bytes
        // of the next pit.
        if (withCurrency) {
            Require(ReadText(s, pit.settleCurrency), kSettleCurrency);
            currencyRead = true;
        }
        Require(pit.m_BoardID < lists.boards.size(), kBoardNotInList);
        // On derivatives markets a nonzero byte belongs to the security, not the pit. If several
        // pits carry one, the last read wins.
        if (IsDerivativesMarket(r.market) && pit.boardByte != 0) {
            r.securityBoardByte = pit.boardByte;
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
        // Set in market 1 alone, for a board without kinds or with the 0x400 bit: kinds 0 and
        // 0x401 give 1, 0x001 gives 0.
        pit.signPrice = r.market == 1 && (pit.boardKinds == 0 || (pit.boardKinds & kPitCcpRepo)) ? 1 : 0;
        // -2 marks a pit that brought no currency of its own, since the security's currency is
        // read only after the pits. A code that was sent but not recognised gives -1 and is not
        // replaced later.
        pit.currency = -2;
        if (currencyRead && pit.settleCurrency[0] != 0) pit.currency = CurrencyIndex(TextOf(pit.settleCurrency), true);
        if (pit.primary) r.settleCode = pit.settleCode;
        PlacePit(r.pits, pit);
    }
    Require(ended, kIncorrectBuffer);

    // Records of older servers end here; these groups are required since.
    Require(HasBytesLeft(s), kTest030712);
    Require(ReadText(s, r.currencyCode), kCurrMct);
    const std::string code = TextOf(r.currencyCode);
    if (code.empty()) {
        // Without a code the market's own currency applies; if the market has none either, the
        // record keeps its initial value.
        if (market.currency != 0) r.currency = CCurrencyDict::FromTableIndex(market.currency);
    } else {
        // Only market 14 may add a new code to the dictionary here, whereas the settlement
        // currencies of pits may do so in any market.
        r.currency = CurrencyIndex(code, r.market == 14);
        if (r.currency == -1 && (r.statusFlags & 1) && r.market != 0 && r.market != 4 && r.market != 8 &&
            r.secType != 7 && lists.log) {
            lists.log(std::to_string(unsigned{r.market}) + ":" + TextOf(r.code) + " CurrCode '" + code +
                      "' not found.");
        }
    }
    for (CSecNewPit& pit : r.pits) {
        if (pit.currency == -2) pit.currency = r.currency;
    }
    Require(HasBytesLeft(s), kTest030712);
    Require(s.ReadByte(r.quotesType) && s.ReadByte(r.market14Kind), kType);
    Require(HasBytesLeft(s), kTest251212);
    Require(s.ReadPacked32(r.basePrice), kBasePrice);
    // The bytes go straight into the structure, so its size and layout are part of the wire
    // format.
    Require(s.ReadBytes(sizeof r.zone, &r.zone, false), kTimeZone);
    // If no difference can be worked out, the offset keeps its initial value.
    if (const auto offset = TimeZoneDifference(&r.zone, &lists.utc, lists.now)) r.timeOffset = *offset;

    // The last two groups may be missing, but one that has begun must be complete. They have no
    // marker of their own, so the second can come only after the first.
    if (HasBytesLeft(s)) Require(ReadText(s, r.mic) && ReadText(s, r.ticker), kMicTick);
    if (HasBytesLeft(s)) {
        Require(s.ReadPacked32(r.previousClose) && s.ReadPacked32(r.expiryDate) && ReadText(s, r.furtherText1) &&
                    ReadText(s, r.furtherText2),
                kPrCl);
    }
    return r;
}

}  // namespace qxa
