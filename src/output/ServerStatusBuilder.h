#pragma once
// The server status message of the message output, asked for by the dispatcher
// whenever the client is to learn the state of the connection.
#include <string>

namespace qxa {

class IServerStatusBuilder {
public:
    virtual ~IServerStatusBuilder() = default;
    // The whole message (Windows-1251), with recover="true" while a reconnection
    // runs; empty when there is nothing to report. Asked on the callback thread and
    // on client threads; may throw.
    virtual std::string BuildServerStatus() = 0;
};

}  // namespace qxa
