// The security record: copies, pits, board resolution and the rules the rest
// of the library asks about a security.
#include "model/SecurityData.h"

#include <cctype>
#include <cstring>

#include "common/CurrencyDict.h"
#include "model/FixedChars.h"

namespace qxa {

namespace {

// kBoardFirst matches every pit, so a search from the front stops at the first one; kBoardPrimary
// matches only a pit that calls itself primary.
bool Matches(const CPit& pit, uint16_t board) {
    return pit.m_BoardID == board || board == kBoardFirst || (board == kBoardPrimary && pit.IsPrimary());
}

bool IsAuctionBoard(const CPit& pit) {
    return (pit.boardKinds & (kBoardKindAuction1 | kBoardKindAuction2)) != 0 || FixedCharsView(pit.boardCode) == "AUCT";
}

}  // namespace

bool IsForeignMarket(uint8_t m) { return m == 9 || m == 10 || m == 12 || m == 14; }
bool IsSecuritiesMarket(uint8_t m) { return m == 0 || m == 1 || m == 3 || m == 6 || m == 7 || IsForeignMarket(m); }
bool IsMarket15(uint8_t m) { return m == 15; }
bool IsPermissionMarket(uint8_t m) {
    return m == 0 || m == 1 || m == 7 || m == 9 || m == 10 || m == 12 || m == 15;
}

// Decides in two steps: the markets must fit, then the class filter may narrow the result. Filter
// "(AB" admits class letters A and B only, ")AB" admits everything but these, and an empty filter
// admits all. A filter that starts with another character refuses.
bool IsSecurityAllowedOnMarket(uint8_t secMarket, uint8_t secKind, uint8_t clientMarket, uint8_t clientDerivatives,
                               char classLetter, std::string_view filter) {
    bool allowed;
    if (secMarket == 4) {
        // The client's derivatives value must be non-zero; futures then pass whatever the client's
        // market, options only when that market is not 4.
        allowed = clientDerivatives != 0 && (secKind == kKindFuture || (secKind == kKindOption && clientMarket != 4));
    } else {
        // 255 on either side fits everything. The pairing of 0 and 1 works one way: a client of
        // market 1 gets securities of market 0, but a client of market 0 does not get those of
        // market 1.
        allowed = secMarket == clientMarket || secMarket == 255 || clientMarket == 255 ||
                  (secMarket == 0 && clientMarket == 1);
    }
    if (!allowed || filter.empty()) return allowed;
    // substr(1) skips the leading bracket and relies on the empty filter having returned above. A
    // class letter of 0 is never listed, so a ")" filter lets it through.
    const bool listed = classLetter != 0 && filter.substr(1).find(classLetter) != std::string_view::npos;
    if (filter[0] == '(') return listed;
    if (filter[0] == ')') return !listed;
    return false;
}

// Cuts the text at its first zero byte, so a padded field can be passed whole. An empty or unknown
// code gives -1.
int32_t SettleCodeNumber(std::string_view code) {
    const size_t zero = code.find('\0');
    if (zero != std::string_view::npos) code = code.substr(0, zero);
    if (code == "C") return 0;
    if (code == "T0") return 1;
    if (code == "Y0") return 2;
    if (code == "Y1") return 3;
    if (code == "Y2") return 4;
    // Has to stay after the exact Y0, Y1 and Y2 tests; whatever else starts with Y, such as "Y3",
    // shares the number 5.
    if (!code.empty() && code[0] == 'Y') return 5;
    if (code == "R") return 6;
    if (code == "W") return 7;
    return -1;
}

// Clearing a vector keeps its capacity, hence the request to shrink. Pit pointers handed out
// earlier are invalid afterwards.
void CSecurityData::Free() {
    m_pits.clear();
    m_pits.shrink_to_fit();
    m_counters.reset();
}

// Keeps the pits in group order, which the searches from the front depend on: primary first, then
// order boards without any of the 0x288 bits, then order boards with one, then the rest. A pit
// with too many decimals is refused and nothing changes. A board id already present is not
// replaced; a lookup by id finds whichever pit stands earlier.
bool CSecurityData::PlacePit(const CPit& pit) {
    if (pit.decimals > kMaxDecimals) return false;
    auto group = [](const CPit& p) {
        if (p.IsPrimary()) return 0;
        if (!(p.boardKinds & kBoardKindOrder)) return 3;
        return (p.boardKinds & 0x288) ? 2 : 1;
    };
    const int g = group(pit);
    auto at = m_pits.begin();
    while (at != m_pits.end() && group(*at) <= g) ++at;
    m_pits.insert(at, pit);
    // The security's own settle code follows the primary pit, and a primary pit placed later
    // overwrites it.
    if (pit.IsPrimary()) m_settleCode = pit.settleCode;
    return true;
}

// Covers the default decimals too, which PlacePit does not look at.
bool CSecurityData::HasValidDecimals() const {
    if (m_defaultDecimals > kMaxDecimals) return false;
    for (const CPit& pit : m_pits) {
        if (pit.decimals > kMaxDecimals) return false;
    }
    return true;
}

// The result points into m_pits, so it must not be kept across PlacePit or Free, which may move or
// destroy the pits.
const CPit* CSecurityData::FindPit(uint16_t board) const {
    // kBoardNone is what ResolveBoard returns for a failed lookup; refusing it here lets such a
    // result be passed on without matching a pit.
    if (board == kBoardNone) return nullptr;
    for (const CPit& pit : m_pits) {
        if (Matches(pit, board)) return &pit;
    }
    return nullptr;
}

CPit* CSecurityData::FindPit(uint16_t board) {
    // The cast only takes back the const added for the shared search; the object itself is not
    // const here.
    return const_cast<CPit*>(static_cast<const CSecurityData*>(this)->FindPit(board));
}

uint16_t CSecurityData::ResolveBoard(uint16_t board) const {
    const CPit* pit = FindPit(board);
    return pit ? pit->m_BoardID : kBoardNone;
}

// An empty code, or one that starts with a zero byte, asks for the primary pit. There is no
// fallback to the first pit when none is primary.
const CPit* CSecurityData::FindPitByCode(std::string_view code) const {
    const size_t zero = code.find('\0');
    if (zero != std::string_view::npos) code = code.substr(0, zero);
    for (const CPit& pit : m_pits) {
        if (code.empty() ? pit.IsPrimary() : FixedCharsView(pit.boardCode) == code) return &pit;
    }
    return nullptr;
}

uint16_t CSecurityData::FindBoardByCode(std::string_view code) const {
    const CPit* pit = FindPitByCode(code);
    return pit ? pit->m_BoardID : kBoardNone;
}

// Unlike a lookup with kBoardPrimary, this falls back to the front pit when none is primary, so
// kBoardNone comes back only for a security without pits or when the chosen pit itself has that
// id.
uint16_t CSecurityData::GetPrimaryBoardId() const {
    for (const CPit& pit : m_pits) {
        if (pit.IsPrimary()) return pit.m_BoardID;
    }
    return m_pits.empty() ? kBoardNone : m_pits.front().m_BoardID;
}

uint16_t CSecurityData::GetMainBoardId() const {
    const uint16_t board = ResolveBoard(kBoardPrimary);
    return board != kBoardNone ? board : ResolveBoard(kBoardFirst);
}

const CPit* CSecurityData::GetMarket14MainPit() const { return m_byMarket == 14 ? FindPit(kBoardPrimary) : nullptr; }

// Answers a known code with itself. An unknown one becomes the primary board's code outside market
// 1; in market 1 the first two letters decide, so an unknown "PTXX" becomes the code of the first
// pit starting with "PT", and an unlisted prefix gives false.
bool CSecurityData::ResolveBoardCode(std::string_view code, std::string& out) const {
    // Emptied before `code` is read, so `code` must not be a view into `out`.
    out.clear();
    if (m_pits.empty()) return false;
    // FindBoardByCode takes an empty code for the primary board, so the second test is needed to
    // keep an empty text from being returned as a resolved code.
    if (FindBoardByCode(code) != kBoardNone && !code.empty()) {
        out = std::string(code);
        return true;
    }
    auto primary = [&]() {
        const uint16_t id = GetPrimaryBoardId();
        const CPit* pit = FindPit(id);
        if (!pit) return false;
        out = std::string(FixedCharsView(pit->boardCode));
        return true;
    };
    if (m_byMarket != 1) return primary();
    const std::string_view head = code.substr(0, 2);
    if (head == "TQ" || head == "EQ") return primary();
    if (head == "PT" || head == "PS" || head == "RP") {
        for (const CPit& pit : m_pits) {
            if (FixedCharsView(pit.boardCode).substr(0, 2) == head) {
                out = std::string(FixedCharsView(pit.boardCode));
                return true;
            }
        }
    }
    return false;
}

// With `fallback` alone the first pit wins whatever its kinds. With `auction` set, pits that fit
// the kind but are auction boards are passed over; if `fallback` is set too, the last of them is
// returned when no other board fits.
uint16_t CSecurityData::FindBoardForKind(uint16_t kind, bool fallback, bool auction) const {
    const uint16_t mask = BoardKindMaskOf(kind);
    uint16_t remembered = kBoardNone;
    for (const CPit& pit : m_pits) {
        if (fallback && !auction) return pit.m_BoardID;
        if (!(pit.boardKinds & mask)) continue;
        if (!auction || !IsAuctionBoard(pit)) return pit.m_BoardID;
        if (fallback) remembered = pit.m_BoardID;
    }
    return remembered;
}

uint16_t CSecurityData::GetBoardTransactionKind(uint16_t board) const {
    const CPit* pit = FindPit(board);
    return pit ? pit->GetTransactionKind() : 0;
}

bool CSecurityData::BoardHasTransactionKind(uint8_t kind, uint16_t board) const {
    // kBoardFirst means "some board" here, not the front pit.
    if (board == kBoardFirst) {
        for (const CPit& pit : m_pits) {
            if (pit.GetTransactionKind() == kind) return true;
        }
        return false;
    }
    // The lookup comes first because an absent board reports transaction kind 0, which would
    // otherwise pass as a match for kind 0.
    return FindPit(board) && GetBoardTransactionKind(board) == kind;
}

uint8_t CSecurityData::GetBoardFlags(uint16_t board) const {
    // For kBoardFirst the flags of all pits are merged: pits with 2 and 4 give 6, though no single
    // board has both.
    if (board == kBoardFirst) {
        uint8_t flags = 0;
        for (const CPit& pit : m_pits) flags |= pit.boardFlags;
        return flags;
    }
    const CPit* pit = FindPit(board);
    return pit ? pit->boardFlags : 0;
}

uint8_t CSecurityData::GetBoardFlagsByCode(std::string_view code) const {
    // Handled before the lookup, since FindPitByCode would read an empty code as the primary board
    // and not as all boards.
    if (code.empty() || code.front() == '\0') return GetBoardFlags(kBoardFirst);
    const CPit* pit = FindPitByCode(code);
    return pit ? pit->boardFlags : 0;
}

bool CSecurityData::HasBoardQuotes(uint16_t board) const {
    return m_bySecType != kKindOption17 && (GetBoardFlags(board) & 2);
}
bool CSecurityData::HasBoardFlag2(std::string_view code) const {
    return m_bySecType != kKindOption17 && (GetBoardFlagsByCode(code) & 2);
}
bool CSecurityData::HasBoardFlag4(uint16_t board) const {
    return m_bySecType != kKindOption17 && (GetBoardFlags(board) & 4);
}
bool CSecurityData::HasBoardFlag4ByCode(std::string_view code) const {
    return m_bySecType != kKindOption17 && (GetBoardFlagsByCode(code) & 4);
}

// An unknown board gives the security's currency. A known pit gives its stored value, which may
// still be the kPitCurrencyOfSecurity placeholder until InheritPitCurrency has run.
int32_t CSecurityData::GetBoardCurrency(uint16_t board) const {
    const CPit* pit = FindPit(board);
    return pit ? pit->currency : m_currency;
}

// Compares ids directly instead of using FindPit, so kBoardFirst does not act as a wildcard here.
int32_t CSecurityData::GetAccruedInt(uint16_t board) const {
    for (const CPit& pit : m_pits) {
        if (pit.m_BoardID == board || (board == kBoardPrimary && pit.IsPrimary())) return pit.accruedInt;
    }
    return 0;
}

int32_t CSecurityData::GetSettleCode(uint16_t board) const {
    const CPit* pit = FindPit(board);
    return pit ? SettleCodeNumber(FixedCharsView(pit->settleCode)) : -1;
}

int32_t CSecurityData::GetSettleCodeByBoardCode(std::string_view code) const {
    const CPit* pit = FindPitByCode(code);
    return pit ? SettleCodeNumber(FixedCharsView(pit->settleCode)) : -1;
}

// The pointer leads into the pit and lasts no longer than it does. Passing -1 finds the first pit
// whose settle code is unknown or empty.
const char* CSecurityData::FindBoardCodeBySettleCode(int32_t settle) const {
    for (const CPit& pit : m_pits) {
        if (SettleCodeNumber(FixedCharsView(pit.settleCode)) == settle) return pit.boardCode.data();
    }
    return nullptr;
}

std::string_view CSecurityData::CodeView() const { return FixedCharsView(m_code); }

std::string_view CSecurityData::DisplayCode() const {
    return m_code[0] == 0 ? kNoSecurityCode : CodeView();
}

const char* CSecurityData::GetKindName(uint8_t kind) {
    static constexpr const char* kNames[] = {"SHARE", "BOND", "GKO",      "FOB",  "FUT",  "OPT",  "GZP",
                                             "IDX",   "QUOTES", "CURRENCY", "ADR",  "NYSE", "METAL", "OIL",
                                             "MMA",   "ETS",  "SWAP"};
    // Kinds 0 to 16 index the table, so its order must not change; 17 and above give "ERROR".
    return kind < std::size(kNames) ? kNames[kind] : "ERROR";
}

bool CSecurityData::IsDerivativesMarket() const { return m_byMarket == 4 || m_byMarket == 5 || m_byMarket == 14; }
bool CSecurityData::IsMarketNot4Or5() const { return m_byMarket != 4 && m_byMarket != 5; }
bool CSecurityData::IsMarketKindA() const {
    const uint8_t m = m_byMarket;
    return m == 0 || m == 1 || m == 4 || m == 7 || m == 14 || m == 15;
}
bool CSecurityData::IsMarket1Or7Or14() const { return m_byMarket == 1 || m_byMarket == 7 || m_byMarket == 14; }
bool CSecurityData::IsMarket12Or14() const { return m_byMarket == 12 || (m_byMarket == 14 && kStartupFlagOn); }
// Differs from IsDerivativesMarket in market 14, which counts here only while kStartupFlagOn is
// set.
bool CSecurityData::IsDerivativesMarketEx() const {
    return m_byMarket == 4 || m_byMarket == 5 || (m_byMarket == 14 && kStartupFlagOn);
}

bool CSecurityData::HasStatus(bool strict) const {
    const uint8_t m = strict ? (kStatusTrading | kStatusTrading2) : kStatusTrading;
    // Comparing with the whole mask makes the strict form require both status bits, not just one.
    return (m_status & m) == m;
}

// Of the two bits tested, only 0x04 alone blocks; with 0x08 set as well (0x0C) the security is not
// blocked.
bool CSecurityData::IsBlocked() const { return (m_derivFlags & 0x0C) == 0x04; }

bool CSecurityData::IsTradeable(bool strict) const {
    return HasStatus(strict) && m_bySecType != kKindIndex && !IsBlocked() && !IsMarket14Special();
}

bool CSecurityData::IsTradeableOnBoard(uint16_t board) const { return FindPit(board) && IsTradeable(false); }

// An index counts as active whatever its status bits, although IsTradeable refuses it.
bool CSecurityData::IsActive() const {
    return (m_bySecType == kKindIndex || HasStatus(true)) && !IsMarket14Special();
}

bool CSecurityData::IsMarket14Special() const { return m_byMarket == 14 && m_market14Kind == 7; }

bool CSecurityData::AcceptsOrders(uint16_t board) const {
    if (!HasStatus(false) || m_bySecType == kKindIndex || IsBlocked() || IsMarket14Special()) return false;
    if (board == kBoardNone) return false;
    if (board != kBoardFirst && GetBoardTransactionKind(board) == 26) return false;
    // With kBoardFirst one pit of transaction kind 1 is enough; a board the security lacks gives
    // false.
    return BoardHasTransactionKind(1, board);
}

bool CSecurityData::IsSignPriceSecurity() const {
    return m_bySecType == kKindSwap || m_byMarket == 4 || m_byMarket == 5;
}

// The security's own rule holds for every board, even an unknown one; otherwise the pit decides,
// and for kBoardFirst a single pit with the mark is enough.
bool CSecurityData::IsSignPriceBoard(uint16_t board) const {
    if (IsSignPriceSecurity()) return true;
    if (board == kBoardFirst) {
        for (const CPit& pit : m_pits) {
            if (pit.signPrice) return true;
        }
        return false;
    }
    const CPit* pit = FindPit(board);
    return pit && pit->signPrice != 0;
}

bool CSecurityData::IsPermissionSecurity(bool exclude) const {
    if (!IsPermissionMarket(m_byMarket) || m_bySecType == kKindIndex) return false;
    // `exclude` drops only securities of market 0 whose currency index is not 0.
    return !(exclude && m_byMarket == 0 && m_currency != 0);
}

uint8_t CSecurityData::GetQuotesType(bool raw) const {
    if (m_byMarket != 14) {
        if (m_bySecType == kKindIndex) return 0;
        return m_byMarket == 12 ? 2 : 1;
    }
    if (m_bySecType == kKindOption17) return 0;
    // An unset type in market 14 reads as 2 unless the caller wants the raw value;
    // GetBoardQuotesType does, so there it stays 0.
    if (m_quotesType == 0 && !raw) return 2;
    return m_quotesType;
}

uint8_t CSecurityData::GetBoardQuotesType(uint16_t board) const {
    return HasBoardQuotes(board) ? GetQuotesType(true) : 0;
}

uint8_t CSecurityData::GetOrderOptionMask() const {
    const uint8_t m = m_byMarket;
    // Clears bits 1, 2, 8 and 32 for these markets: options 0x3F become 0x14. Market 14 keeps its
    // options, although IsForeignMarket includes it.
    if (m == 9 || m == 10 || m == 12) return static_cast<uint8_t>(m_orderOptions & ~(1 | 2 | 8 | 32));
    return m_orderOptions;
}

std::string_view CSecurityData::GetShortName(bool second) const {
    if (second && m_secondName[0] != 0) return FixedCharsView(m_secondName);
    return FixedCharsView(m_shortName);
}

std::string_view CSecurityData::GetDisplayName(bool code, bool second) const {
    return code ? DisplayCode() : GetShortName(second);
}

bool CSecurityData::HasOtherCurrency() const {
    if (m_byMarket == 15) return true;
    if (m_byMarket != 1) return false;
    // Without pits the primary id is kBoardNone and GetBoardCurrency returns m_currency, so the
    // result is false.
    return m_currency != GetBoardCurrency(GetPrimaryBoardId());
}

// m_currency must be set before this runs: the placeholder is overwritten, so a later change of
// the security's currency no longer reaches these pits.
void CSecurityData::InheritPitCurrency() {
    for (CPit& pit : m_pits) {
        if (pit.currency == kPitCurrencyOfSecurity) pit.currency = m_currency;
    }
}

// Splits a six-letter code in two, "EURUSD" into "EUR" and "USD". Both indexes are stored or both
// stay -1, so a half-known pair is never left behind.
void CSecurityData::InitPairCurrencies() {
    m_pairCurrency1 = m_pairCurrency2 = -1;
    const std::string_view code = CodeView();
    if (!IsMarket14Special() || code.size() != 6) return;
    for (char c : code) {
        if (c < 'A' || c > 'Z') return;  // not a pair of currency codes
    }
    CCurrencyDict& dictionary = CurrencyDictionary();
    const int32_t first = dictionary.GetIndex(std::string(code.substr(0, 3)).c_str(), true);
    const int32_t second = dictionary.GetIndex(std::string(code.substr(3, 3)).c_str(), true);
    if (first < 0 || second < 0) return;
    m_pairCurrency1 = first;
    m_pairCurrency2 = second;
}

// Checks the 21-character layout: a root in positions 0 to 5, which is not checked, six digits, C
// or P at position 12, then eight digits.
bool CSecurityData::IsOccOption() const {
    const std::string_view code = CodeView();
    if (m_byMarket != 14 || !kStartupFlagOn || code.size() != 21) return false;
    if (code[12] != 'C' && code[12] != 'P') return false;
    for (size_t i = 6; i <= 20; ++i) {
        // The cast is needed because isdigit is undefined for negative char values.
        if (i != 12 && !std::isdigit(static_cast<unsigned char>(code[i]))) return false;
    }
    return true;
}

bool CSecurityData::IsOccPut() const { return IsOccOption() && m_code[12] == 'P'; }
bool CSecurityData::IsOccCall() const { return IsOccOption() && m_code[12] == 'C'; }

bool CSecurityData::GetOccRoot(std::string& out) const {
    out.clear();
    if (!IsOccOption()) return false;
    // The root field is padded with spaces on the right, so "XYZ   " comes out as "XYZ".
    out.assign(m_code.data(), 6);
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return true;
}

bool CSecurityData::IsAllowedForClientMarket(uint8_t clientMarket, uint8_t clientDerivatives,
                                             std::string_view classFilter) const {
    return IsSecurityAllowedOnMarket(m_byMarket, m_bySecType, clientMarket, clientDerivatives, m_classLetter,
                                     classFilter);
}

void CSecurityData::AddSubscriptions(int32_t quotations, int32_t quotes, int32_t allTrades, uint16_t board) {
    // Counting under the resolved id makes kBoardPrimary and that board's real id share one count.
    // An unknown board is ignored before any counters are created.
    const uint16_t id = ResolveBoard(board);
    if (id == kBoardNone) return;
    if (!m_counters) m_counters.emplace();
    CSecBoardCounters::Add(m_counters->quotations, id, quotations);
    CSecBoardCounters::Add(m_counters->quotes, id, quotes);
    CSecBoardCounters::Add(m_counters->allTrades, id, allTrades);
}

namespace {

int32_t CountOf(const CSecurityData& s, const std::map<uint16_t, int32_t>* counts, uint16_t board) {
    if (!counts) return 0;
    // For kBoardFirst this is the number of boards with a count, not the sum: counts of 3 and 1 on
    // two boards give 2.
    if (board == kBoardFirst) return static_cast<int32_t>(counts->size());
    const uint16_t id = s.ResolveBoard(board);
    if (id == kBoardNone) return 0;
    auto it = counts->find(id);
    return it == counts->end() ? 0 : it->second;
}

}  // namespace

int32_t CSecurityData::GetQuotationsCount(uint16_t board) const {
    return CountOf(*this, m_counters ? &m_counters->quotations : nullptr, board);
}
int32_t CSecurityData::GetQuotesCount(uint16_t board) const {
    return CountOf(*this, m_counters ? &m_counters->quotes : nullptr, board);
}
int32_t CSecurityData::GetAllTradesCount(uint16_t board) const {
    return CountOf(*this, m_counters ? &m_counters->allTrades : nullptr, board);
}
bool CSecurityData::HasSubscriptions(uint16_t board) const {
    if (!m_counters) return false;
    // Existing counters prove nothing by themselves, since their maps may have become empty again,
    // so each count is asked.
    return GetQuotationsCount(board) != 0 || GetQuotesCount(board) != 0 || GetAllTradesCount(board) != 0;
}

}  // namespace qxa
