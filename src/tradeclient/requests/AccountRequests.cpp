// The account requests of an automation host: one exchange each, the reply a
// list of records that ends with its end record or with the reply's data.
#include "tradeclient/requests/AccountRequests.h"

#include "tradeclient/records/TextField.h"
#include "tradeclient/session/RequestExchange.h"
#include "transport/SocketStream.h"

namespace qxa {

namespace {

// A reply may hold no record at all.
constexpr RequestRule kAccountRule{kGateSession | kGateSnapshot, OnRequestError::EndSession, 0};

// Reads in array order and stops at the first failure, so the elements after it keep what they
// held.
template <typename Value, std::size_t N>
bool ReadEach(CSocketStream& s, std::array<Value, N>& values) {
    for (Value& v : values)
        if (!s.Read(v)) return false;
    return true;
}

// Being no template, it is chosen over the one above for exactly three 16-bit values and reads
// them with ReadWord. Arrays of another length or type still take the template.
bool ReadEach(CSocketStream& s, std::array<uint16_t, 3>& values) {
    for (uint16_t& v : values)
        if (!s.ReadWord(v)) return false;
    return true;
}

// Runs the exchange and reads its reply with `read`, which names the label of a broken record.
template <typename Result, typename Write, typename Read>
Result AccountExchange(CTSClient& session, uint32_t code, const char* name, const char* sendFailed, Write&& write,
                       Result result, Read&& read) {
    // Held until the reply is read, because the reply lies in the session's own stream, which the
    // next exchange uses as well.
    CWriteGuard guard(session.GetLock());
    RunExchange(session, kAccountRule, code, name, sendFailed, write);
    // The readers only return a label, and the session is failed here, so they need no session
    // themselves.
    if (const char* failed = read(session.Stream(), result)) session.Fail(failed, true);
    return result;
}

// Puts the request into the result before the exchange, so the caller can see what the records
// answer.
template <typename Result>
Result HeaderOf(const CAccountRequest& request) {
    Result r;
    r.request = request;
    return r;
}

}  // namespace

// The end record is a client id alone, so the other fields are read only for other ids. It is
// stored too: a list whose last record has kAccountListEnd was sent to its end, while one without
// it stopped where the data did.
const char* ReadMoneyPosReply(CSocketStream& s, CMoneyPos& result) {
    for (;;) {
        CMoneyPosRecord r;
        if (!s.Read(r.clientId)) return nullptr;
        if (r.clientId != kAccountListEnd) {
            // The b values arrive in the order 3, 1, 0, 2. This is the stream's order, and sorting
            // the reads would swap the amounts.
            if (!ReadEach(s, r.a) || !ReadEach(s, r.w) || !s.Read(r.b[3]) || !s.Read(r.b[1]) || !s.Read(r.b[0]) ||
                !s.Read(r.b[2]))
                return "RQ_MONEY_POS return incorrect buffer";
        }
        result.records.push_back(r);
        if (r.clientId == kAccountListEnd) return nullptr;
    }
}

// Ends as the money list does, with a bare end id that is stored as the last record.
const char* ReadDepoPosReply(CSocketStream& s, CDepoPos& result) {
    for (;;) {
        CDepoPosRecord r;
        if (!s.Read(r.clientId)) return nullptr;
        if (r.clientId != kAccountListEnd) {
            if (!s.ReadWord(r.securityId) || !s.Read(r.first) || !ReadEach(s, r.values) || !s.Read(r.last))
                return "RQ_DEPO_POS return incorrect buffer";
        }
        result.records.push_back(r);
        if (r.clientId == kAccountListEnd) return nullptr;
    }
}

const char* ReadPositionsReply(CSocketStream& s, CPositions& result) {
    for (;;) {
        CPositionsRecord r;
        // A kind that cannot be read ends the list quietly, while a failure after it makes the
        // record a broken one.
        if (!s.ReadChar(r.kind)) return nullptr;
        if (!s.ReadFixedString(3, r.a.data()) || !s.ReadFixedString(4, r.b.data()) || !ReadText(s, r.c) ||
            !ReadText(s, r.d) || !ReadEach(s, r.values))
            return "RQ_POSITIONS return incorrect buffer";
        result.records.push_back(r);
        // The kind is tested only after the other fields are read, so the end record must carry
        // them all. A zero kind with nothing behind it is a broken record, unlike the bare end id
        // of the money and depository lists.
        if (r.kind == 0) return nullptr;
    }
}

const char* ReadFirmMoneyReply(CSocketStream& s, CFirmMoney& result) {
    for (;;) {
        CFirmMoneyRecord r;
        if (!ReadText(s, r.code)) return nullptr;
        if (!ReadEach(s, r.values)) return "RQ_FORTS_FIRM_MONEY return incorrect buffer";
        result.records.push_back(r);
        // An empty code marks the end. Its values have been read by then, and the record is kept
        // as the last one.
        if (r.code[0] == 0) return nullptr;
    }
}

bool ReadIndexFields(CSocketStream& s, CIndexRecord& r) {
    return ReadEach(s, r.first) && s.ReadPacked32To64(r.wide) && ReadEach(s, r.second) && s.ReadByte(r.last);
}

const char* ReadIndexReply(CSocketStream& s, CIndexValues& result) {
    for (;;) {
        CIndexRecord r;
        if (!ReadText(s, r.code)) return nullptr;
        if (!ReadIndexFields(s, r)) return "RQ_INDEX_RTS return incorrect buffer";
        // The end record is read in full but not stored, unlike in the other lists. The flag
        // reports the end instead, and it is not set when the data runs out first.
        if (r.code[0] == 0) {
            result.complete = true;
            return nullptr;
        }
        result.records.push_back(r);
    }
}

CMoneyPos MoneyPosRequest(CTSClient& session, const CAccountRequest& request) {
    return AccountExchange(
        session, RQ_MONEY_POS, "RQ_MONEY_POS", "RQ_MONEY_POS send failed",
        [&](CSocketStream& s) { return s.WriteByte(request.kind) && s.Write(request.clientId); },
        HeaderOf<CMoneyPos>(request), ReadMoneyPosReply);
}

CDepoPos DepoPosRequest(CTSClient& session, const CAccountRequest& request) {
    // Only the byte sent is translated; the result's header keeps the kind as the caller gave it.
    const uint8_t asked = request.kind == 1 ? 4 : 5;
    return AccountExchange(
        session, RQ_DEPO_POS, "RQ_DEPO_POS", "RQ_DEPO_POS send failed",
        [&](CSocketStream& s) {
            return s.WriteByte(asked) && s.Write(request.clientId) && s.WriteWord(request.securityId);
        },
        HeaderOf<CDepoPos>(request), ReadDepoPosReply);
}

CPositions PositionsRequest(CTSClient& session, const CPositionsRequest& request) {
    // An empty first text sends a single zero byte in place of the three texts, so the second and
    // third are then ignored.
    const bool all = request.first[0] == 0;
    return AccountExchange(
        session, RQ_POSITIONS, "RQ_POSITIONS", all ? "RQ_POSITIONS send failed" : "RQ_POSITIONS send failed 2",
        [&](CSocketStream& s) {
            if (all) return s.WriteByte(0);
            return s.WriteFixedString(4, request.first.data()) && s.WriteFixedString(4, request.second.data()) &&
                   s.WriteString(12, request.third.data());
        },
        HeaderOf<CPositions>(request.header), ReadPositionsReply);
}

CFirmMoney FortsFirmMoneyRequest(CTSClient& session) {
    // Nothing is written, so nothing can fail to be written.
    return AccountExchange(
        session, RQ_FORTS_FIRM_MONEY, "RQ_FORTS_FIRM_MONEY", "RQ_FORTS_FIRM_MONEY request failed",
        [](CSocketStream&) { return true; }, CFirmMoney{}, ReadFirmMoneyReply);
}

CIndexValues IndexRtsRequest(CTSClient& session, const char* code) {
    return AccountExchange(
        session, RQ_INDEX_RTS, "RQ_INDEX_RTS", "RQ_INDEX_RTS write failed",
        [&](CSocketStream& s) { return s.WriteString(31, code ? code : ""); }, CIndexValues{}, ReadIndexReply);
}

}  // namespace qxa
