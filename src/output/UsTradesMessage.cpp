#include "output/UsTradesMessage.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>

#include "cache/stores/TSCache.h"
#include "common/DateTime.h"
#include "model/FixedChars.h"
#include "output/GuardedRun.h"
#include "output/OutputHost.h"
#include "output/UsTradeElement.h"

namespace qxa {

namespace {

constexpr uint64_t kDay = 86400;

// The moment a day count starts; a day past what the 32-bit moment holds keeps its last second.
uint32_t DayMoment(uint32_t days) { return static_cast<uint32_t>(std::min<uint64_t>(days * kDay, UINT32_MAX)); }

struct UsTradeLookup {
    enum class Missing { Nothing, Trade, Client, Security };
    Missing missing = Missing::Nothing;
    UsTradeShown shown;
    uint32_t unionId = 0;
};

UsTradeLookup LookUp(const CacheStores& s, const CTradeKey& key) {
    UsTradeLookup out;
    std::optional<CUSTrade> trade = s.usTrades.Get(key);
    if (!trade) {
        out.missing = UsTradeLookup::Missing::Trade;
        return out;
    }
    UsTradeShown& shown = out.shown;
    shown.trade = std::move(*trade);
    const CTradeTrade& t = shown.trade.trade;
    const std::optional<CClient> client = s.clients.GetClient(t.client);
    if (!client) {
        out.missing = UsTradeLookup::Missing::Client;
        return out;
    }
    const CSecurity* security = s.securities.Get(t.secId);
    if (!security) {
        out.missing = UsTradeLookup::Missing::Security;
        return out;
    }
    out.unionId = client->m_unionId;
    shown.decimals = security->GetBoardDecimals(t.boardId);
    shown.accruedInt = security->GetAccruedInt(t.boardId);
    shown.items = t.quantity * int64_t{security->GetLotSize(t.boardId, true)};
    shown.secCode = std::string(security->DisplayCode());
    shown.boardCode = s.lists.GetBoardCode(t.boardId);
    shown.clientCode = std::string(client->Code());
    return out;
}

void ThrowMissing(UsTradeLookup::Missing missing) {
    switch (missing) {
        case UsTradeLookup::Missing::Nothing: return;
        case UsTradeLookup::Missing::Trade: throw std::runtime_error("Can't get ustrade from cache");
        case UsTradeLookup::Missing::Client: throw std::runtime_error("Trade action on unknown client.");
        case UsTradeLookup::Missing::Security:
            throw std::runtime_error("Can't get security from cache matching updated ustrade");
    }
}

class UsTradesWriter {
public:
    UsTradesWriter(IOutputHost& host, const CTSCache& cache, std::string& out)
        : m_host(host), m_cache(cache), m_out(out), m_dayStart(DayStart()) {}

    void Write(const CTradeKey& key) {
        if (m_written.count(key) != 0) return;
        UsTradeLookup found = m_cache.Read([&](const CacheStores& s) { return LookUp(s, key); });
        ThrowMissing(found.missing);
        const CTradeTrade& trade = found.shown.trade.trade;
        IOrderNotes& notes = m_host.OrderNotes();
        found.shown.brokerRef =
            notes.NotesOn() ? notes.GetNoteByOrderNo(trade.orderNo) : std::string(FixedCharsView(trade.brokerRef));
        found.shown.dayStart = m_dayStart;
        std::string element;
        element.reserve(1024);
        AppendUsTradeXml(element, found.shown);
        m_out += element;
        m_written.insert(key);

        m_host.Accounts().ReportPositions(trade.client);
        // The note keeps a moment, as for an own trade: the start of the trade's day.
        if (notes.NotesOn()) notes.SetNoteTradeTime(trade.orderNo, DayMoment(trade.time));
        if (found.unionId != 0) m_host.Accounts().AddTouchedUnion(found.unionId);
    }
    bool HasOutput() const { return !m_written.empty(); }

private:
    IOutputHost& m_host;
    const CTSCache& m_cache;
    std::string& m_out;
    uint64_t m_dayStart;
    std::set<CTradeKey> m_written;
};

}  // namespace

void SendUsTrades(IOutputHost& host, const CTSCache& cache, const std::vector<CTradeKey>& trades,
                  std::string_view block, uint32_t line) {
    if (trades.empty()) return;
    std::string out = "<ustrades>";
    UsTradesWriter write(host, cache, out);
    for (const CTradeKey& key : trades) RunGuarded(host, block, line, [&] { write.Write(key); });
    if (!write.HasOutput()) return;
    out += "</ustrades>";
    host.PushCallbackMessage(ClientMessage(std::move(out), kUsTradesMessageKind));
}

}  // namespace qxa
