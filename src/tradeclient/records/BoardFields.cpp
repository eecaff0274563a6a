/*
 * Decodes a board in wire order and stops at the first field that fails, so false can leave the
 * board partly filled.
 */
#include "tradeclient/records/BoardFields.h"

#include "tradeclient/records/TextField.h"
#include "transport/SocketStream.h"

namespace qxa {

bool ReadBoardFields(CSocketStream& s, CBoard& board) {
    return s.ReadByte(board.market) && ReadText(s, board.code) && ReadText(s, board.name) &&
           s.ReadWord(board.kindBits) && s.ReadByte(board.kind) && ReadText(s, board.secondCode) &&
           s.ReadByte(board.flag) && s.ReadByte(board.boardType);
}

}  // namespace qxa
