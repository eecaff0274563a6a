#pragma once
// The text a transaction request carries beside its body when the session
// signs: key=value pairs joined by ";", in Windows-1251, that say what the
// transaction does. It is signed as these bytes, without a terminator.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "model/Transaction.h"
#include "tradeclient/transactions/TransactionFacts.h"

namespace qxa {

// The moment a text is dated with. Taken from a clock the caller may replace,
// so that a text can be rebuilt exactly.
struct TextMoment {
    uint64_t dayStart = 0;  // start of the day of the last server time (seconds since 1970, UTC)
    int64_t localNow = 0;   // the current time on the local clock, as seconds counted like UTC

    // The seconds since local midnight that the request sends beside the text.
    uint32_t SecondsOfDay() const;
};

using TextClock = std::function<TextMoment()>;
// The last server time's day and the adjusted system time in the local zone.
TextMoment SystemTextMoment();

class TransactionText {
public:
    // The header: date, trader, clock, the next value of the session's text
    // counter (stepped here) and the kind's name.
    TransactionText(const CTransaction& transaction, const TransactionFacts& facts, std::string_view trader,
                    const TextMoment& moment, uint32_t& counter);

    // The keys of the kind, once its body was written (so its values passed
    // CheckTransactionValues).
    void AppendKindPart(const CTransaction& transaction, const TransactionFacts& facts);

    const std::string& Bytes() const { return m_text; }
    uint32_t Id() const { return m_id; }

private:
    std::string m_text;
    uint32_t m_id = 0;
    std::string m_trader;
};

// The two extra texts of a short sale that the server's cover flag asks for:
// an over-the-counter order for the cover amount, bought (`buy`) or sold.
// Nothing builds them unless the user's setting turns them on: they are
// signed with the user's key for an order the user did not write. Steps the
// counter; none when the amount does not fit the text's 32-bit volume.
std::optional<std::string> ShortSaleCoverText(bool buy, int64_t coverAmount, const TransactionFacts& facts,
                                              std::string_view trader, const TextMoment& moment, uint32_t& counter);

}  // namespace qxa
