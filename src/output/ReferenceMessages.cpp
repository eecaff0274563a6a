/*
 * Turns the markets, boards and candle kinds into XML texts and sends them. The writers work on
 * plain vectors and know nothing of the cache, so they serve lists from elsewhere too. An empty
 * text is their sign for nothing to send, and the senders rely on it.
 */
#include "output/ReferenceMessages.h"

#include <cstring>
#include <string_view>

#include "cache/stores/TSCache.h"
#include "common/XmlEscape.h"
#include "output/OutputHost.h"

namespace qxa {

namespace {

// A record's text up to its terminator, never beyond the field.
template <size_t N>
std::string_view FieldText(const std::array<char, N>& field) {
    // A name that fills its whole field has no terminator, so the length is capped at N.
    return std::string_view(field.data(), strnlen(field.data(), N));
}

void SendIfAny(IOutputHost& host, std::string text) {
    if (!text.empty()) host.PushCallbackMessage(ClientMessage(std::move(text), 0));
}

}  // namespace

std::string WriteMarketsXml(const std::vector<CMarket>& markets) {
    std::string out = "<markets>";
    // The text starts with its opening tag and is never empty, so a flag has to tell whether a
    // market followed.
    bool written = false;
    for (const CMarket& market : markets) {
        if (market.id == kNoMarket) continue;
        out += "<market id=\"" + std::to_string(unsigned{market.id}) + "\">" + XmlEscape(FieldText(market.name)) +
               "</market>";
        written = true;
    }
    if (!written) return {};
    return out + "</markets>";
}

std::string WriteBoardXml(const CBoard& board) {
    if (board.id == kNoBoard) return {};
    // Market 5 is a part of market 4 for the client.
    const unsigned market = board.market == 5 ? 4u : unsigned{board.market};
    // The id attribute carries the board's code, not the numeric id that marks an empty slot.
    return "<board id=\"" + XmlEscape(FieldText(board.code)) + "\"><name>" + XmlEscape(FieldText(board.name)) +
           "</name><market>" + std::to_string(market) + "</market><type>" + std::to_string(unsigned{board.boardType}) +
           "</type></board>";
}

std::string WriteBoardsXml(const std::vector<CBoard>& boards) {
    std::string elements;
    // An empty slot adds an empty string, so the test below also catches a list made of empty
    // slots alone.
    for (const CBoard& board : boards) elements += WriteBoardXml(board);
    if (elements.empty()) return {};
    return "<boards>" + elements + "</boards>";
}

std::string WriteCandleKindsXml(const std::vector<CCandleKind>& kinds) {
    if (kinds.empty()) return {};
    std::string out = "<candlekinds>";
    for (const CCandleKind& kind : kinds) {
        out += "<kind><id>" + std::to_string(unsigned{kind.id}) + "</id><period>" + std::to_string(kind.period) +
               "</period><name>" + XmlEscape(FieldText(kind.name)) + "</name></kind>";
    }
    return out + "</candlekinds>";
}

void SendMarkets(IOutputHost& host, const CTSCache& cache) {
    // The lambda returns the list by value, so it is copied during the read. The text is built and
    // pushed from that copy, without the cache.
    SendIfAny(host, WriteMarketsXml(cache.Read([](const CacheStores& s) { return s.lists.Markets(); })));
}
void SendBoards(IOutputHost& host, const CTSCache& cache) {
    SendIfAny(host, WriteBoardsXml(cache.Read([](const CacheStores& s) { return s.lists.Boards(); })));
}
void SendCandleKinds(IOutputHost& host, const CTSCache& cache) {
    SendIfAny(host, WriteCandleKindsXml(cache.Read([](const CacheStores& s) { return s.lists.CandleKinds(); })));
}

}  // namespace qxa
