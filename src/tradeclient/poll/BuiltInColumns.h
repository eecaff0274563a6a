#pragma once
// The library's own columns of the security parameter table: they stand
// before the server's columns, in this order.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qxa {

struct CBuiltInColumn {
    uint8_t id;
    uint8_t format;
    std::string_view english;
    std::string_view russian;    // Windows-1251; empty where there is no text
    std::string_view shortName;  // empty where there is no text
};

inline constexpr std::size_t kBuiltInColumnCount = 13;

// The table, in list order.
const CBuiltInColumn* BuiltInColumns();

}  // namespace qxa
