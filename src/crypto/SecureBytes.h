#pragma once
// A byte buffer for key material: its storage is overwritten before it is
// given back, whatever path the owner leaves by.
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include <openssl/crypto.h>

namespace qxa {

namespace csp {

template <class T>
struct CleansingAllocator {
    using value_type = T;
    CleansingAllocator() = default;
    template <class U>
    CleansingAllocator(const CleansingAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(::operator new(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept {
        OPENSSL_cleanse(p, n * sizeof(T));
        ::operator delete(p);
    }
    template <class U>
    bool operator==(const CleansingAllocator<U>&) const noexcept {
        return true;
    }
    template <class U>
    bool operator!=(const CleansingAllocator<U>&) const noexcept {
        return false;
    }
};

using Bytes = std::vector<uint8_t>;
using SecureBytes = std::vector<uint8_t, CleansingAllocator<uint8_t>>;

}  // namespace csp

}  // namespace qxa
