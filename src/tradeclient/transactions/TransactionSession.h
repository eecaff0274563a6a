#pragma once
// What the transactions keep for one trade client: whether short sales carry the
// cover texts, the clock the signed texts are dated with, and the largest cover
// amount sent in the session for each client and security. The trade client
// holds it under its lock.
#include <atomic>
#include <cstdint>
#include <map>
#include <utility>

#include "tradeclient/transactions/TransactionText.h"

namespace qxa {

class TransactionSession {
public:
    // Whether a short sale carries the two cover texts the server asks for: they
    // are signed with the user's key for a deal the user did not write, so only
    // when the user turns them on. Off by default.
    void SetShortSaleCover(bool on) { m_shortSaleCover = on; }
    bool ShortSaleCover() const { return m_shortSaleCover.load(); }
    // The clock the signed texts are dated with; none is the system's.
    void SetTextClock(TextClock clock) { m_textClock = std::move(clock); }
    TextMoment TextNow() const { return m_textClock ? m_textClock() : SystemTextMoment(); }
    // The largest cover amount sent in this session for each client and security.
    using CoverKey = std::pair<uint32_t, uint16_t>;
    std::map<CoverKey, int64_t>& CoverAmounts() { return m_coverAmounts; }

private:
    std::atomic<bool> m_shortSaleCover{false};
    TextClock m_textClock;
    std::map<CoverKey, int64_t> m_coverAmounts;
};

}  // namespace qxa
