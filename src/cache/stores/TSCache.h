#pragma once
// The trade client's local cache of what the server told it in the current
// session: the stores of CacheStores, one per record kind. One per trade
// client, emptied by Clear before every connection.
//
// One re-entrant reader/writer lock guards every store, and the stores are
// reached only with it held: Read runs a function on them under the shared
// side, Write under the exclusive side, each for the function's run only.
// Nothing leaves the cache by address: the function copies what it needs, and
// what it returns is a value (a reference or a pointer does not compile).
// Either side may be taken again by the thread that holds it (a Read inside a
// Write); a thread that holds it shared and asks for it exclusively is refused
// (CRWLock), and Write throws std::logic_error rather than write beside other
// readers. Lock order: the trade client's lock, then this one, then the leaf
// locks (the currency dictionary, the owner's network statistics, the log); no
// request to the server and no trade client's lock inside Read or Write.
#include <type_traits>
#include <utility>

#include "cache/stores/CacheStores.h"
#include "common/RWLock.h"

namespace qxa {

class CConnectionData;

class CTSCache {
public:
    explicit CTSCache(CConnectionData* owner);
    ~CTSCache();
    CTSCache(const CTSCache&) = delete;
    CTSCache& operator=(const CTSCache&) = delete;

    // Empties the cache before a connection (CacheStores::Clear says what stays;
    // the owner and the lock stay too). When a market list had been loaded, the
    // owner's network statistics start a new session. With `resetCurrencies` the
    // process-wide currency dictionary starts afresh, and the rate tables, keyed
    // by its indexes, are emptied with it.
    void Clear(bool resetCurrencies);
    // Empties the cache when a session ends, so that its data are not kept until
    // the next connection. The network statistics stay for the ended session,
    // until the next Clear starts a new one, and so do the server's system
    // version, build and zone, for the server status.
    void EndSession();
    CConnectionData* GetOwner() const { return m_owner; }

    // f(const CacheStores&) under the shared side of the lock; its result.
    template <class F>
    decltype(auto) Read(F&& f) const {
        static_assert(kByValue<std::invoke_result_t<F, const CacheStores&>>, "the cache hands out copies only");
        CReadGuard guard(m_lock);
        return std::forward<F>(f)(std::as_const(m_stores));
    }
    // f(CacheStores&) under the exclusive side of the lock; its result.
    template <class F>
    decltype(auto) Write(F&& f) {
        static_assert(kByValue<std::invoke_result_t<F, CacheStores&>>, "the cache hands out copies only");
        CWriteGuard guard(m_lock);
        return std::forward<F>(f)(m_stores);
    }

    // The lock, to look at only (its state, this thread's hold count): it cannot
    // be taken through this view.
    const CRWLock& GetLock() const QXA_RETURN_CAPABILITY(m_lock) { return m_lock; }

private:
    // What Read and Write hand back: a value, never an address into a store.
    template <class R>
    static constexpr bool kByValue = !std::is_reference_v<R> && !std::is_pointer_v<R>;

    CConnectionData* const m_owner;  // not owned
    // Re-entrant on its own thread. Taken after the trade client's lock; held
    // while the leaf locks are taken, never the other way round.
    mutable CRWLock m_lock;
    CacheStores m_stores QXA_GUARDED_BY(m_lock);
    bool m_sessionEnded QXA_GUARDED_BY(m_lock) = false;  // emptied by EndSession after a session ran
};

}  // namespace qxa
