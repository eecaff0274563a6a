/*
 * Applies the server's position figures through UpdatePosition, so a position they leave empty is
 * erased, not stored.
 */
#include "cache/margin/MarginRecord.h"

namespace qxa {

bool CMarginRecord::SetPosition(uint16_t secId, uint8_t mask, int64_t opening, int64_t commission, int64_t register7) {
    return UpdatePosition(secId, [&](CMarginPosition& position) {
        position.SetFigures(mask, opening, commission, register7);
        return true;
    });
}

}  // namespace qxa
