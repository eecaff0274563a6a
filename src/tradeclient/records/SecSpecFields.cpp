/*
 * Maps each mask bit to one member of the security record, and uses that single table both to read
 * the member from a stream and to copy it between records. The two public functions differ only in
 * whether they pass a stream or a source record, so a bit cannot mean different members in the
 * two. Reading starts wherever the cursor stands, so the caller must ask for the announced bits in
 * the order the wire carries them.
 */
#include "tradeclient/records/SecSpecFields.h"

#include "model/SecurityData.h"
#include "transport/SocketStream.h"

namespace qxa {

namespace {

// `n` is the longest text the wire may carry, and the array needs one more place for the
// terminator: 4 characters need an array of at least 5. A smaller array makes the read fail before
// the stream is touched. Owner is deduced separately because the member may be declared in a base
// class.
template <size_t N, typename Owner>
bool Text(CSocketStream* s, uint32_t n, const CSecurityData* from, std::array<char, N> Owner::*member,
          CSecurityData& to) {
    static_assert(N >= 2);
    if (!s) {
        to.*member = from->*member;
        return true;
    }
    return n < N && s->ReadString(n, (to.*member).data());
}

// The member's size picks the wire form at compile time: 8 bytes are read as packed 64, 4 bytes as
// packed 32 and the rest as one plain byte. Changing a member's type can therefore change what is
// taken from the stream.
template <typename T, typename Owner>
bool Value(CSocketStream* s, const CSecurityData* from, T Owner::*member, CSecurityData& to) {
    if (!s) {
        to.*member = from->*member;
        return true;
    }
    if constexpr (sizeof(T) == 8) {
        return s->ReadPacked64(to.*member);
    } else if constexpr (sizeof(T) == 4) {
        return s->ReadPacked32(to.*member);
    } else {
        uint8_t b = 0;
        if (!s->ReadByte(b)) return false;
        to.*member = static_cast<T>(b);
        return true;
    }
}

// An array element has no member pointer of its own, so bits 21, 22 and 23 come here with index 0,
// 1 and 2.
bool Percent(CSocketStream* s, const CSecurityData* from, size_t i, CSecurityData& to) {
    if (!s) {
        to.m_basePercents[i] = from->m_basePercents[i];
        return true;
    }
    return s->ReadByte(to.m_basePercents[i]);
}

// One field: read from the stream when it is given, else copied from `from`.
bool Field(int bit, CSocketStream* s, const CSecurityData* from, CSecurityData& to) {
    using D = CSecurityData;
    switch (bit) {
        case 0: return Text(s, 75, from, &D::m_fullName, to);
        case 1: return Text(s, 9, from, &D::m_specShortName, to);
        case 2: return Text(s, 4, from, &D::m_currencyText, to);
        case 3: return Value(s, from, &D::m_faceValue, to);
        case 4: return Value(s, from, &D::m_spec4, to);
        case 5: return Value(s, from, &D::m_prevClose, to);
        case 6: return Value(s, from, &D::m_spec6, to);
        case 7: return Value(s, from, &D::m_spec7, to);
        case 8: return Value(s, from, &D::m_expiryDate, to);
        case 9: return Value(s, from, &D::m_couponValue, to);
        case 10: return Value(s, from, &D::m_couponPeriod, to);
        case 11: return Value(s, from, &D::m_couponDate, to);
        case 12: return Value(s, from, &D::m_spec12, to);
        case 13: return Value(s, from, &D::m_spec13, to);
        case 14: return Value(s, from, &D::m_spec14, to);
        case 15: return Value(s, from, &D::m_clearingPrice, to);
        case 16: return Value(s, from, &D::m_spec16, to);
        case 17: return Value(s, from, &D::m_spec17, to);
        case 18: return Value(s, from, &D::m_spec18, to);
        case 19: return Value(s, from, &D::m_minPrice, to);
        case 20: return Value(s, from, &D::m_maxPrice, to);
        case 21: return Percent(s, from, 0, to);
        case 22: return Percent(s, from, 1, to);
        case 23: return Percent(s, from, 2, to);
        case 24: return Value(s, from, &D::m_futBuyDeposit, to);
        case 25: return Value(s, from, &D::m_futSellDeposit, to);
        case 26: return Value(s, from, &D::m_optSellDeposit, to);
        case 27: return Value(s, from, &D::m_optBuyDeposit, to);
        case 28: return Value(s, from, &D::m_spec28, to);
        case 29: return Value(s, from, &D::m_putCall, to);
        case 30: return Text(s, 14, from, &D::m_spec30, to);
        case 31: return Text(s, 21, from, &D::m_spec31, to);
        case 32: return Text(s, 3, from, &D::m_spec32, to);
        case 33: return Value(s, from, &D::m_spec33, to);
        case 34: return Value(s, from, &D::m_spec34, to);
        case 35: return Value(s, from, &D::m_spec35, to);
        case 36: return Text(s, 12, from, &D::m_isin, to);
        case 37: return Text(s, 20, from, &D::m_regNumber, to);
        case 38: return Value(s, from, &D::m_buyBackPrice, to);
        case 39: return Value(s, from, &D::m_buyBackDate, to);
        case 40: return Text(s, 160, from, &D::m_spec40, to);
        case 41: return Text(s, 100, from, &D::m_spec41, to);
        // A bit without a field succeeds and leaves both the cursor and the record alone.
        default: return true;
    }
}

}  // namespace

// The null source is never followed, because each helper looks at it only when there is no stream.
bool ReadSecSpecField(int bit, CSocketStream& stream, CSecurityData& to) { return Field(bit, &stream, nullptr, to); }

// The result is dropped because copying has no way to fail.
void CopySecSpecField(int bit, const CSecurityData& from, CSecurityData& to) { Field(bit, nullptr, &from, to); }

}  // namespace qxa
