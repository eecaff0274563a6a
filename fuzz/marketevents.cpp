// Market-data events built from outside bytes (book and line-book lines, all
// trades, statistics lines, security parameters, history candles, ticks, the
// attribute events and book clearing, each alone or in a wrapper) are read into
// a cache that holds a few securities, and each reply's batch goes through the
// message output. Any input reads to an end or fails with a text; nothing reads
// past a reply, and what the cache and the batch keep stays within its bounds.
//
// The input is a list of records: an op byte, a length byte and that many
// payload bytes. Op bit 7 ends the reply before the record; bit 3 puts the
// event in a wrapper; bits 0 to 2 choose the event. The payload's first byte
// chooses the security (three held, one not) and the board; the rest are the
// event's fields as they stand, with the event's terminator after them.
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <exception>
#include <memory>
#include <vector>

#include "cache/Securities.h"
#include "cache/events/MainData.h"
#include "cache/stores/TSCache.h"
#include "output/BatchOutput.h"
#include "output/OutputHost.h"
#include "support/FakeEventHost.h"
#include "tradeclient/events/EventDispatch.h"
#include "transport/NetStat.h"
#include "transport/SocketStream.h"

#include "ReplyScript.h"

using namespace qxa;
using fuzzscript::Word;

namespace {

constexpr size_t kMaxReplies = 8;
constexpr uint16_t kSecids[] = {1, 2, 3, 9};  // 9 is never held
constexpr uint16_t kBoards[] = {1, 2, 4, kBoardPrimary, kBoardNone, 3, 1, 1};
constexpr uint8_t kAttributeCodes[] = {10, 11, 12, 13, 14, 56, 67, 78, 101};

void Prepare(CacheStores& s) {
    test::FillLists(s);
    CSecType yields;
    yields.id = 6;
    yields.lastByte = 1;
    s.lists.PutSecType(yields);
    for (auto [id, period] : {std::pair<uint8_t, int32_t>{1, 60}, {2, 50}, {3, 0}}) {
        CCandleKind kind;
        kind.id = id;
        kind.period = period;
        s.lists.PutCandleKind(kind);
    }
    CSecurityData share = test::Record(1, 1, "SBER", "Sber", {1, 2});
    CSecurityData future = test::Record(2, 4, "RIZ6", "RTS", {4});
    future.m_bySecType = kKindFuture;
    CSecurityData bond = test::Record(3, 14, "BOND", "Bond", {1});
    bond.m_bySecType = 6;
    bond.m_quotesType = 2;
    PutSecurity(s, share);
    PutSecurity(s, future);
    PutSecurity(s, bond);
    // All trades and candles of the share's first board, quotations of the future's board.
    CSecurity* s1 = s.securities.Get(1);
    s1->AddSubscriptions(1, 1, 1, 1);
    CSymbolData& data = s1->BoardData(1, s.lists.CandleKinds());
    for (uint8_t kind : {1, 2, 3}) {
        data.m_candles.SetSubscriptionCount(kind, 1);
        data.m_candles.MergeHistory(kind, 0, 0, {}, 0);
    }
    s.securities.Get(2)->AddSubscriptions(1, 0, 0, 4);
}

std::vector<uint8_t> Event(uint8_t kind, const uint8_t* p, size_t n) {
    const uint8_t pick = n ? p[0] : 0;
    const uint16_t secid = kSecids[pick & 3];
    const uint16_t board = kBoards[(pick >> 2) & 7];
    const uint8_t* rest = n ? p + 1 : p;
    const size_t restSize = n ? n - 1 : 0;
    std::vector<uint8_t> body;
    std::vector<uint8_t> out;
    switch (kind) {
        case 0:  // BOOK
        case 3:  // STATLINE
        case 5:  // history
            out.push_back(kind == 0 ? 7 : kind == 3 ? 6 : 9);
            Word(out, secid);
            Word(out, board);
            out.insert(out.end(), rest, rest + restSize);
            // The terminators: a book's end byte, a history end code of 0.
            if (kind != 3) out.push_back(kind == 0 ? 0xFF : 0x00);
            return out;
        case 1:  // AmBOOK
            out.push_back(92);
            Word(out, secid);
            out.insert(out.end(), rest, rest + restSize);
            out.push_back(0xFF);
            return out;
        case 2:  // R_ALLTRADE
        case 4:  // R_SEC_PARAM
            Word(body, secid);
            if (kind == 2) Word(body, board);
            body.insert(body.end(), rest, rest + restSize);
            out.push_back(kind == 2 ? 8 : 94);
            Word(out, static_cast<uint16_t>(body.size()));
            out.insert(out.end(), body.begin(), body.end());
            return out;
        case 6:  // TICK: records as they stand, the list's end after them
            out.push_back(90);
            out.insert(out.end(), rest, rest + restSize);
            Word(out, 65535);
            return out;
        default: {  // an attribute event, or a book clearing
            const uint8_t code = kAttributeCodes[(pick >> 4) % sizeof kAttributeCodes];
            out.push_back(code);
            if (code == 101) out.push_back(static_cast<uint8_t>(4 + (restSize & 1)));
            Word(out, secid);
            if (code == 101) Word(out, board);
            out.insert(out.end(), rest, rest + restSize);
            return out;
        }
    }
}

void Append(std::vector<uint8_t>& reply, uint8_t op, const uint8_t* p, size_t n) {
    fuzzscript::AppendMaybeWrapped(reply, op, Event(op & 7, p, n));
}

// What the cache keeps of its boards stays within the bounds its stores set.
void CheckBounds(const CacheStores& s) {
    for (const auto& [secid, security] : s.securities.BySecid()) {
        for (const auto& [board, data] : security->Symbols().Boards()) {
            if (data.m_book.BidsByLine().size() > CBook::kMaxLines ||
                data.m_book.AsksByLine().size() > CBook::kMaxLines)
                std::abort();
            if (data.m_quotes.size() > CSymbolData::kMaxQuoteLevels) std::abort();
            for (const CSubscriptionSlot& slot : data.m_candles.Slots())
                if (slot.candles.size() > CSubscriptionSlot::kMaxCandles || slot.pending < 0) std::abort();
        }
    }
}

void ReadReply(testsupport::FakeEventHost& host, CSocketStream& stream, CBatchOutput& output,
               const std::vector<uint8_t>& reply) {
    if (reply.size() > CSocketStream::kMaxBody || !stream.SetExternalData(reply.data(), uint32_t(reply.size()))) return;
    CRQStat stat;
    auto batch = std::make_unique<CMainData>();
    CEventLoop loop(stream, host, stat, *batch);
    try {
        loop.Run();
    } catch (const std::exception&) {
        // A reply the loop refuses ends the session with its text: the batch is dropped.
        host.cache.Read([](const CacheStores& s) { CheckBounds(s); });
        return;
    }
    if (stream.GetCursor() > stream.GetDataEnd()) std::abort();
    const auto columns =
        static_cast<size_t>(host.cache.Read([](const CacheStores& s) { return s.lists.GetSymbolColumnCount(true); }));
    for (const auto& [secid, record] : batch->m_MarketData)
        for (const auto& [board, data] : record.Boards())
            if (data.m_values.size() != columns) std::abort();
    host.cache.Read([](const CacheStores& s) { CheckBounds(s); });
    output.OnCallbackAtom(*batch, loop.Flags().snapshotEnd ? 1 : 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CSocketStream stream;
    testsupport::FakeEventHost host(stream, false);
    host.cache.Write([](CacheStores& s) { Prepare(s); });
    fuzzscript::DroppingHost outputHost;
    CBatchOutput output(outputHost, host.cache);
    fuzzscript::PlayReplies(data, size, kMaxReplies, Append,
                            [&](const std::vector<uint8_t>& reply) { ReadReply(host, stream, output, reply); });
    return 0;
}
