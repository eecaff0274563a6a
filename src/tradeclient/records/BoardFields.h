#pragma once
// The fields of a board record after its id, as the start-up list and the
// R_BOARD event both carry them.
#include "model/ReferenceRecords.h"

namespace qxa {

class CSocketStream;

// What a board record cut short or damaged fails with.
inline constexpr const char* kBoardsLabel = "ReadBoards: incorrect buffer";

// False when a field cannot be read.
bool ReadBoardFields(CSocketStream& s, CBoard& board);

}  // namespace qxa
