#pragma once
// The process-wide trace-dump mode word: 1 turns on the record dumps that
// readers and cache operations guard with IsTraceDumpOn. Nothing sets it in
// the library, so the dumps stay off.
#include <cstdint>

namespace qxa {

uint32_t GetTraceDumpMode();
bool IsTraceDumpOn();

}  // namespace qxa
