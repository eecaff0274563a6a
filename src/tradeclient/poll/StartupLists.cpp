// The reference lists of the start-up data: markets, board types, boards,
// security types, candle kinds and the columns of the security parameter
// table. They come as one sequence of records, each list closed by its end
// marker, which the server cuts into RQ_STARTUP replies between any two
// records: a reader that finds the current reply used up fetches the next one
// and reads on.
#include "tradeclient/poll/StartupLists.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "model/ReferenceRecords.h"
#include "common/ProcessSwitches.h"
#include "tradeclient/poll/BuiltInColumns.h"
#include "tradeclient/poll/StaticDataLoad.h"
#include "tradeclient/records/BoardFields.h"

namespace qxa {

namespace {

constexpr const char* kMarketsLabel = "ReadMarkets: incorrect buffer";
constexpr const char* kSecTypesLabel = "ReadSecTypes: incorrect buffer";
constexpr const char* kCandleKindsLabel = "RQ_CANDLE_KIND: incorrect buffer";
constexpr const char* kColumnsLabel = "RQ_SYMBOL_PARAM : incorrect buffer";

// A text field of at most N - 1 characters into a record's array of N.
template <std::size_t N>
bool ReadText(CSocketStream& s, std::array<char, N>& target) {
    static_assert(N >= 2);
    return s.ReadString(static_cast<uint32_t>(N - 1), target.data());
}

template <std::size_t N>
void CopyText(std::array<char, N>& target, std::string_view text) {
    target.fill(0);
    std::memcpy(target.data(), text.data(), std::min(text.size(), N - 1));
}

// The id of the next record of a start-up list, read by `readId` from the
// stream it is given; the next portion is fetched when the current one is
// used up. False (logged as the reader's invalid data) when no portion
// brings one; an id cut short by the portion's end throws `label`.
template <typename ReadId>
bool ReadStartupId(CTSClient& session, StartupBudget& budget, ReadId readId, const char* reader, const char* label)
    QXA_REQUIRES(session.GetLock()) {
    CSocketStream& stream = session.Stream();
    if (readId(stream)) return true;
    // Portions end between records: an id cut short is a damaged list.
    if (stream.GetCursor() < stream.GetDataEnd()) session.Fail(label, true);
    if (budget.replies >= kMaxStartupReplies) {
        session.LogLine() << " " << reader << ": more than " << kMaxStartupReplies << " start-up replies.";
        return false;
    }
    ++budget.replies;
    if (!IsStartupAnswer(StartupRequest(session)) || !readId(stream)) {
        session.LogLine() << " " << reader << ": Invalid data.";
        return false;
    }
    return true;
}

// Counts a record of the load; false, logged, past the bound.
bool TakeRecord(CTSClient& session, StartupBudget& budget, const char* reader) QXA_REQUIRES(session.GetLock()) {
    if (budget.records >= kMaxStartupRecords) {
        session.LogLine() << " " << reader << ": more than " << kMaxStartupRecords << " start-up records.";
        return false;
    }
    ++budget.records;
    return true;
}

}  // namespace

int32_t MarketsRequest(CTSClient& session, StartupBudget& budget) {
    CTSCache& cache = session.GetCache();
    CSocketStream& stream = session.Stream();
    uint32_t count = 0;
    for (;;) {
        CMarket market;
        if (!ReadStartupId(
                session, budget, [&](CSocketStream& s) { return s.ReadByte(market.id); }, "MarketsRequest",
                kMarketsLabel))
            return 0;
        if (market.id == kNoMarket) {
            uint16_t flags = 0;
            if (!stream.ReadWord(flags)) session.Fail(kMarketsLabel, true);
            session.SetStartupFlags(flags);
            if (count == 0) session.LogLine() << " MarketsRequest: Empty data.";
            return count > 0 ? 1 : 0;
        }
        if (!TakeRecord(session, budget, "MarketsRequest")) return 0;
        const bool read = ReadText(stream, market.code) && ReadText(stream, market.name) &&
                          stream.ReadByte(market.pipeFlag) && stream.ReadByte(market.keyColumn) &&
                          stream.ReadByte(market.thirdByte) && stream.ReadByte(market.currency);
        if (!read) session.Fail(kMarketsLabel, true);
        cache.Write([&](CacheStores& s) { s.lists.PutMarket(market); });
        ++count;
    }
}

int32_t BoardTypesRequest(CTSClient& session, StartupBudget& budget) {
    CTSCache& cache = session.GetCache();
    CSocketStream& stream = session.Stream();
    uint32_t count = 0;
    for (;;) {
        CBoardType type;
        if (!ReadStartupId(
                session, budget, [&](CSocketStream& s) { return s.ReadByte(type.id); }, "BoardTypesRequest",
                kBoardsLabel))
            return 0;
        if (type.id == kNoBoardType) {
            if (count == 0) session.LogLine() << " BoardTypesRequest: Empty data.";
            return count > 0 ? 1 : 0;
        }
        if (!TakeRecord(session, budget, "BoardTypesRequest")) return 0;
        if (!(ReadText(stream, type.name) && ReadText(stream, type.code) && stream.ReadByte(type.flag)))
            session.Fail(kBoardsLabel, true);
        cache.Write([&](CacheStores& s) { s.lists.PutBoardType(type); });
        ++count;
    }
}

int32_t BoardsRequest(CTSClient& session, StartupBudget& budget) {
    CTSCache& cache = session.GetCache();
    CSocketStream& stream = session.Stream();
    uint32_t count = 0;
    for (;;) {
        CBoard board;
        if (!ReadStartupId(
                session, budget, [&](CSocketStream& s) { return s.ReadWord(board.id); }, "BoardsRequest", kBoardsLabel))
            return 0;
        if (board.id == kNoBoard) {
            // A server without boards is a server all the same.
            if (count == 0) session.LogLine() << " BoardsRequest: Empty data.";
            return 1;
        }
        if (!TakeRecord(session, budget, "BoardsRequest")) return 0;
        if (!ReadBoardFields(stream, board)) session.Fail(kBoardsLabel, true);
        cache.Write([&](CacheStores& s) { s.lists.PutBoard(board); });
        ++count;
    }
}

int32_t SecTypeRequest(CTSClient& session, StartupBudget& budget) {
    CTSCache& cache = session.GetCache();
    CSocketStream& stream = session.Stream();
    uint32_t count = 0;
    for (;;) {
        CSecType type;
        if (!ReadStartupId(
                session, budget, [&](CSocketStream& s) { return s.ReadByte(type.id); }, "SecTypeRequest",
                kSecTypesLabel))
            return 0;
        if (type.id == kNoSecType) {
            if (count == 0) session.LogLine() << " SecTypeRequest: Empty data.";
            return count > 0 ? 1 : 0;
        }
        if (!TakeRecord(session, budget, "SecTypeRequest")) return 0;
        // On the wire the last byte comes before the order options and the character.
        char character = 0;
        const bool read = ReadText(stream, type.code) && ReadText(stream, type.name) &&
                          stream.ReadByte(type.lastByte) && stream.ReadByte(type.orderOptions) &&
                          stream.ReadChar(character);
        if (!read) session.Fail(kSecTypesLabel, true);
        type.flag = static_cast<int8_t>(character);
        cache.Write([&](CacheStores& s) { s.lists.PutSecType(type); });
        ++count;
    }
}

int32_t CandleKindRequest(CTSClient& session, StartupBudget& budget) {
    CTSCache& cache = session.GetCache();
    CSocketStream& stream = session.Stream();
    uint32_t count = 0;
    for (;;) {
        CCandleKind kind;
        if (!ReadStartupId(
                session, budget, [&](CSocketStream& s) { return s.ReadByte(kind.id); }, "CandleKindRequest",
                kCandleKindsLabel))
            return 0;
        if (kind.id == kNoCandleKind) {
            if (count == 0) session.LogLine() << " CandleKindRequest: Empty data.";
            return count > 0 ? 1 : 0;
        }
        if (!TakeRecord(session, budget, "CandleKindRequest")) return 0;
        if (!(ReadText(stream, kind.name) && stream.ReadPacked32(kind.period) && stream.ReadPacked32(kind.shift)))
            session.Fail(kCandleKindsLabel, true);
        cache.Write([&](CacheStores& s) { s.lists.PutCandleKind(kind); });
        ++count;
    }
}

int32_t SymbolColumnsRequest(CTSClient& session, StartupBudget& budget) {
    CTSCache& cache = session.GetCache();
    CSocketStream& stream = session.Stream();
    const bool english = LanguageSwitch.load() != 0;
    const CBuiltInColumn* builtIn = BuiltInColumns();
    for (std::size_t i = 0; i < kBuiltInColumnCount; ++i) {
        CSymbolColumn column;
        column.id = builtIn[i].id;
        column.format = builtIn[i].format;
        CopyText(column.caption, english ? builtIn[i].english : builtIn[i].russian);
        CopyText(column.shortName, builtIn[i].shortName);
        cache.Write([&](CacheStores& s) { s.lists.PutSymbolColumn(column); });
    }
    constexpr uint8_t kEndOfColumns = 255;
    uint32_t count = 0;
    for (;;) {
        CSymbolColumn column;
        if (!ReadStartupId(
                session, budget, [&](CSocketStream& s) { return s.ReadByte(column.id); }, "SymbolColumnsRequest",
                kColumnsLabel))
            return 0;
        if (column.id == kEndOfColumns) {
            if (count == 0) session.LogLine() << " SymbolColumnsRequest: Empty data.";
            return count > 0 ? 1 : 0;
        }
        if (!TakeRecord(session, budget, "SymbolColumnsRequest")) return 0;
        std::array<char, 33> caption{};
        if (!(stream.ReadByte(column.format) && ReadText(stream, caption) && ReadText(stream, column.shortName)))
            session.Fail(kColumnsLabel, true);
        // A leading asterisk marks the column instead of belonging to its caption.
        const bool starred = caption[0] == '*';
        column.starred = starred ? 1 : 0;
        CopyText(column.caption, std::string_view(caption.data() + (starred ? 1 : 0)));
        cache.Write([&](CacheStores& s) { s.lists.PutSymbolColumn(column); });
        ++count;
    }
}

}  // namespace qxa
