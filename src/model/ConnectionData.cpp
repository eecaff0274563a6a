#include "model/ConnectionData.h"

namespace qxa {

CConnectionData::CConnectionData() = default;

// The recovery event is closed with the record.
CConnectionData::~CConnectionData() = default;

}  // namespace qxa
