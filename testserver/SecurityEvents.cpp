/*
 * Builds the security records of the main data reply from the market model and turns them into
 * events. SecNewEvents walks the securities, SecNewOf maps one to a SecNewRecord, EncodeSecNew
 * writes the record's fields in wire order, and SecNewEvent puts the code and size before them.
 * Nothing is kept between calls. The system version passed in reaches EncodeSecNew unchanged and
 * decides one field of each board.
 */
#include "testserver/SecurityEvents.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "transport/SocketStream.h"

namespace qxa {

namespace testserver {

namespace {

// Stands where the next board's id would be, so no board in a record can use 65535 as its id.
constexpr uint16_t kBoardEnd = 65535;
constexpr uint32_t kSettleCurrencyVersion = 618;

// The protocol's money ids 1 to 8.
const char* const kMoneyCodes[9] = {"", "RUR", "EUR", "USD", "CNY", "INR", "UAH", "MBC", "MET"};

}  // namespace

// The range check keeps the index inside the table: 3 gives "USD", while 0 and 9 give an empty
// string.
const char* MoneyCode(uint8_t moneyId) { return moneyId >= 1 && moneyId <= 8 ? kMoneyCodes[moneyId] : ""; }

std::vector<uint8_t> EncodeSecNew(const SecNewRecord& r, uint32_t systemVersion) {
    auto stream = std::make_unique<CSocketStream>();
    CSocketStream& s = *stream;
    s.Reset(true);
    s.WriteWord(r.secid);
    s.WriteByte(r.market);
    s.WriteByte(r.kind);
    s.WriteChar(r.instrClass);
    s.WriteString(25, r.code.c_str());
    s.WriteString(30, r.shortName.c_str());
    s.WriteString(12, r.isin.c_str());
    s.WriteByte(r.decimals);
    s.WritePacked32(r.priceValue);
    s.WriteByte(r.statusFlags);
    s.WritePacked32(r.rateValue);
    // The reader has to know the kind first, since nothing in the record marks whether these
    // fields are present.
    if (r.kind == 4 || r.kind == 5) {
        s.WriteByte(r.derivativesFlags);
        // Either of the bits 4 and 8 is enough: flags 0x04 write the underlying's code, flags 0x03
        // leave it out.
        if (r.derivativesFlags & 12) s.WriteString(25, r.underlying.c_str());
    }
    s.WriteByte(r.extraFlags);
    for (const SecNewBoard& b : r.boards) {
        s.WriteWord(b.id);
        s.WritePacked32(b.lot);
        s.WritePacked32(b.minStep);
        s.WriteByte(b.decimals);
        s.WriteByte(b.boardByte);
        s.WriteDouble(b.pointCost);
        s.WriteString(12, b.settleCode.c_str());
        s.WriteByte(b.primary);
        s.WritePacked32(b.accruedInt);
        if (systemVersion >= kSettleCurrencyVersion) s.WriteString(4, b.settleCurrency.c_str());
    }
    // Without the end mark the record stops after its last board, and the groups below are dropped
    // too.
    if (r.endBoards) s.WriteWord(kBoardEnd);
    // Each group is nested in the one before, so clearing one flag cuts all that follows. With
    // basePriceGroup false, a micTicker and a tail that are set are still not written.
    if (r.endBoards && r.currencyGroup) {
        s.WriteString(4, r.currencyCode.c_str());
        if (r.typeGroup) {
            s.WriteByte(r.quotesType);
            s.WriteByte(r.market14Kind);
            if (r.basePriceGroup) {
                s.WritePacked32(r.basePrice);
                s.WriteBytes(uint32_t(r.zone.size()), r.zone.data(), false);
                if (r.micTicker) {
                    s.WriteString(5, r.micTicker->first.c_str());
                    s.WriteString(25, r.micTicker->second.c_str());
                    if (r.tail) {
                        s.WritePacked32(r.tail->previousClose);
                        s.WritePacked32(r.tail->expiryDate);
                        s.WriteString(25, r.tail->text1.c_str());
                        s.WriteString(6, r.tail->text2.c_str());
                    }
                }
            }
        }
    }
    // The cursor counts from the start of the packet, so the header's part is taken off to get the
    // body's size.
    const uint32_t n = s.GetCursor() - CSocketStream::kBodyStart;
    return std::vector<uint8_t>(s.Body(), s.Body() + n);
}

std::vector<uint8_t> SecNewEvent(const SecNewRecord& record, uint32_t systemVersion) {
    const std::vector<uint8_t> body = EncodeSecNew(record, systemVersion);
    // The size block has two bytes; a longer record would be announced with a truncated size.
    if (body.size() > 0xFFFF) throw std::length_error("security record too long");
    std::vector<uint8_t> event(body.size() + 3);
    event[0] = kEventSecNew;
    // High byte first: a record of 300 bytes (0x012C) gives 01 2C, and the event is 303 bytes
    // long.
    event[1] = uint8_t(body.size() >> 8);
    event[2] = uint8_t(body.size());
    std::copy(body.begin(), body.end(), event.begin() + 3);
    return event;
}

SecNewRecord SecNewOf(const MarketModel& model, const SecurityRecord& security) {
    SecNewRecord r;
    r.secid = security.id;
    r.kind = security.type;
    for (const SecTypeRecord& t : model.secTypes) {
        // The loop runs to the end, so the last type with this id wins; with no match the class
        // stays 0.
        if (t.id == security.type) r.instrClass = t.character;
    }
    r.code = security.code;
    r.shortName = security.name;
    r.isin = security.isin;
    r.decimals = uint8_t(security.decimals);
    r.priceValue = security.price;
    r.statusFlags = 0x01 | 0x02 | 0x04;  // trading, market orders allowed
    r.currencyCode = MoneyCode(security.currency);
    bool first = true;
    for (const uint16_t id : security.boards) {
        const auto board =
            std::find_if(model.boards.begin(), model.boards.end(), [id](const BoardRecord& b) { return b.id == id; });
        // A board the model doesn't know is skipped before it can count as the first. For boards 7
        // and 3 with 7 unknown, board 3 gives the market and is the primary one.
        if (board == model.boards.end()) continue;
        if (first) r.market = board->market;
        SecNewBoard b;
        b.id = id;
        b.lot = security.lot;
        b.minStep = security.priceStep;
        b.decimals = uint8_t(security.decimals);
        b.primary = first ? 1 : 0;
        r.boards.push_back(b);
        first = false;
    }
    // One of the two is enough to write both, the other then as an empty string. The tail is never
    // set here, so the record ends after this group.
    if (!security.mic.empty() || !security.ticker.empty()) r.micTicker.emplace(security.mic, security.ticker);
    return r;
}

std::vector<std::vector<uint8_t>> SecNewEvents(const MarketModel& model, uint32_t systemVersion) {
    std::vector<std::vector<uint8_t>> events;
    for (const SecurityRecord& security : model.securities) {
        if (security.inSnapshot) events.push_back(SecNewEvent(SecNewOf(model, security), systemVersion));
    }
    return events;
}

}  // namespace testserver

}  // namespace qxa
