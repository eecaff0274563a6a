/*
 * Takes the candles a poll brought out of the batch, series by series, and pushes one message for
 * each. SendCandles first copies what it needs about the security from the cache in a single Read,
 * then writes the text with the Read over. The batch supplies the candles, while the status, codes
 * and decimals come from the cache.
 */
#include "output/CandlesMessage.h"

#include <optional>

#include "cache/events/MainData.h"
#include "cache/stores/TSCache.h"
#include "common/XmlEscape.h"
#include "common/ProcessSwitches.h"
#include "model/FixedChars.h"
#include "output/MarketText.h"
#include "output/MessageFragments.h"
#include "output/OutputHost.h"
#include "platform/Cp1251Literal.h"

namespace qxa {

using namespace platform::literals;

namespace {

constexpr std::string_view kHistoryError = u8"Ошибка при получении исторических данных"_w1251;

// Tells three cases apart: no head at all means an unknown security, a head without hasData means
// no market data for the board, and a head without status means no series of the kind. Only the
// second is reported to the client.
struct CandleSeriesHead {
    bool hasData = false;
    std::string boardCode;  // escaped, of the security's pit
    std::string secCode;    // escaped
    std::optional<uint8_t> status;
    CandleContext context;
};

}  // namespace

void SendCandles(IOutputHost& host, const CTSCache& cache, uint16_t secid, uint8_t kind, uint16_t board,
                 const std::vector<CCandle>& candles, bool utcTime) {
    std::optional<CandleSeriesHead> head;
    cache.Read([&](const CacheStores& s) {
        const CSecurity* security = s.securities.Get(secid);
        if (!security) return;
        // Created before the board is looked up, so that a missing board ends in the error message
        // and not in silence.
        CandleSeriesHead& h = head.emplace();
        const CSymbolData* data = security->Symbols().Find(board);
        if (!data) return;
        h.hasData = true;
        // Without a pit the board code stays empty and the message still goes out.
        if (const CPit* pit = security->FindPit(board)) h.boardCode = XmlEscape(FixedCharsView(pit->boardCode));
        h.secCode = XmlEscape(security->DisplayCode());
        // The first slot of the kind decides the status.
        for (const CSubscriptionSlot& slot : data->m_candles.Slots()) {
            if (slot.kind == kind) {
                h.status = slot.state;
                break;
            }
        }
        h.context.decimals = security->GetBoardDecimals(board);
        h.context.securityKind = security->m_bySecType;
        h.context.utcTime = utcTime;
        h.context.showMilliseconds = MillisecondsInTimes.load();
        h.context.securityOffset = security->m_timeOffset;
    });
    if (!head) return;
    if (!head->hasData) {
        host.PushCallbackMessage(ClientMessage("<error>" + XmlEscape(kHistoryError) + "</error>", 0));
        return;
    }
    if (!head->status) return;

    std::string out;
    // Ten candles reserve 1328 bytes; more text only means another allocation.
    out.reserve(128 + 120 * candles.size());
    out += "<candles secid=\"";
    AppendNumber(out, secid);
    out.append("\" board=\"").append(head->boardCode);
    out.append("\" seccode=\"").append(head->secCode);
    out += "\" period=\"";
    AppendNumber(out, kind);
    out += "\" status=\"";
    AppendNumber(out, *head->status);
    out += "\">\n";
    for (const CCandle& c : candles) {
        const CandleFragment fragment{c.time,
                                      c.open,
                                      c.close,
                                      c.high,
                                      c.low,
                                      static_cast<uint32_t>(c.volume),
                                      static_cast<uint32_t>(c.openInterest)};
        AppendCandle(out, fragment, head->context, cache);
    }
    out += "</candles>";
    host.PushCallbackMessage(ClientMessage(std::move(out), 0));
}

void SendBatchCandles(IOutputHost& host, const CTSCache& cache, CMainData& batch, bool utcTime) {
    if (batch.m_MarketData.empty()) return;
    // A copy of the kinds, so the cache is not held while SendCandles reads it again for each
    // series.
    const std::vector<CCandleKind> kinds = cache.Read([](const CacheStores& s) { return s.lists.CandleKinds(); });
    for (auto& [secid, symbols] : batch.m_MarketData) {
        for (const auto& entry : symbols.Boards()) {
            const uint16_t board = entry.first;
            for (const CCandleKind& kind : kinds) {
                int64_t mark = 0;
                uint8_t state = 0;
                // Null means the poll brought no series of this kind for the board. The mark and
                // state filled in here are not used: the status sent is the one in the cache.
                const std::unique_ptr<std::vector<CCandle>> candles =
                    symbols.TakeCandles(board, kind.id, &mark, false, &state);
                if (candles) SendCandles(host, cache, secid, kind.id, board, *candles, utcTime);
            }
        }
    }
}

}  // namespace qxa
