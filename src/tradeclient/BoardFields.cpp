#include "tradeclient/BoardFields.h"

#include <array>

#include "transport/SocketStream.h"

namespace qxa {

namespace {

// A text field of at most N - 1 characters into a record's array of N.
template <std::size_t N>
bool ReadText(CSocketStream& s, std::array<char, N>& target) {
    static_assert(N >= 2);
    return s.ReadString(static_cast<uint32_t>(N - 1), target.data());
}

}  // namespace

bool ReadBoardFields(CSocketStream& s, CBoard& board) {
    return s.ReadByte(board.market) && ReadText(s, board.code) && ReadText(s, board.name) &&
           s.ReadWord(board.kindBits) && s.ReadByte(board.kind) && ReadText(s, board.secondCode) &&
           s.ReadByte(board.flag) && s.ReadByte(board.boardType);
}

}  // namespace qxa
