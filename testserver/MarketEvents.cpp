/*
 * Turns the market data records into the bytes of the events a poll reply carries. Apart from the
 * fixed-size clear-book event, an encoder passes Written a lambda that writes field after field to
 * a socket stream and returns false at the first write that fails. Bodies that go in a size block
 * are built first and then handed to Sized with their event code. Optional fields are announced by
 * a flag byte, word or mask written ahead of them, so flags and fields need to agree in both
 * presence and order. The functions keep no state between calls; values that would garble an event
 * raise std::invalid_argument.
 */
#include "testserver/MarketEvents.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>

#include "testserver/EventWriting.h"
#include "transport/SocketStream.h"

namespace qxa {

namespace testserver {

namespace {

// Stands where the next side letter or flag byte would be. It can't be mistaken for either: sides
// are 'B' or 'S', and the line flags below add up to 0x3D at most, or are 0x02 alone.
constexpr uint8_t kBookEnd = 0xFF;
constexpr uint8_t kLineAsk = 0x01;
constexpr uint8_t kLineClear = 0x02;
constexpr uint8_t kLinePrice = 0x04;
constexpr uint8_t kLineQuantity = 0x08;
constexpr uint8_t kLineSource = 0x10;
constexpr uint8_t kLineYield = 0x20;
constexpr uint8_t kHistoryLastState = 3;

}  // namespace

EventBytes Wrap(const EventBytes& event) { return Sized(kEventWrapper, event); }

// Prices go as differences to keep the packed numbers small: 100, 98, 101 are written as 100, -2,
// 3. The levels aren't sorted or checked here, and an empty list gives an event with just its
// header and end byte.
EventBytes EncodeBook(uint16_t security, uint16_t board, const std::vector<BookLevel>& levels, bool withYield) {
    return Written([&](CSocketStream& s) {
        if (!s.WriteByte(kEventBook) || !s.WriteWord(security) || !s.WriteWord(board)) return false;
        int32_t running = 0;
        for (const BookLevel& l : levels) {
            // The subtraction is done unsigned because two far-apart prices can differ by more
            // than an int32 holds, and signed overflow is undefined. The wrapped step still leads
            // back to the right price when added with the same wrap.
            const auto step = static_cast<int32_t>(static_cast<uint32_t>(l.price) - static_cast<uint32_t>(running));
            running = l.price;
            if (!s.WriteChar(l.ask ? 'S' : 'B') || !s.WritePacked32(step) || (withYield && !s.WritePacked32(l.yield)) ||
                !s.WritePacked32(l.quantity))
                return false;
        }
        return s.WriteByte(kBookEnd);
    });
}

EventBytes EncodeAmBook(uint16_t security, const std::vector<BookLineEvent>& lines) {
    return Written([&](CSocketStream& s) {
        if (!s.WriteByte(kEventAmBook) || !s.WriteWord(security)) return false;
        for (const BookLineEvent& l : lines) {
            // A clear line is its flag byte alone, without even a line number; whatever else the
            // record holds is ignored. Lines after it are still written, so one event can empty a
            // book and fill it again.
            if (l.clear) {
                if (!s.WriteByte(kLineClear)) return false;
                continue;
            }
            // Presence is tested, not value: a quantity of 0 that is set gets its flag and is
            // sent. An ask line with price and quantity has flags 0x01 + 0x04 + 0x08 = 0x0D.
            const auto flags = static_cast<uint8_t>((l.ask ? kLineAsk : 0) | (l.price ? kLinePrice : 0) |
                                                    (l.quantity ? kLineQuantity : 0) | (l.source ? kLineSource : 0) |
                                                    (l.yield ? kLineYield : 0));
            if (!s.WriteByte(flags) || !s.WriteByte(l.line)) return false;
            if (l.price && !s.WritePacked32(*l.price)) return false;
            if (l.quantity && !s.WritePacked32(*l.quantity)) return false;
            if (l.source && !s.WriteString(4, l.source->c_str())) return false;
            if (l.yield && !s.WritePacked32(*l.yield)) return false;
        }
        return s.WriteByte(kBookEnd);
    });
}

EventBytes EncodeClearBook(uint16_t security, uint16_t board) {
    // Built by hand: the code, the size 4 of what follows, then both words high byte first.
    // Security 258 goes as 1, 2.
    return {kEventClearBook,
            4,
            static_cast<uint8_t>(security >> 8),
            static_cast<uint8_t>(security),
            static_cast<uint8_t>(board >> 8),
            static_cast<uint8_t>(board)};
}

EventBytes AllTradeBody(const TradeRecord& t) {
    // The flags tell the reader which of the trailing fields follow, so each condition here must
    // match the one guarding the field's write below. A trade with a side and milliseconds has
    // 0x0008 + 0x0100 = 0x0108. Period and side count as absent when zero, while an open interest
    // of 0 is sent if it is set.
    const uint16_t flags =
        static_cast<uint16_t>((t.period ? 0x0001 : 0) | (t.side ? 0x0008 : 0) | (t.code.empty() ? 0 : 0x0010) |
                              (t.openInterest ? 0x0040 : 0) | (t.milliseconds ? 0x0100 : 0));
    return Written([&](CSocketStream& s) {
        return s.WriteWord(t.security) && s.WriteWord(t.board) && s.WritePacked64(t.number) &&
               s.WritePacked32(t.time) && s.WritePacked32(t.price) && s.WritePacked32(t.quantity) &&
               s.WriteWord(flags) && (!t.period || s.WriteChar(t.period)) && (!t.side || s.WriteChar(t.side)) &&
               (t.code.empty() || s.WriteString(12, t.code.c_str())) &&
               (!t.openInterest || s.WritePacked32(*t.openInterest)) &&
               (!t.milliseconds || s.WriteWord(*t.milliseconds));
    });
}

EventBytes EncodeAllTrade(const TradeRecord& trade) { return Sized(kEventAllTrade, AllTradeBody(trade)); }

EventBytes EncodeHistory(const HistoryEvent& h) {
    // The period divides each candle's time, so zero can't be let through. A state above 3 would
    // be read as another candle step instead of the end.
    if (h.period <= 0 || h.state > kHistoryLastState) throw std::invalid_argument("history period or state");
    return Written([&](CSocketStream& s) {
        if (!s.WriteByte(kEventHistory) || !s.WriteWord(h.security) || !s.WriteWord(h.board) || !s.WriteByte(h.kind) ||
            !s.WriteByte(h.withOpenInterest ? 1 : 0))
            return false;
        int64_t index = 0;
        for (const CandleRecord& c : h.candles) {
            // Widened to 64 bits so that time plus shift can't overflow. With period 60 and shift
            // 0, candles at 600 and 540 have indexes 10 and 9, written as 10 and -1.
            const int64_t at = (int64_t{c.time} + h.shift) / h.period;
            const int64_t step = at - index;
            index = at;
            // Two candles within one period give step 0 and are refused here, as is a first candle
            // whose index is 0 to 3.
            if (step >= 0 && step <= kHistoryLastState)
                throw std::invalid_argument("a candle step would end the event");
            // Close, high and low are written relative to the open: 100, 103, 105, 98 for open,
            // close, high, low go as 100, 3, 5, -2. A missing open interest is sent as 0, because
            // the event has one flag for all candles and none per candle.
            if (!s.WritePacked32(static_cast<int32_t>(step)) || !s.WritePacked32(c.open) ||
                !s.WritePacked32(c.close - c.open) || !s.WritePacked32(c.high - c.open) ||
                !s.WritePacked32(c.low - c.open) || !s.WritePacked32(c.trades) || !s.WritePacked32(c.volume) ||
                (h.withOpenInterest && !s.WritePacked32(c.openInterest.value_or(0))))
                return false;
        }
        return s.WritePacked32(h.state);
    });
}

EventBytes EncodeStatLine(uint16_t security, uint16_t board, const std::vector<ParamValue>& values) {
    uint64_t mask = 0;
    for (const auto& [id, value] : values) {
        // Shifting a 64-bit value by 64 or more is undefined, so larger ids are refused before the
        // mask is built.
        if (id > 63) throw std::invalid_argument("parameter id above 63");
        mask |= uint64_t{1} << id;
    }
    return Written([&](CSocketStream& s) {
        if (!s.WriteByte(kEventStatLine) || !s.WriteWord(security) || !s.WriteWord(board) ||
            !s.WritePacked64(static_cast<int64_t>(mask)))
            return false;
        // One value per set bit, in ascending bit order.
        for (uint8_t id = 0; id < 64; ++id) {
            // The values may come in any order: ids 5 and 2 give mask 0x24, and the value of 2 is
            // written first. If an id is repeated, its first value is sent and the break skips the
            // rest, as one bit can announce only one value.
            if (!(mask & (uint64_t{1} << id))) continue;
            for (const auto& v : values)
                if (v.first == id) {
                    if (!s.WritePacked32(v.second)) return false;
                    break;
                }
        }
        return true;
    });
}

EventBytes EncodeAttribute(const AttributeRecord& a) {
    return Written([&](CSocketStream& s) {
        if (!s.WriteByte(a.event) || !s.WriteWord(a.security)) return false;
        // The event code alone decides the width of the value and which record fields are used;
        // the text matters only to the settle code and the second number only to kEventSecGo.
        switch (a.event) {
            case kEventSecRate: return s.WritePacked32(static_cast<int32_t>(a.value));
            case kEventSecZalog:
            case kEventSecOblig:
            case kEventSecOnOff:
            case kEventSecMarketPermit:
            case kEventSecResident: return s.WriteByte(static_cast<uint8_t>(a.value));
            case kEventSecSettleCode: return s.WriteString(13, a.text.c_str());
            case kEventSecGo: return s.WritePacked64(a.value) && s.WritePacked64(a.second);
            default: throw std::invalid_argument("not an attribute event");
        }
    });
}

uint64_t SecParamMask(const SecParamRecord& c) {
    // Point cost and percentages are pairs under a single bit each, so both halves are sent or
    // neither. A change of minimum and maximum price gives 0x10 + 0x20 = 0x30.
    const std::pair<bool, uint64_t> bits[] = {
        {c.deposit1.has_value(), 0x1},       {c.deposit2.has_value(), 0x2},         {c.deposit3.has_value(), 0x4},
        {c.pointCost.has_value(), 0x8},      {c.minPrice.has_value(), 0x10},        {c.maxPrice.has_value(), 0x20},
        {c.previousClose.has_value(), 0x40}, {c.baseCoefficient.has_value(), 0x80}, {c.rate1.has_value(), 0x100},
        {c.rate2.has_value(), 0x200},        {c.percentages.has_value(), 0x400},    {c.shortSale.has_value(), 0x800},
        {c.margin.has_value(), 0x1000}};
    uint64_t mask = 0;
    for (const auto& [present, bit] : bits)
        if (present) mask |= bit;
    return mask;
}

EventBytes EncodeSecParam(const SecParamRecord& c) {
    const EventBytes body = Written([&](CSocketStream& s) {
        bool ok = s.WriteWord(c.security) && s.WritePacked64(static_cast<int64_t>(SecParamMask(c)));
        // Fields follow in ascending order of their mask bits, so a new field must take the same
        // place here as in SecParamMask. Once a write fails, ok stays false and the later groups
        // write nothing.
        ok = ok && (!c.deposit1 || s.WritePacked32(*c.deposit1)) && (!c.deposit2 || s.WritePacked32(*c.deposit2)) &&
             (!c.deposit3 || s.WritePacked32(*c.deposit3));
        ok = ok && (!c.pointCost || (s.WriteWord(c.pointCost->first) && s.WriteDouble(c.pointCost->second)));
        ok = ok && (!c.minPrice || s.WritePacked32(*c.minPrice)) && (!c.maxPrice || s.WritePacked32(*c.maxPrice)) &&
             (!c.previousClose || s.WritePacked32(*c.previousClose)) &&
             (!c.baseCoefficient || s.WriteWord(*c.baseCoefficient));
        ok = ok && (!c.rate1 || s.WriteDouble(*c.rate1)) && (!c.rate2 || s.WriteDouble(*c.rate2)) &&
             (!c.percentages || (s.WriteByte(c.percentages->first) && s.WriteByte(c.percentages->second))) &&
             (!c.shortSale || s.WriteByte(*c.shortSale)) && (!c.margin || s.WriteByte(*c.margin));
        return ok;
    });
    return Sized(kEventSecParam, body);
}

}  // namespace testserver

}  // namespace qxa
