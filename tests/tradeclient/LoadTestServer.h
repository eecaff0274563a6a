#pragma once
// The test server answering the initial load from scripted bytes: RQ_TIME with
// a clock and a zone block, RQ_STARTUP with the start-up data cut into the
// portions a test chooses, so that a list can be split at any record.
#include <cstdint>
#include <cstring>
#include <ctime>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "tradeclient/Harness.h"
#include "transport/SocketStream.h"

namespace tstest {

using Bytes = std::vector<uint8_t>;

// Records written with the stream's own writers; each record is a chunk so that
// portions can be cut between any two of them.
class StartupData {
public:
    template <typename Write>
    StartupData& Record(Write write) {
        qxa::CSocketStream s;
        s.Reset(true);
        write(s);
        s.ResetWrite();
        m_chunks.emplace_back(s.Body(), s.Body() + s.WrittenSize());
        return *this;
    }
    StartupData& Market(uint8_t id, const char* code, const char* name, uint8_t pipe, uint8_t key, uint8_t third,
                        uint8_t currency) {
        return Record([&](qxa::CSocketStream& s) {
            s.WriteByte(id);
            s.WriteString(10, code);
            s.WriteString(24, name);
            s.WriteByte(pipe);
            s.WriteByte(key);
            s.WriteByte(third);
            s.WriteByte(currency);
        });
    }
    StartupData& EndOfMarkets(uint16_t flags) {
        return Record([&](qxa::CSocketStream& s) {
            s.WriteByte(255);
            s.WriteWord(flags);
        });
    }
    StartupData& BoardType(uint8_t id, const char* name, const char* code, uint8_t flag) {
        return Record([&](qxa::CSocketStream& s) {
            s.WriteByte(id);
            s.WriteString(32, name);
            s.WriteString(8, code);
            s.WriteByte(flag);
        });
    }
    StartupData& Board(uint16_t id, uint8_t market, const char* code, const char* name, uint16_t bits, uint8_t kind,
                       const char* second, uint8_t flag, uint8_t type) {
        return Record(
            [&](qxa::CSocketStream& s) { WriteBoard(s, id, market, code, name, bits, kind, second, flag, type); });
    }
    static void WriteBoard(qxa::CSocketStream& s, uint16_t id, uint8_t market, const char* code, const char* name,
                           uint16_t bits, uint8_t kind, const char* second, uint8_t flag, uint8_t type) {
        // Codes longer than the field are written whole, as a faulty server would.
        s.WriteWord(id);
        s.WriteByte(market);
        s.WriteBytes(uint32_t(std::strlen(code)) + 1, code, true);
        s.WriteString(30, name);
        s.WriteWord(bits);
        s.WriteByte(kind);
        s.WriteString(8, second);
        s.WriteByte(flag);
        s.WriteByte(type);
    }
    StartupData& EndOfBoards() {
        return Record([&](qxa::CSocketStream& s) { s.WriteWord(65535); });
    }
    StartupData& SecType(uint8_t id, const char* code, const char* name, uint8_t last, uint8_t options, char c) {
        return Record([&](qxa::CSocketStream& s) {
            s.WriteByte(id);
            s.WriteString(10, code);
            s.WriteString(24, name);
            s.WriteByte(last);
            s.WriteByte(options);
            s.WriteChar(c);
        });
    }
    StartupData& CandleKind(uint8_t id, const char* name, int32_t period, int32_t shift) {
        return Record([&](qxa::CSocketStream& s) {
            s.WriteByte(id);
            s.WriteString(12, name);
            s.WritePacked32(period);
            s.WritePacked32(shift);
        });
    }
    StartupData& Column(uint8_t id, uint8_t format, const char* caption, const char* shortName) {
        return Record([&](qxa::CSocketStream& s) {
            s.WriteByte(id);
            s.WriteByte(format);
            s.WriteString(32, caption);
            s.WriteString(16, shortName);
        });
    }
    StartupData& End() {  // the end marker of a list with a one-byte id
        return Record([&](qxa::CSocketStream& s) { s.WriteByte(255); });
    }

    size_t Chunks() const { return m_chunks.size(); }
    // The data cut before each of the given chunk numbers (ascending).
    std::vector<Bytes> Portions(const std::vector<size_t>& cuts) const {
        std::vector<Bytes> out(1);
        size_t next = 0;
        for (size_t i = 0; i < m_chunks.size(); ++i) {
            if (next < cuts.size() && cuts[next] == i) {
                if (i > 0) out.emplace_back();
                ++next;
            }
            out.back().insert(out.back().end(), m_chunks[i].begin(), m_chunks[i].end());
        }
        return out;
    }
    Bytes All() const { return Portions({}).front(); }

private:
    std::vector<Bytes> m_chunks;
};

// A complete, small set of lists.
inline StartupData SampleLists() {
    StartupData d;
    d.Market(1, "MOEX", "Moscow Exchange", 1, 9, 0, 1).Market(4, "FORTS", "Derivatives", 0, 2, 7, 1).EndOfMarkets(0x14);
    d.BoardType(0, "Main", "MAIN", 1).BoardType(1, "Negotiated", "NEG", 0).End();
    d.Board(1, 1, "TQBR", "T+ shares", 3, 1, "TQ", 0, 0)
        .Board(7, 4, "FUTURES", "Futures", 5, 2, "F", 1, 1)
        .EndOfBoards();
    d.SecType(0, "SHARE", "Shares", 1, 2, 'S').SecType(4, "FUT", "Futures", 2, 0, -3).End();
    d.CandleKind(1, "1 min", 60, 0).CandleKind(5, "1 day", 86400, 10800).CandleKind(2, "5 min", 300, 0).End();
    d.Column(9, 2, "*Last price", "LAST").Column(30, 6, "Bid", "BID").End();
    return d;
}

struct LoadServer : Server {
    LoadServer() {
        server.SetHandler(qxa::RQ_TIME, [this](testserver::Connection&, qxa::CSocketStream&, qxa::CSocketStream& out,
                                               testserver::ReplyOptions&) {
            std::lock_guard g(lock);
            ++timeRequests;
            if (emptyTime || timeRequests >= emptyTimeFrom) return;
            out.WritePacked32(clock());
            out.WriteBytes(16, zone, true);
        });
        server.SetHandler(qxa::RQ_STARTUP, [this](testserver::Connection&, qxa::CSocketStream&, qxa::CSocketStream& out,
                                                  testserver::ReplyOptions&) {
            std::lock_guard g(lock);
            if (served < portions.size()) {
                const Bytes& p = portions[served];
                out.WriteBytes(uint32_t(p.size()), p.data(), true);
            }
            ++served;
        });
    }
    void Serve(std::vector<Bytes> p) {
        std::lock_guard g(lock);
        portions = std::move(p);
        served = 0;
    }
    void SetClock(std::function<int32_t()> c) {
        std::lock_guard g(lock);
        clock = std::move(c);
    }
    void EmptyTimeReplies(bool on) {
        std::lock_guard g(lock);
        emptyTime = on;
    }
    // The n-th time request (from 1) and every later one get an empty reply.
    void EmptyTimeRepliesFrom(size_t n) {
        std::lock_guard g(lock);
        emptyTimeFrom = n;
    }

    std::mutex lock;
    std::vector<Bytes> portions;
    size_t served = 0;
    bool emptyTime = false;
    size_t timeRequests = 0;
    size_t emptyTimeFrom = SIZE_MAX;
    std::function<int32_t()> clock = [] { return int32_t(std::time(nullptr)); };
    uint8_t zone[16] = {0x4C, 0xFF, 0, 0, 0xC4, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};  // bias -180, daylight -60
};

}  // namespace tstest
