#pragma once
// The session's three gates in one word, so that any thread sees them in a state
// the session had: the reference-data and snapshot gates open only while the
// session gate is, and all three close at once.
#include <atomic>
#include <cstdint>

namespace qxa {

class SessionGates {
public:
    static constexpr uint32_t kSession = 1;
    static constexpr uint32_t kReferenceData = 2;
    static constexpr uint32_t kSnapshot = 4;

    uint32_t Word() const { return m_word.load(); }
    bool Has(uint32_t gate) const { return (Word() & gate) != 0; }
    // The login's outcome: the session gate alone, or none.
    void SetSession(bool open) { m_word.store(open ? kSession : 0); }
    void Clear() { m_word.store(0); }
    // Opens the gate while the session gate is open; whether it did.
    bool Open(uint32_t gate) {
        uint32_t word = m_word.load();
        do {
            if ((word & kSession) == 0) return false;
        } while (!m_word.compare_exchange_weak(word, word | gate));
        return true;
    }

private:
    std::atomic<uint32_t> m_word{0};
};

}  // namespace qxa
