// Position events built from outside bytes (client assets 59, memberships 60,
// operations 69, initial positions 108, derivatives money 109, derivatives
// sessions 107 and the position notices 50 and 51, each alone or in a wrapper)
// are read into a cache that holds a share, a future, clients of both account
// kinds and an aggregate client, with autopos on, and each reply's batch goes
// through the message output. Any input reads to an end or fails with a text;
// nothing reads past a reply; no position is kept under an id out of its range
// nor with a register above 7; the client of account type 2 is never reported
// as changed by its asset events (a multileg order or trade of its own, which
// the reply's bytes may hold too, moves its positions and reports it); every
// client the dispatcher hears of is held.
//
// The input is a list of records: an op byte, a length byte and that many
// payload bytes. Op bit 7 ends the reply before the record; bit 3 puts the
// event in a wrapper; bits 0 to 2 choose the event (59, 60, 69, 108, 109, 107,
// 50, 51). The payload is the event's fields as they stand; event 59 gets its
// 2-byte size and event 109 its 1-byte size before them unless bit 5 leaves
// the size to the payload. Bit 4 makes the server's system version 616.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cache/events/MainData.h"
#include "cache/ops/ClientOps.h"
#include "cache/ops/PositionOps.h"
#include "cache/stores/MultilegStore.h"
#include "cache/stores/TSCache.h"
#include "output/BatchOutput.h"
#include "output/OutputHost.h"
#include "support/FakeEventHost.h"
#include "tradeclient/events/EventDispatch.h"
#include "tradeclient/poll/ChangedClientMarks.h"
#include "transport/NetStat.h"
#include "transport/SocketStream.h"

#include "ReplyScript.h"
#include "TradingPrefill.h"

using namespace qxa;
using fuzzscript::Word;

namespace {

constexpr size_t kMaxReplies = 8;
constexpr uint16_t kShare = 1;
constexpr uint16_t kFuture = 2;
constexpr uint32_t kNotKept = 8;
constexpr uint32_t kAggregate = 20;

// What the dispatcher would hear: only codes of held clients (or none: every
// client) may reach it.
struct Marks final : IChangedClientMarks {
    CTSCache* cache = nullptr;
    bool IsAutoPositions() const override { return true; }
    void MarkPositionsChanged(std::string_view code) override { CheckHeld(code); }
    void MarkLimitsChanged(std::string_view code) override { CheckHeld(code); }
    void MarkDepoChanged(uint32_t) override {}
    // An empty code marks every client.
    void CheckHeld(std::string_view code) const {
        if (code.empty()) return;
        if (!cache->Read([&](const CacheStores& s) { return s.clients.FindClientByCode(code).has_value(); }))
            std::abort();
    }
};

std::vector<uint8_t> Event(uint8_t op, const uint8_t* p, size_t n) {
    static constexpr uint8_t kCodes[] = {59, 60, 69, 108, 109, 107, 50, 51};
    const uint8_t code = kCodes[op & 7];
    std::vector<uint8_t> out{code};
    if (!(op & 32)) {
        if (code == 59) Word(out, static_cast<uint16_t>(n));
        if (code == 109) out.push_back(static_cast<uint8_t>(std::min<size_t>(n, 255)));
    }
    out.insert(out.end(), p, p + n);
    return out;
}

CClient Client(uint32_t id, const char* code, uint8_t accountType) {
    CClient c;
    c.m_id = id;
    SetFixedChars(c.m_code, code);
    c.m_moneyId = 1;
    c.m_accountType = accountType;
    c.m_market = 1;
    return c;
}

void Prefill(CacheStores& s) {
    fuzzprefill::PutTradingBasics(s, 1, "TQBR", kShare, "SHARE");
    CSecurityData future;
    future.m_wSymbol = kFuture;
    future.m_byMarket = 4;
    SetFixedChars(future.m_code, "FUT");
    future.PlacePit(fuzzprefill::OrderPit());
    PutSecurity(s, future);
    PutClient(s, Client(kNotKept, "C8", 2));
    PutClient(s, Client(kAggregate, "AG", 0));
    PutClientBelongs(s, fuzzprefill::kClient, kAggregate, true);
}

void CheckPositions(const CacheStores& s) {
    for (const bool security : {false, true}) {
        for (const auto& [key, position] : s.assets.Positions(security)) {
            if (key.id >= (security ? kSecurityIdLimit : kMoneyIdLimit)) std::abort();
            for (const auto& [reg, figures] : position.Registers()) {
                if (reg > kLastStoredRegister) std::abort();
            }
        }
    }
}

// Whether a multileg order or trade of the reply names the client: its legs
// moved the client's positions, which are then reported as changed.
bool MultilegOfClient(const CacheStores& s, const CMainData& batch, uint32_t client) {
    for (const uint32_t position : batch.m_MultilegTrades) {
        const auto trade = s.multileg.GetMultilegTrade(position);
        if (trade && static_cast<uint32_t>(trade->client) == client) return true;
    }
    for (const COrderChange& change : batch.m_Orders) {
        const auto order = s.multileg.GetMultilegOrder(static_cast<uint32_t>(change.transactionId));
        if (order && static_cast<uint32_t>(order->client) == client) return true;
    }
    return false;
}

void ReadReply(testsupport::FakeEventHost& host, CSocketStream& stream, CBatchOutput& output,
               const std::vector<uint8_t>& reply, uint32_t systemVersion) {
    if (reply.size() > CSocketStream::kMaxBody || !stream.SetExternalData(reply.data(), uint32_t(reply.size()))) return;
    host.cache.Write([&](CacheStores& s) { s.session.serverSysVersion = systemVersion; });
    CRQStat stat;
    auto batch = std::make_unique<CMainData>();
    CEventLoop loop(stream, host, stat, *batch);
    try {
        loop.Run();
    } catch (const std::exception&) {
        host.cache.Read([](const CacheStores& s) { CheckPositions(s); });
        return;
    }
    if (stream.GetCursor() > stream.GetDataEnd()) std::abort();
    host.cache.Read([](const CacheStores& s) { CheckPositions(s); });
    // The client of account type 2 is reported as changed for its multileg dealings only.
    if (batch->m_ChangedPositions.count(kNotKept) != 0 &&
        !host.cache.Read([&](const CacheStores& s) { return MultilegOfClient(s, *batch, kNotKept); }))
        std::abort();
    output.OnCallbackAtom(*batch, loop.Flags().snapshotEnd ? 1 : 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CSocketStream stream;
    testsupport::FakeEventHost host(stream, false);
    host.snapshotAccepted = true;
    Marks marks;
    marks.cache = &host.cache;
    host.marks = &marks;
    host.cache.Write([](CacheStores& s) { Prefill(s); });
    fuzzscript::DroppingHost outputHost;
    CBatchOutput output(outputHost, host.cache);
    uint32_t systemVersion = 617;
    fuzzscript::PlayReplies(
        data, size, kMaxReplies,
        [&](std::vector<uint8_t>& reply, uint8_t op, const uint8_t* p, size_t n) {
            if (op & 16) systemVersion = 616;
            fuzzscript::AppendMaybeWrapped(reply, op, Event(op, p, n));
        },
        [&](const std::vector<uint8_t>& reply) {
            ReadReply(host, stream, output, reply, systemVersion);
            systemVersion = 617;
        });
    return 0;
}
