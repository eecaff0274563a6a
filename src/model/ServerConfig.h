#pragma once
// A configuration the server keeps by name (RQ_GET_CONFIG): its text, or the
// server's status and message when it has none to give.
#include <cstdint>
#include <string>

namespace qxa {

struct CServerConfig {
    std::string text;     // status 0
    uint32_t status = 0;  // 0 the text follows, 1 the message follows
    std::string message;  // status 1
};

}  // namespace qxa
