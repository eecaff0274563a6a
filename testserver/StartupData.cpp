/*
 * Turns a market model into the start-up records and decides how they are split into portions.
 * EncodeStartup produces one flat sequence, list after list, each list closed by an end marker.
 * FirstOfList and PortionEnd then work on indexes into that sequence: one finds where a list
 * begins, the other where a portion starting at a given index stops. The time zone block is
 * encoded separately, at fixed offsets.
 */
#include "testserver/StartupData.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "transport/SocketStream.h"

namespace qxa {

namespace testserver {

namespace {

constexpr uint8_t kByteEnd = 255;
// Board ids are two bytes wide, so their end marker is a word, where the other lists use a byte. A
// board with this id would read as the end of the list.
constexpr uint16_t kBoardEnd = 65535;

// Writes the units with the client's own field writers and cuts them apart.
class Units {
public:
    Units() : m_stream(std::make_unique<CSocketStream>()) {}

    // The one stream is reset for each unit, and the distance of its cursor from the body start
    // gives the unit's size. The bytes are copied out before the next reset. The writer runs
    // before Add returns, so callers may capture loop variables by reference.
    template <typename Write>
    void Add(StartupList list, bool endMarker, Write write) {
        m_stream->Reset(true);
        write(*m_stream);
        const uint32_t n = m_stream->GetCursor() - CSocketStream::kBodyStart;
        // A unit is a few dozen bytes; the stream cannot run out.
        if (n == 0) throw std::logic_error("start-up unit not written");
        m_units.push_back({list, endMarker, std::vector<uint8_t>(m_stream->Body(), m_stream->Body() + n)});
    }
    void End(StartupList list) {
        Add(list, true, [](CSocketStream& s) { s.WriteByte(kByteEnd); });
    }
    // Moves the units out, so this is the last call on the object.
    std::vector<StartupRecord> Take() { return std::move(m_units); }

private:
    std::unique_ptr<CSocketStream> m_stream;
    std::vector<StartupRecord> m_units;
};

}  // namespace

std::vector<StartupRecord> EncodeStartup(const MarketModel& model) {
    Units u;
    for (const auto& m : model.markets) {
        u.Add(StartupList::Markets, false, [&m](CSocketStream& s) {
            s.WriteByte(m.id);
            s.WriteString(10, m.code.c_str());
            s.WriteString(24, m.name.c_str());
            s.WriteByte(m.pipeFlag);
            s.WriteByte(m.keyColumn);
            s.WriteByte(m.extra);
            s.WriteByte(m.currency);
        });
    }
    // This end marker also carries the start-up flags after its byte, which is why End is not used
    // here.
    u.Add(StartupList::Markets, true, [&model](CSocketStream& s) {
        s.WriteByte(kByteEnd);
        s.WriteWord(model.startupFlags);
    });
    for (const auto& t : model.boardTypes) {
        u.Add(StartupList::BoardTypes, false, [&t](CSocketStream& s) {
            s.WriteByte(t.id);
            s.WriteString(32, t.name.c_str());
            s.WriteString(8, t.code.c_str());
            s.WriteByte(t.extra);
        });
    }
    u.End(StartupList::BoardTypes);
    for (const auto& b : model.boards) {
        u.Add(StartupList::Boards, false, [&b](CSocketStream& s) {
            s.WriteWord(b.id);
            s.WriteByte(b.market);
            s.WriteString(7, b.code.c_str());
            s.WriteString(30, b.name.c_str());
            s.WriteWord(b.kinds);
            s.WriteByte(b.kind);
            s.WriteString(8, b.secondCode.c_str());
            s.WriteByte(b.extra);
            s.WriteByte(b.type);
        });
    }
    u.Add(StartupList::Boards, true, [](CSocketStream& s) { s.WriteWord(kBoardEnd); });
    for (const auto& t : model.secTypes) {
        u.Add(StartupList::SecTypes, false, [&t](CSocketStream& s) {
            s.WriteByte(t.id);
            s.WriteString(10, t.code.c_str());
            s.WriteString(24, t.name.c_str());
            // The wire order differs from the record's: last byte, options, character.
            s.WriteByte(t.lastByte);
            s.WriteByte(t.orderOptions);
            s.WriteChar(t.character);
        });
    }
    u.End(StartupList::SecTypes);
    for (const auto& k : model.candleKinds) {
        u.Add(StartupList::CandleKinds, false, [&k](CSocketStream& s) {
            s.WriteByte(k.id);
            s.WriteString(12, k.name.c_str());
            s.WritePacked32(k.period);
            s.WritePacked32(k.second);
        });
    }
    u.End(StartupList::CandleKinds);
    for (const auto& c : model.columns) {
        u.Add(StartupList::Columns, false, [&c](CSocketStream& s) {
            s.WriteByte(c.id);
            s.WriteByte(c.format);
            s.WriteString(32, c.caption.c_str());
            s.WriteString(16, c.shortName.c_str());
        });
    }
    u.End(StartupList::Columns);
    return u.Take();
}

// End markers count as records of their list, so for a list without entries this gives the index
// of its marker. With no record at all the result is records.size().
size_t FirstOfList(const std::vector<StartupRecord>& records, StartupList list) {
    const auto it =
        std::find_if(records.begin(), records.end(), [list](const StartupRecord& r) { return r.list == list; });
    return static_cast<size_t>(it - records.begin());
}

// Returns the index after the portion's last record, which is the next portion's first. With 5
// records, portionRecords 2 and a cut at 3, the portions are 0 to 2, 2 to 3 and 3 to 5, ends
// excluded.
size_t PortionEnd(const std::vector<StartupRecord>& records, size_t first, const StartupOptions& options) {
    size_t end = first;
    uint32_t bytes = 0;
    while (end < records.size()) {
        // The first record is taken whatever the limits say. Without this a cut at first, or a
        // record above kMaxPortionBytes, would give an empty portion and a caller would never
        // advance.
        if (end > first) {
            // Zero means no limit on the number of records.
            if (options.portionRecords != 0 && end - first >= options.portionRecords) break;
            if (std::find(options.cuts.begin(), options.cuts.end(), end) != options.cuts.end()) break;
            // Tested before the record is added, so a portion may be exactly kMaxPortionBytes
            // long.
            if (bytes + records[end].bytes.size() > kMaxPortionBytes) break;
        }
        bytes += static_cast<uint32_t>(records[end].bytes.size());
        ++end;
    }
    return end;
}

std::array<uint8_t, 16> EncodeZone(const ZoneRule& zone) {
    std::array<uint8_t, 16> out{};
    auto put16 = [&out](size_t at, int16_t v) {
        // The unsigned cast keeps the two's complement bits for the shift. A bias of -180 becomes
        // 0xFF4C and is stored low byte first, as 4C FF.
        const auto u = static_cast<uint16_t>(v);
        out[at] = static_cast<uint8_t>(u);
        out[at + 1] = static_cast<uint8_t>(u >> 8);
    };
    put16(0, zone.bias);
    put16(2, zone.standardBias);
    put16(4, zone.daylightBias);
    // The three biases fill bytes 0 to 5; the offsets 6 and 11 leave five bytes for each start
    // rule, which fills the 16 exactly.
    std::copy(zone.daylightStart.begin(), zone.daylightStart.end(), out.begin() + 6);
    std::copy(zone.standardStart.begin(), zone.standardStart.end(), out.begin() + 11);
    return out;
}

}  // namespace testserver

}  // namespace qxa
