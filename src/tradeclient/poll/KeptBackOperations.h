#pragma once
// Operations the readers keep back because they name a security the cache does
// not hold yet: each waits for its security and runs once the security has
// arrived (after a securities inquiry). What waits for a security that still
// did not arrive stays kept, up to a bound, until it arrives or the session
// ends. The trade client's lock guards it.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>

namespace qxa {

class CKeptBackOperations {
public:
    static constexpr size_t kCapacity = 100000;
    using Operation = std::function<void()>;

    // False, nothing kept, when the bound is reached.
    bool Keep(uint16_t secid, Operation operation);
    // Runs, in the order kept, the operations whose security `held` reports,
    // and drops them; the others stay. The number run. An operation that keeps
    // back again waits for the next replay.
    size_t Replay(const std::function<bool(uint16_t)>& held);
    // The session ended: nothing of it is replayed into the next.
    void Clear() { m_kept.clear(); }
    size_t Count() const { return m_kept.size(); }

private:
    struct Kept {
        uint16_t secid;
        Operation operation;
    };
    std::deque<Kept> m_kept;
};

}  // namespace qxa
