// Every value a transaction carries is checked against the field it goes into
// before anything is written: a value cut to its field's width would send, and
// sign, another order than the one asked for.
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "model/TradeCodes.h"
#include "tradeclient/transactions/TransactionBodies.h"
#include "tradeclient/transactions/TransactionKinds.h"

namespace qxa {

namespace {

// Keeps the first refusal and ignores what comes after it, so the order of the checks decides
// which field the user reads about. An empty result means that each value fits.
class Checker {
public:
    explicit Checker(uint8_t kind) : m_kind(kind) {}

    const std::string& Result() const { return m_text; }

    // Both bounds are allowed values. A quantity of 5000000000 gives "quantity 5000000000 is
    // outside 0..4294967295".
    void Range(const char* field, int64_t value, int64_t low, int64_t high) {
        if (!m_text.empty() || (value >= low && value <= high)) return;
        Refuse(std::string(field) + " " + std::to_string(value) + " is outside " + std::to_string(low) + ".." +
               std::to_string(high));
    }
    // Compared while still unsigned: 9223372036854775808 would turn negative in the cast that the
    // body writer makes.
    void Unsigned64(const char* field, uint64_t value) {
        // The wire's 64-bit fields and the text's numbers are signed.
        if (!m_text.empty() || value <= uint64_t(std::numeric_limits<int64_t>::max())) return;
        Refuse(std::string(field) + " " + std::to_string(value) + " is outside 0.." +
               std::to_string(std::numeric_limits<int64_t>::max()));
    }
    // A text field is written up to its zero byte and cut at `limit`
    // characters on the wire, while the signed text would show all of it.
    void Text(const char* field, const char* text, std::size_t capacity, std::size_t limit) {
        // The capacity bounds the search, so an array filled to its end without a zero byte is not
        // read past. A text of exactly `limit` characters passes.
        if (!m_text.empty() || strnlen(text, capacity) <= limit) return;
        Refuse(std::string(field) + " is longer than " + std::to_string(limit) + " characters");
    }
    // The capacity counts the closing zero byte. A zero byte inside the string ends the count
    // early, just as it ends the text the writer gets from c_str().
    void Text(const char* field, const std::string& text, std::size_t limit) {
        Text(field, text.c_str(), text.size() + 1, limit);
    }
    // A kind without a wire name leaves its place out: kind 200 gives "RQ_TRANSACT refused: kind
    // 200 has no body".
    void Refuse(const std::string& what) {
        if (!m_text.empty()) return;
        const std::string_view name = TransactionWireName(m_kind);
        m_text = "RQ_TRANSACT " + (name.empty() ? std::string() : std::string(name) + " ") + "refused: " + what;
    }

private:
    uint8_t m_kind;
    std::string m_text;
};

constexpr int64_t kU32Max = std::numeric_limits<uint32_t>::max();

// Takes the capacity from the array's type, so that it follows the field's declaration.
template <std::size_t N>
void Text(Checker& c, const char* field, const std::array<char, N>& text, std::size_t limit) {
    c.Text(field, text.data(), N, limit);
}

void CheckQuantity(Checker& c, const COrderBody& o) { c.Range("quantity", o.quantity, 0, kU32Max); }

}  // namespace

// The limits repeat the widths used by the body writer, and the two must change together. A kind
// needs a case here even when it has nothing to check, or the default refuses it.
std::string CheckTransactionValues(const CTransaction& t, const TransactionFacts& facts) {
    Checker c(t.kind);
    const COrderBody& o = t.order;
    switch (t.kind) {
        case TRN_NEWORDER:
            CheckQuantity(c, o);
            c.Range("hidden quantity", o.hidden, 0, kU32Max);
            Text(c, "broker reference", o.brokerRef, 21);
            // The cover texts show the amount as a 32-bit volume.
            if (facts.coverAmount) c.Range("cover amount", *facts.coverAmount, 0, kU32Max);
            break;
        case TRN_NEWRPSORDER:
        case TRN_NEWRPSREPO:
        case TRN_NEWEXTREPO:
        case TRN_NEWEXTCREPO:
        case TRN_CCP_REPOM:
            CheckQuantity(c, o);
            Text(c, "broker reference", o.brokerRef, 21);
            Text(c, "counterparty firm code", o.cpFirmId, 12);
            Text(c, "settlement code", o.settleCode, 12);
            // The body of TRN_NEWEXTCREPO has no match reference, so a text left in that field
            // does not stop the transaction.
            if (t.kind != TRN_NEWEXTCREPO) Text(c, "match reference", o.matchRef, 10);
            break;
        case TRN_NEWOTCORDER:
            CheckQuantity(c, o);
            Text(c, "broker reference", o.brokerRef, 21);
            // The same member as the firm code above, but this kind writes it into a field of 7
            // characters instead of 12.
            Text(c, "counterparty code", o.cpFirmId, 7);
            break;
        case TRN_CCP_REPO_ORDER:
            CheckQuantity(c, o);
            Text(c, "broker reference", o.brokerRef, 21);
            break;
        case TRN_NEW_EXPIRATION:
        case TRN_UPDATE_EXPIRATION:
        case TRN_SMALL_ETS: CheckQuantity(c, o); break;
        // The bounds are divided by 100 so that a hundred times the value still fits 64 bits:
        // 92233720368547758 passes, one more is refused.
        case TRN_AUCTION_MKT_ORDER:
            Text(c, "broker reference", o.brokerRef, 21);
            // The text shows the value in hundredths.
            c.Range("value", o.value, std::numeric_limits<int64_t>::min() / 100,
                    std::numeric_limits<int64_t>::max() / 100);
            break;
        case TRN_MOVE_ORDER:
            // A move with flag 0 sends no quantity, so whatever stands there is not a reason to
            // refuse.
            if (o.moveFlag != 0) CheckQuantity(c, o);
            c.Unsigned64("order number", o.orderNo);
            break;
        case TRN_NEWREPORT4:
        case TRN_COMPLEX_REPORT:
        case TRN_CANCEL_TRADES:
        case TRN_SIMPLECLEARING: {
            // Matches the writer, which sends the first slot alone for TRN_SIMPLECLEARING and the
            // whole array for the others.
            const std::size_t n = t.kind == TRN_SIMPLECLEARING ? 1 : o.tradeNo.size();
            for (std::size_t i = 0; i < n; ++i) c.Unsigned64("trade number", o.tradeNo[i]);
            break;
        }
        case TRN_STOP:
            // A half that is not present is not written, so its reference may hold anything.
            if (t.stop.slPresent) c.Text("stop-loss broker reference", t.stop.slBrokerRef, 20);
            if (t.stop.tpPresent) c.Text("take-profit broker reference", t.stop.tpBrokerRef, 20);
            break;
        case TRN_MULTILEG: c.Unsigned64("multileg number", t.legs.multilegNumber); break;
        // Listed without a check so that the default does not refuse them as kinds without a body.
        case TRN_CANCELORDER:
        case TRN_ZAP:
        case TRN_CANCELRPSORDER:
        case TRN_CANCELREPORT4:
        case TRN_CANCELOTCORDER:
        case TRN_CANCELSTOP:
        case TRN_CANCEL_MULTILEG: break;
        default: c.Refuse("kind " + std::to_string(t.kind) + " has no body"); break;
    }
    return c.Result();
}

}  // namespace qxa
