// Events 7, 92 and 101: the depth of a security, stored in the cache's board
// data and recorded in the poll's copy for the quotes output.
#include "tradeclient/events/BookEvents.h"

#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "cache/ops/MarketDataOps.h"
#include "cache/stores/TSCache.h"
#include "model/FixedChars.h"
#include "model/Pit.h"
#include "tradeclient/events/EventReader.h"
#include "transport/SocketStream.h"

namespace qxa {

namespace {

// Stands where a line would begin: in place of the side character in ReadBookLines and of the
// flags byte in ReadBookAmerLines.
constexpr uint8_t kLinesEnd = 0xFF;
// The line number given for a clear line, which brings none from the stream. It equals kLinesEnd
// in value but is never compared with a byte read.
constexpr uint8_t kNoLineNo = 255;

// What a book event needs of its security, taken once per event.
struct BookSecurity {
    // When false, the fields below keep their defaults except columns and kinds, which come from
    // the lists and are filled for any security.
    bool held = false;
    bool yields = false;  // its type is quoted with yields
    uint16_t primary = kBoardPrimary;
    uint32_t columns = 0;
    std::vector<CCandleKind> kinds;
};

// Collects everything in one Read and returns it by value, so nothing in the result points into
// the cache after its lock is released.
BookSecurity LookUp(CTSCache& cache, uint16_t secid) {
    return cache.Read([&](const CacheStores& s) {
        BookSecurity b;
        b.columns = static_cast<uint32_t>(s.lists.GetSymbolColumnCount(true));
        b.kinds = s.lists.CandleKinds();
        if (const CSecurity* security = s.securities.Get(secid)) {
            b.held = true;
            b.yields = s.lists.GetSecTypeBit1ById(security->m_bySecType);
            b.primary = security->GetPrimaryBoardId();
        }
        return b;
    });
}

// A price below 1 on a board that does not take signed prices: logged once,
// and the board takes them from then on.
void AllowSignedPrice(CEventContext& c, uint16_t secid, uint16_t board, int32_t price, int32_t quantity) {
    // The text is built under the write lock and logged after it. An empty text means there is
    // nothing to do: the security is unknown or the board already takes signed prices.
    const std::string line = c.host.Cache().Write([&](CacheStores& s) {
        CSecurity* security = s.securities.Get(secid);
        if (!security || security->IsSignPriceBoard(board)) return std::string();
        CPit* pit = security->FindPit(board);
        std::string text = std::string(security->DisplayCode()) + ":" +
                           (pit ? std::string(FixedCharsView(pit->boardCode)) : std::string()) + ":" +
                           std::string(FixedCharsView(security->m_shortName)) + " P=" + std::to_string(price) +
                           " Q=" + std::to_string(quantity) + " - SignPrice set ";
        if (pit) pit->signPrice = 2;
        return text;
    });
    if (!line.empty()) c.host.LogLine() << line;
}

// Prices arrive as differences from the line before, starting from 0 and running on across both
// sides: steps 100, 5 and -3 give prices 100, 105 and 102. Every step must therefore be added,
// even for lines that are not stored.
void ReadBookLines(CEventContext& c) {
    uint16_t secid = 0;
    uint16_t board = 0;
    if (!c.stream.ReadWord(secid)) c.Fail("BOOK: incorrect buffer 0");
    if (!c.stream.ReadWord(board)) c.Fail("BOOK: incorrect buffer 5");
    const BookSecurity security = LookUp(c.host.Cache(), secid);
    CSymbolData* copy = c.batch.MarketEntry(secid, board, security.columns, security.kinds);
    int32_t running = 0;
    for (;;) {
        char side = 0;
        if (!c.stream.ReadChar(side)) c.Fail("BOOK: incorrect buffer 1");
        // Tested before the side, which would otherwise refuse the end mark. The cast is needed
        // because a plain char may be signed, and 0xFF would then compare as -1.
        if (static_cast<uint8_t>(side) == kLinesEnd) return;
        if (side != 'B' && side != 'S') c.Fail("BOOK: incorrect buffer 2");
        int32_t step = 0;
        int32_t yield = 0;
        int32_t quantity = 0;
        // The order of the operands is the order in the stream. The yield is read only for a type
        // quoted with yields; for others it stays 0 and no bytes are taken.
        if (!c.stream.ReadPacked32(step) || (security.yields && !c.stream.ReadPacked32(yield)) ||
            !c.stream.ReadPacked32(quantity))
            c.Fail("BOOK: incorrect buffer 3");
        // The running sum wraps as the server's does.
        running = static_cast<int32_t>(static_cast<uint32_t>(running) + static_cast<uint32_t>(step));
        if (running <= 0) {
            if (!security.held) c.Fail("BOOK: Unknown symbol incorrect buffer 4");
            AllowSignedPrice(c, secid, board, running, quantity);
        }
        // The lines of a security the cache does not hold are read past, not kept.
        if (!security.held) continue;
        CQuoteEntry entry;
        // The cast keeps the bits of a negative price: -2 is stored as 4294967294.
        entry.price = static_cast<uint32_t>(running);
        entry.yield = static_cast<uint32_t>(yield);
        // A 'B' line of quantity 40 gives buy 40 and sell -2; an 'S' line gives the reverse.
        entry.buy = side == 'B' ? quantity : -2;
        entry.sell = side == 'S' ? quantity : -2;
        c.host.Cache().Write([&](CacheStores& s) { return PutBookLine(s, secid, entry, copy, board); });
    }
}

// This form names no board, so its lines go to the security's primary one. Each line starts with a
// flags byte that tells which fields follow; a field that is not sent keeps the default of the
// fresh CBookLine.
void ReadBookAmerLines(CEventContext& c) {
    uint16_t secid = 0;
    if (!c.stream.ReadWord(secid)) c.Fail("AmBOOK: incorrect buffer 0");
    const BookSecurity security = LookUp(c.host.Cache(), secid);
    const uint16_t board = security.primary;
    CSymbolData* copy = c.batch.MarketEntry(secid, board, security.columns, security.kinds);
    const BookLogFn log = [&c](const std::string& text) { c.host.LogLine() << text; };
    std::vector<std::string> refused;
    // Called while the cache is locked for writing, so it only collects the texts; apply logs them
    // after the Write and empties the list for the next line.
    const BookLogFn keep = [&refused](const std::string& text) { refused.push_back(text); };
    auto apply = [&](const CBookLine& line, uint8_t lineNo, uint16_t to) {
        c.host.Cache().Write([&](CacheStores& s) { return PutBookLineAmer(s, secid, line, lineNo, copy, to, keep); });
        // The trade log is written outside the cache's lock.
        for (const std::string& text : refused) log(text);
        refused.clear();
    };
    for (;;) {
        CBookLine line;
        if (!c.stream.ReadByte(line.flags)) c.Fail("AmBOOK: incorrect buffer 1");
        if (line.flags == kLinesEnd) return;
        uint8_t lineNo = kNoLineNo;
        // The low two bits hold the action. A clear line has no bytes after its flags and is
        // applied twice with kNoLineNo: here for kBoardPrimary and after the branch for the
        // security's own board.
        if ((line.flags & 3) == CBookLine::kClear) {
            apply(line, kNoLineNo, kBoardPrimary);
        } else {
            if (!c.stream.ReadByte(lineNo)) c.Fail("AmBOOK: incorrect buffer 2");
            if ((line.flags & CBookLine::kHasPrice) && !c.stream.ReadPacked32(line.price))
                c.Fail("AmBOOK: incorrect buffer 3");
            if ((line.flags & CBookLine::kHasQuantity) && !c.stream.ReadPacked32(line.quantity))
                c.Fail("AmBOOK: incorrect buffer 4");
            if ((line.flags & CBookLine::kHasSource) && !c.stream.ReadString(4, line.source.data()))
                c.Fail("AmBOOK: incorrect buffer 5");
            if ((line.flags & CBookLine::kHasYield) && !c.stream.ReadPacked32(line.yield))
                c.Fail("AmBOOK: incorrect buffer 6");
        }
        apply(line, lineNo, board);
    }
}

}  // namespace

void ReadOneBook(CEventContext& c) {
    try {
        ReadBookLines(c);
    } catch (const std::exception&) {
        // Adds the reader's name to the log and passes the same exception on, so the caller still
        // learns of the failure.
        c.host.LogLine() << "CTSClient::ReadOneBook exception.";
        throw;
    }
}

void ReadOneBookAmer(CEventContext& c) {
    try {
        ReadBookAmerLines(c);
    } catch (const std::exception&) {
        c.host.LogLine() << "CTSClient::ReadOneBookAmer exception.";
        throw;
    }
}

void ReadClearBook(CEventContext& c) {
    // Carries what the log lines need out of the cache's Write, so that they can be written after
    // the lock is released.
    struct Refusal {
        bool cleared = false;
        bool held = false;
        uint8_t market = 0;
        std::string code;
        unsigned quotesType = 0;
    };
    try {
        // Every failure is told as the reader's own, once, below.
        if (!c.stream.OpenBlock(false, 1)) throw std::runtime_error("ClearBook: incorrect size");
        uint16_t secid = 0;
        uint16_t board = 0;
        if (!c.stream.ReadWord(secid) || !c.stream.ReadWord(board))
            throw std::runtime_error("ClearBook: incorrect buffer");
        const Refusal r = c.host.Cache().Write([&](CacheStores& s) {
            Refusal out;
            const CSecurity* security = s.securities.Get(secid);
            if (!security) return out;
            out.held = true;
            out.market = security->m_byMarket;
            out.code = std::string(FixedCharsView(security->m_code));
            out.quotesType = security->GetQuotesType(false);
            // Only quotes types 1 and 2 are cleared. Another type returns with held set and
            // cleared false, which leads to the BookType line below.
            if (out.quotesType != 1 && out.quotesType != 2) return out;
            out.cleared = ClearBook(s, secid, board, &c.batch.m_MarketData[secid]);
            return out;
        });
        // There are three outcomes: cleared, which logs nothing; held but not cleared; and not
        // found. None of them is a failure, so the block is closed and reading can go on.
        if (!r.cleared && r.held) {
            c.host.LogLine() << "ClearBook - symbol " << static_cast<char>(r.market) << ":" << r.code
                             << " BookType:" << r.quotesType;
        } else if (!r.held) {
            c.host.LogLine() << "ClearBook - symbol not found:" << secid;
        }
        c.stream.CloseBlock();
    } catch (const std::exception&) {
        c.host.LogLine() << "ClearBook failed";
        c.host.DumpTrace();
        // The trace is dumped first; then a new exception replaces the caught one, whose own text
        // is not logged here.
        throw std::runtime_error("ClearBook failed");
    }
}

}  // namespace qxa
