#pragma once
// A text field of an event into a record's fixed array, which keeps room for
// the terminating zero.
#include <array>
#include <cstddef>
#include <cstdint>

#include "transport/SocketStream.h"

namespace qxa {

// At most N - 1 characters into the array of N; false when the field cannot be read.
template <std::size_t N>
bool ReadText(CSocketStream& s, std::array<char, N>& target) {
    static_assert(N >= 2);
    return s.ReadString(static_cast<uint32_t>(N - 1), target.data());
}

}  // namespace qxa
