#pragma once
// The trader's own requests of the automation interface: validating a trader
// with a password, changing a trader's password, the trader's clients, and
// the security initialisation and verification requests. The password fields
// are secrets: the requests wipe what they derive from them, and the caller
// wipes its record (Wipe).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "model/ClientRecord.h"
#include "model/SecretWipe.h"

namespace qxa {

// A password as the caller gives it: 20 raw bytes, or a text the request
// turns into the first 20 bytes of its password key.
struct CTraderPassword {
    bool isText = false;
    std::array<uint8_t, 20> bytes{};
    std::string text;
    std::array<uint8_t, 8> extra{};

    void Wipe() {
        WipeBytes(bytes.data(), bytes.size());
        WipeText(text);
    }
};

struct CValidateTrader {
    std::array<char, 13> trader{};  // at most 12 characters
    CTraderPassword password;
    // The reply.
    uint8_t result = 0;
    std::string text;
    uint32_t seconds = 0;  // the days the server sends, as seconds
    std::array<uint8_t, 3> bytes{};
};

struct CChangeTraderPwd {
    std::array<char, 13> trader{};
    CTraderPassword oldPassword;
    CTraderPassword newPassword;
    std::string answer;  // the server's text with result 2
};

struct CClientListRequest {
    std::array<char, 13> badge{};  // the trader's code
    // The reply.
    std::vector<CClientInfo> clients;
    std::string error;  // why the list was refused
};

}  // namespace qxa
