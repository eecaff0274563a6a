#include "dispatcher/PositionPushContent.h"

#include <string>

#include "output/SecPositionElement.h"

namespace qxa {

namespace {

constexpr uint16_t kPositionsKind = 5;

}  // namespace

bool PositionPushContent::PushClientPositions(const CClient& client, bool withEquity) {
    const std::string text = WriteSecPositionXml(m_cache(), client, m_settings(), withEquity);
    if (text.empty()) return false;
    m_push(ClientMessage("<positions>" + text + "</positions>", kPositionsKind));
    return true;
}

}  // namespace qxa
