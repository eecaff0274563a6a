#pragma once
// What the position messages of a connection depend on besides the cache.
namespace qxa {

struct PositionSettings {
    // Position reports are on (from the connect, or from the first snapshot's end):
    // nothing is written while they are off.
    bool enabled = false;
    // The connect parameter micex_registers: one line per settlement register,
    // with its name, instead of one line of the first three registers' sum.
    bool micexRegisters = false;
};

}  // namespace qxa
