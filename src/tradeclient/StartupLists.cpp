// The reference lists of the start-up data: markets, board types, boards,
// security types, candle kinds and the columns of the security parameter
// table. They come as one sequence of records, each list closed by its end
// marker, which the server cuts into RQ_STARTUP replies between any two
// records: a reader that finds the current reply used up fetches the next one
// and reads on.
#include <algorithm>
#include <array>
#include <cstring>

#include "model/ReferenceRecords.h"
#include "common/ProcessSwitches.h"
#include "tradeclient/BuiltInColumns.h"
#include "tradeclient/TSClient.h"

namespace qxa {

namespace {

constexpr const char* kMarketsLabel = "ReadMarkets: incorrect buffer";
// Shared by the board type and the board readers, so this text alone does not tell which of the
// two lists was damaged.
constexpr const char* kBoardsLabel = "ReadBoards: incorrect buffer";
constexpr const char* kSecTypesLabel = "ReadSecTypes: incorrect buffer";
constexpr const char* kCandleKindsLabel = "RQ_CANDLE_KIND: incorrect buffer";
constexpr const char* kColumnsLabel = "RQ_SYMBOL_PARAM : incorrect buffer";

// A text field of at most N - 1 characters into a record's array of N.
template <std::size_t N>
bool ReadText(CSocketStream& s, std::array<char, N>& target) {
    // One character and its terminating zero need two places; a smaller array would leave nothing
    // to read into.
    static_assert(N >= 2);
    return s.ReadString(static_cast<uint32_t>(N - 1), target.data());
}

// Cuts a text that is too long instead of failing: 40 characters into an array of 33 keep the
// first 32, and the fill beforehand leaves the last place zero.
template <std::size_t N>
void CopyText(std::array<char, N>& target, std::string_view text) {
    target.fill(0);
    std::memcpy(target.data(), text.data(), std::min(text.size(), N - 1));
}

}  // namespace

// Tries the current portion first and fetches at most one more for each id. The load moves the
// cursor to the end of the time reply before the first list, so the very first read finds nothing
// and sends the first RQ_STARTUP. Later lists go on where the previous one stopped, often within
// the same portion.
template <typename ReadId>
bool CTSClient::ReadStartupId(ReadId readId, const char* reader, const char* label) {
    if (readId(m_stream)) return true;
    // Portions end between records: an id cut short is a damaged list.
    if (m_stream.GetCursor() < m_stream.GetDataEnd()) Fail(label, true);
    // A fresh portion that does not even hold an id ends the load here; asking again could loop
    // for as long as the server sends empty replies.
    if (StartupRequest() < 1 || !readId(m_stream)) {
        LogLine() << " " << reader << ": Invalid data.";
        return false;
    }
    return true;
}

// The id is read apart from the other fields because it decides what follows: a record, or the end
// marker without one. A result of 0 makes the load skip the remaining lists.
int32_t CTSClient::MarketsRequest() {
    uint32_t count = 0;
    for (;;) {
        CMarket market;
        if (!ReadStartupId([&](CSocketStream& s) { return s.ReadByte(market.id); }, "MarketsRequest", kMarketsLabel))
            return 0;
        if (market.id == kNoMarket) {
            uint16_t flags = 0;
            // This word must be consumed even if nobody needs it: the board types follow directly,
            // and their reader would take its first byte for an id.
            if (!m_stream.ReadWord(flags)) Fail(kMarketsLabel, true);
            m_startupFlags = flags;
            if (count == 0) LogLine() << " MarketsRequest: Empty data.";
            return count > 0 ? 1 : 0;
        }
        // The chain follows the order on the wire and stops at the first field that fails, so
        // operands cannot be swapped freely.
        const bool read = ReadText(m_stream, market.code) && ReadText(m_stream, market.name) &&
                          m_stream.ReadByte(market.pipeFlag) && m_stream.ReadByte(market.keyColumn) &&
                          m_stream.ReadByte(market.thirdByte) && m_stream.ReadByte(market.currency);
        if (!read) Fail(kMarketsLabel, true);
        // Stored record by record, so markets read before a damaged one are already in the cache
        // when the failure is thrown.
        m_cache.Write([&](CacheStores& s) { s.lists.PutMarket(market); });
        ++count;
    }
}

int32_t CTSClient::BoardTypesRequest() {
    uint32_t count = 0;
    for (;;) {
        CBoardType type;
        if (!ReadStartupId([&](CSocketStream& s) { return s.ReadByte(type.id); }, "BoardTypesRequest", kBoardsLabel))
            return 0;
        if (type.id == kNoBoardType) {
            if (count == 0) LogLine() << " BoardTypesRequest: Empty data.";
            // A marker with no record before it counts as failure here, unlike in the board list.
            return count > 0 ? 1 : 0;
        }
        if (!(ReadText(m_stream, type.name) && ReadText(m_stream, type.code) && m_stream.ReadByte(type.flag)))
            Fail(kBoardsLabel, true);
        m_cache.Write([&](CacheStores& s) { s.lists.PutBoardType(type); });
        ++count;
    }
}

namespace {
// Reads what follows the id, for the start-up list and the single event alike; both callers take
// the id themselves, since kNoBoard has no fields after it.
bool ReadBoardFields(CSocketStream& s, CBoard& board) {
    return s.ReadByte(board.market) && ReadText(s, board.code) && ReadText(s, board.name) &&
           s.ReadWord(board.kindBits) && s.ReadByte(board.kind) && ReadText(s, board.secondCode) &&
           s.ReadByte(board.flag) && s.ReadByte(board.boardType);
}
}  // namespace

int32_t CTSClient::BoardsRequest(bool startup) {
    if (!startup) {
        // R_BOARD: one record inside the event, no portion to fetch.
        CBoard board;
        // Read straight from the stream: ReadStartupId would answer a used-up event by sending
        // RQ_STARTUP.
        if (!m_stream.ReadWord(board.id) || board.id == kNoBoard) {
            LogLine() << " BoardsRequest: Empty data.";
            return 1;
        }
        if (!ReadBoardFields(m_stream, board)) Fail(kBoardsLabel, true);
        return m_cache.Write([&](CacheStores& s) { return s.lists.UpdateBoard(board); }) ? 1 : 0;
    }
    uint32_t count = 0;
    for (;;) {
        CBoard board;
        if (!ReadStartupId([&](CSocketStream& s) { return s.ReadWord(board.id); }, "BoardsRequest", kBoardsLabel))
            return 0;
        if (board.id == kNoBoard) {
            // A server without boards is a server all the same.
            if (count == 0) LogLine() << " BoardsRequest: Empty data.";
            return 1;
        }
        if (!ReadBoardFields(m_stream, board)) Fail(kBoardsLabel, true);
        m_cache.Write([&](CacheStores& s) { s.lists.PutBoard(board); });
        ++count;
    }
}

int32_t CTSClient::SecTypeRequest() {
    uint32_t count = 0;
    for (;;) {
        CSecType type;
        if (!ReadStartupId([&](CSocketStream& s) { return s.ReadByte(type.id); }, "SecTypeRequest", kSecTypesLabel))
            return 0;
        if (type.id == kNoSecType) {
            if (count == 0) LogLine() << " SecTypeRequest: Empty data.";
            return count > 0 ? 1 : 0;
        }
        // On the wire the last byte comes before the order options and the character.
        char character = 0;
        const bool read = ReadText(m_stream, type.code) && ReadText(m_stream, type.name) &&
                          m_stream.ReadByte(type.lastByte) && m_stream.ReadByte(type.orderOptions) &&
                          m_stream.ReadChar(character);
        if (!read) Fail(kSecTypesLabel, true);
        // Made signed explicitly because plain char differs between platforms: a byte of 0xFF
        // becomes -1 on each of them.
        type.flag = static_cast<int8_t>(character);
        m_cache.Write([&](CacheStores& s) { s.lists.PutSecType(type); });
        ++count;
    }
}

int32_t CTSClient::CandleKindRequest() {
    uint32_t count = 0;
    for (;;) {
        CCandleKind kind;
        if (!ReadStartupId([&](CSocketStream& s) { return s.ReadByte(kind.id); }, "CandleKindRequest",
                           kCandleKindsLabel))
            return 0;
        if (kind.id == kNoCandleKind) {
            if (count == 0) LogLine() << " CandleKindRequest: Empty data.";
            return count > 0 ? 1 : 0;
        }
        if (!(ReadText(m_stream, kind.name) && m_stream.ReadPacked32(kind.period) && m_stream.ReadPacked32(kind.shift)))
            Fail(kCandleKindsLabel, true);
        m_cache.Write([&](CacheStores& s) { s.lists.PutCandleKind(kind); });
        ++count;
    }
}

int32_t CTSClient::SymbolColumnsRequest() {
    // Read once, so that a switch during the loop cannot mix captions of two languages.
    const bool english = LanguageSwitch.load() != 0;
    const CBuiltInColumn* builtIn = BuiltInColumns();
    // These are stored before anything is read and are not counted below: a server list holding
    // just its end marker still returns 0, though the cache already has the built-in columns.
    for (std::size_t i = 0; i < kBuiltInColumnCount; ++i) {
        CSymbolColumn column;
        column.id = builtIn[i].id;
        column.format = builtIn[i].format;
        CopyText(column.caption, english ? builtIn[i].english : builtIn[i].russian);
        CopyText(column.shortName, builtIn[i].shortName);
        m_cache.Write([&](CacheStores& s) { s.lists.PutSymbolColumn(column); });
    }
    constexpr uint8_t kEndOfColumns = 255;
    uint32_t count = 0;
    for (;;) {
        CSymbolColumn column;
        if (!ReadStartupId([&](CSocketStream& s) { return s.ReadByte(column.id); }, "SymbolColumnsRequest",
                           kColumnsLabel))
            return 0;
        if (column.id == kEndOfColumns) {
            if (count == 0) LogLine() << " SymbolColumnsRequest: Empty data.";
            return count > 0 ? 1 : 0;
        }
        // Read into a buffer first, since the asterisk has to go before the caption is stored. At
        // most 32 characters are read, so the zero in the last place ends the text.
        std::array<char, 33> caption{};
        if (!(m_stream.ReadByte(column.format) && ReadText(m_stream, caption) && ReadText(m_stream, column.shortName)))
            Fail(kColumnsLabel, true);
        // A leading asterisk marks the column instead of belonging to its caption.
        const bool starred = caption[0] == '*';
        column.starred = starred ? 1 : 0;
        // A caption "*Last" is stored as "Last" with starred 1; "Last" stays whole with starred 0,
        // and a lone "*" gives an empty caption.
        CopyText(column.caption, std::string_view(caption.data() + (starred ? 1 : 0)));
        m_cache.Write([&](CacheStores& s) { s.lists.PutSymbolColumn(column); });
        ++count;
    }
}

}  // namespace qxa
