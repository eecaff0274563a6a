#pragma once
// An ordered set under a leaf lock of its own: nothing else is taken while it is
// held, and a reader swaps the set out (TakeAll) before it acts on what it held.
#include <cstddef>
#include <set>

#include "platform/Mutex.h"
#include "platform/ThreadSafety.h"

namespace qxa {

template <class T>
class LockedSet {
public:
    void Add(const T& value) {
        platform::MutexLock lock(m_mutex);
        m_values.insert(value);
    }
    bool Contains(const T& value) const {
        platform::MutexLock lock(m_mutex);
        return m_values.count(value) != 0;
    }
    std::size_t Size() const {
        platform::MutexLock lock(m_mutex);
        return m_values.size();
    }
    // A copy of what the set holds.
    std::set<T> Values() const {
        platform::MutexLock lock(m_mutex);
        return m_values;
    }
    // What was gathered so far; the set is left empty.
    std::set<T> TakeAll() {
        std::set<T> taken;
        platform::MutexLock lock(m_mutex);
        taken.swap(m_values);
        return taken;
    }
    void Clear() {
        platform::MutexLock lock(m_mutex);
        m_values.clear();
    }

private:
    mutable platform::Mutex m_mutex;  // leaf lock
    std::set<T> m_values QXA_GUARDED_BY(m_mutex);
};

}  // namespace qxa
