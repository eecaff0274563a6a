/*
 * Stores the reference lists and answers lookups on them. Markets, board types, boards and
 * security types use the record's id as its vector position, so a lookup is a bounds check and one
 * access, and gaps between ids are filled with empty records. The Put methods overwrite whatever
 * is there, while the Update methods first refuse a slot taken under another name or code.
 * Parameter columns get a running index as they arrive, and GetValueColumns looks up the ones the
 * values need.
 */
#include "cache/stores/ReferenceLists.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "common/CurrencyDict.h"
#include "common/Log.h"

namespace qxa {

namespace {

// Grows a list indexed by id so that slot `id` exists; new slots hold `empty`.
template <typename Record>
Record& SlotFor(std::vector<Record>& list, size_t id, const Record& empty) {
    // With 3 records held and id 7, the list grows to 8 and slots 3 to 7 start out empty. The
    // returned reference is good only until the list grows again.
    if (list.size() < id + 1) list.resize(id + 1, empty);
    return list[id];
}

// The comparison stops at a zero or after N characters, so a text that fills its whole array needs
// no terminator.
template <size_t N>
bool TextEquals(const std::array<char, N>& a, const std::array<char, N>& b) {
    return std::strncmp(a.data(), b.data(), N) == 0;
}

template <size_t N>
std::string TextOf(const std::array<char, N>& text) {
    return std::string(text.data(), strnlen(text.data(), N));
}

}  // namespace

void CReferenceLists::PutMarket(const CMarket& market) {
    CMarket& slot = SlotFor(m_markets, market.id, CMarket::Empty());
    slot = market;
    // Currency 0 means none and is not looked up. The record is already stored at this point, so
    // only the slot's copy loses its currency and the caller's record stays unchanged.
    if (market.currency != 0 && !CurrencyDictionary().IsValidIndex(CCurrencyDict::FromTableIndex(market.currency))) {
        XCLOG(xclog::warning) << "Market " << unsigned(market.id) << " names currency " << unsigned(market.currency)
                              << ", which the currency dictionary does not hold; kept without a currency";
        slot.currency = 0;
    }
}

bool CReferenceLists::GetMarket(uint8_t id, CMarket* out) const {
    // An id inside the vector may still be a gap; its record does not carry the id of its
    // position. With a null `out` the call only tells whether the market exists.
    if (id >= m_markets.size() || m_markets[id].id != id) return false;
    if (out) *out = m_markets[id];
    return true;
}

void CReferenceLists::PutBoardType(const CBoardType& type) { SlotFor(m_boardTypes, type.id, CBoardType{}) = type; }

bool CReferenceLists::UpdateBoardType(const CBoardType& type) {
    if (type.id < m_boardTypes.size()) {
        const CBoardType& held = m_boardTypes[type.id];
        // An unused slot or an equal name lets the new record in, so the other fields of a known
        // type can be refreshed.
        if (held.id != kNoBoardType && !TextEquals(held.name, type.name)) return false;
    }
    PutBoardType(type);
    return true;
}

void CReferenceLists::PutBoard(const CBoard& board) {
    // Room for 64 boards is reserved up front, so ids 0 to 63 never make the vector move its
    // records.
    if (m_boards.capacity() < kBoardReserve) m_boards.reserve(kBoardReserve);
    SlotFor(m_boards, board.id, CBoard{}) = board;
}

bool CReferenceLists::UpdateBoard(const CBoard& board) {
    if (board.id < m_boards.size()) {
        const CBoard& held = m_boards[board.id];
        if (held.id != kNoBoard && !TextEquals(held.code, board.code)) return false;
    }
    PutBoard(board);
    return true;
}

std::string CReferenceLists::GetBoardCode(uint16_t board) const {
    return board < m_boards.size() ? TextOf(m_boards[board].code) : std::string();
}

std::string CReferenceLists::GetBoardName(uint16_t board) const {
    return board < m_boards.size() ? TextOf(m_boards[board].name) : std::string();
}

bool CReferenceLists::SetBoardName(uint16_t board, const char* name) {
    if (board >= m_boards.size()) return false;
    auto& target = m_boards[board].name;
    // Zeroing first and copying at most size - 1 characters leaves the name terminated and free of
    // remains of a longer old one. A null name just clears it.
    target.fill(0);
    if (name) std::memcpy(target.data(), name, strnlen(name, target.size() - 1));
    return true;
}

uint8_t CReferenceLists::GetBoardFlag(uint16_t board) const {
    return board < m_boards.size() ? m_boards[board].flag : 0;
}

// strncmp looks at no more characters than the field holds, so a longer text could match on its
// beginning alone. The length test therefore turns down a code as long as the field or longer.
uint16_t CReferenceLists::FindBoardByCode(const char* code) const {
    if (!code) return kNoBoard;
    for (const CBoard& board : m_boards) {
        // An unused slot is no board, whatever the code asked for.
        if (board.id != kNoBoard && std::strncmp(board.code.data(), code, board.code.size()) == 0 &&
            strnlen(code, board.code.size()) < board.code.size())
            return board.id;
    }
    return kNoBoard;
}

void CReferenceLists::PutSecType(const CSecType& type) { SlotFor(m_secTypes, type.id, CSecType{}) = type; }

std::string CReferenceLists::GetSecTypeName(uint8_t type) const {
    return type < m_secTypes.size() ? TextOf(m_secTypes[type].name) : std::string();
}

int32_t CReferenceLists::GetSecTypeFlagById(uint8_t type) const {
    // The id must match the position, otherwise the slot is a filler and its flag says nothing
    // about the type.
    if (type >= m_secTypes.size() || m_secTypes[type].id != type) return 0;
    return m_secTypes[type].flag;
}

bool CReferenceLists::GetSecTypeBit1ById(uint8_t type) const {
    return type < m_secTypes.size() && m_secTypes[type].id == type && (m_secTypes[type].lastByte & 1) != 0;
}

bool CReferenceLists::GetSecTypeBit2ById(uint8_t type) const {
    return type < m_secTypes.size() && m_secTypes[type].id == type && (m_secTypes[type].lastByte & 2) != 0;
}

void CReferenceLists::PutCandleKind(const CCandleKind& kind) { m_candleKinds.insert(kind); }

std::vector<CCandleKind> CReferenceLists::CandleKinds() const {
    return std::vector<CCandleKind>(m_candleKinds.begin(), m_candleKinds.end());
}

// Walks from the longest period down. The pointer leads into the multiset and stays valid until
// Clear, which is why it is kept private.
const CCandleKind* CReferenceLists::FindCandleKindBackwards(uint8_t id) const {
    for (auto it = m_candleKinds.rbegin(); it != m_candleKinds.rend(); ++it)
        if (it->id == id) return &*it;
    return nullptr;
}

// The distance to rend counts the elements from the start up to and including the match. With 5
// kinds and the match at position 3 it is 4, and 4 - 1 gives 3.
int32_t CReferenceLists::FindCandleKind(uint8_t id) const {
    for (auto it = m_candleKinds.rbegin(); it != m_candleKinds.rend(); ++it)
        if (it->id == id) return static_cast<int32_t>(std::distance(it, m_candleKinds.rend())) - 1;
    return -1;
}

int32_t CReferenceLists::GetCandlePeriod(uint8_t id) const {
    const CCandleKind* kind = FindCandleKindBackwards(id);
    return kind ? kind->period : 0;
}

int32_t CReferenceLists::GetCandleShift(uint8_t id) const {
    const CCandleKind* kind = FindCandleKindBackwards(id);
    return kind ? kind->shift : 0;
}

int64_t CReferenceLists::AlignToCandle(int64_t t, uint8_t id) const {
    for (const CCandleKind& kind : m_candleKinds) {
        if (kind.id != id) continue;
        if (kind.period == 0) return t;  // a candle without length starts where it is asked
        // With period 300 and shift 60, t = 1000 gives 1060 % 300 = 160 and a start of 840. Adding
        // the shift to that start always gives a multiple of the period.
        return t - (t + kind.shift) % kind.period;
    }
    return 0;
}

// Ids 6, 7, 6, 24 arriving in this order get index 0 for 6, 1 for 7 and 3 for 24, with 4 slots
// counted.
void CReferenceLists::PutSymbolColumn(const CSymbolColumn& column) {
    m_columns.push_back(column);
    if (column.id >= kFirstOwnColumn) return;
    // An id met again keeps its first index, but takes a value slot all the same:
    // the server's value vectors count every column it sent.
    m_columnIndex.emplace(column.id, m_indexedColumns);
    ++m_indexedColumns;
}

int32_t CReferenceLists::GetSymbolColumnCount(bool indexed) const {
    return indexed ? m_indexedColumns : static_cast<int32_t>(m_columns.size());
}

int32_t CReferenceLists::GetSymbolColumnIndex(uint8_t parameterId) const {
    auto it = m_columnIndex.find(parameterId);
    return it == m_columnIndex.end() ? -1 : it->second;
}

void CReferenceLists::PutSettleCode(const CSettleCodeRecord& record) { m_settleCodes.push_back(record); }

// The results are positions, not ids, and -1 marks a column that was not sent. They hold only for
// the columns loaded so far.
CValueColumns CReferenceLists::GetValueColumns() const {
    CValueColumns c;
    c.bid = GetSymbolColumnIndex(6);
    c.offer = GetSymbolColumnIndex(7);
    c.bidQuantity = GetSymbolColumnIndex(4);
    c.offerQuantity = GetSymbolColumnIndex(5);
    c.volatility = GetSymbolColumnIndex(24);
    c.underlying = GetSymbolColumnIndex(35);
    c.buyDeposit = GetSymbolColumnIndex(54);
    c.sellDeposit = GetSymbolColumnIndex(55);
    return c;
}

void CReferenceLists::Clear() {
    m_shortRecords.clear();
    m_markets.clear();
    m_columns.clear();
    m_candleKinds.clear();
    m_columnIndex.clear();
    m_boards.clear();
    m_boardTypes.clear();
    m_secTypes.clear();
    // The counter must go back to 0 along with the index map, or the columns of the next load
    // would start at a later slot.
    m_indexedColumns = 0;
    m_settleCodes.clear();
}

int32_t ParseSettleCode(const char* code) {
    if (!code) return -1;
    if (std::strcmp(code, "Y0") == 0) return 2;
    if (std::strcmp(code, "T0") == 0) return 1;
    if (std::strcmp(code, "Y1") == 0) return 3;
    if (std::strcmp(code, "Y2") == 0) return 4;
    // Must come after the exact 'Y' codes, which it would otherwise swallow. "Y3" and a lone "Y"
    // end here with 5, while "T1" matches nothing and gives -1.
    if (code[0] == 'Y') return 5;
    if (std::strcmp(code, "C") == 0) return 0;
    if (std::strcmp(code, "R") == 0) return 6;
    if (std::strcmp(code, "W") == 0) return 7;
    return -1;
}

}  // namespace qxa
