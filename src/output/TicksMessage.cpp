/*
 * Writes a batch of ticks as one message. SendTicks first gathers the boards of all the ticks in
 * one cache visit, then formats every tick from that collection with AppendTickXml, so the stores
 * are not visited per tick. Ticks of unknown securities become error messages of their own.
 */
#include "output/TicksMessage.h"

#include "cache/stores/TSCache.h"
#include "output/MarketText.h"
#include "output/OutputHost.h"

namespace qxa {

// The caller lends the scratch string so that one buffer serves the times of the whole batch.
void AppendTickXml(std::string& out, const CTickRecord& tick, const MarketBoard& b, bool utcTime,
                   std::string& scratch) {
    out += "<tick>";
    AppendNumberElement(out, "secid", tick.secid);
    AppendElement(out, "board", b.boardCode);
    AppendElement(out, "seccode", b.secCode);
    AppendNumberElement(out, "tradeno", tick.tradeNo);
    out += "<tradetime>";
    AppendMarketTime(out, static_cast<uint32_t>(tick.time), utcTime, b.zoneOffset, tick.milliseconds, scratch);
    out += "</tradetime>";
    AppendFixedElement(out, "price", tick.price, b.decimals);
    AppendNumberElement(out, "quantity", tick.quantity);
    // Period and side are single characters, and 0 means the server gave none.
    if (tick.period != 0) {
        out += "<period>";
        AppendCharText(out, tick.period);
        out += "</period>";
    }
    if (tick.side != 0) {
        out += "<buysell>";
        AppendCharText(out, tick.side);
        out += "</buysell>";
    }
    if (IsDerivativesKind(b.kind) || tick.openInterest != 0)
        AppendNumberElement(out, "openinterest", tick.openInterest);
    out += "</tick>";
}

void SendTicks(IOutputHost& host, const std::vector<CTickRecord>& ticks, const CTSCache& cache, bool utcTime) {
    if (ticks.empty()) return;
    MarketBoards boards;
    // Adds every pair of security and board that the loop below asks for with Get.
    cache.Read([&](const CacheStores& s) {
        for (const CTickRecord& tick : ticks) boards.Add(s, tick.secid, tick.board);
    });
    std::string out = "<ticks>";
    std::string scratch;
    for (const CTickRecord& tick : ticks) {
        const MarketBoard& b = boards.Get(tick.secid, tick.board);
        if (!b.known) {
            // Pushed at once while the ticks are still being collected, so the errors reach the
            // host ahead of the ticks message.
            host.PushCallbackMessage(
                ClientMessage("<error>Cannot find security (secid=" + std::to_string(tick.secid) + ")</error>", 0));
            continue;
        }
        AppendTickXml(out, tick, b, utcTime, scratch);
    }
    out += "</ticks>";
    host.PushCallbackMessage(ClientMessage(std::move(out), 0));
}

}  // namespace qxa
