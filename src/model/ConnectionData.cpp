#include "model/ConnectionData.h"

namespace qxa {

CConnectionData::CConnectionData() = default;

// The members go in the reverse order of their construction; the recovery event is
// closed with them.
CConnectionData::~CConnectionData() = default;

}  // namespace qxa
