#pragma once
// What the test server answers at login, and what it records of the requests
// it processed.
#include <cstdint>
#include <string>
#include <vector>

namespace qxa {

namespace testserver {

struct SessionOptions {
    // RQ_LOGIN reply flags: 1 a version block follows, 2 incompatible version,
    // 4 no certificate for the exchange key, 8 crypto provider type unsupported.
    // After 4 or 8 the next RQ_PWD is the client's filler and gets an empty reply.
    uint8_t loginFlags = 0;
    std::string versionText;  // the version block (flag 1): at most 32 characters
    int32_t versionNumber1 = 0;
    int32_t versionNumber2 = 0;
    uint8_t challengeLength = 16;
    // Sent to a client that announced a crypto kind other than 4 (and 5).
    std::vector<uint8_t> sessionKeyBlob;

    // RQ_PWD reply.
    uint8_t serverId = 1;         // field 24, and the id of every relogin reply
    bool shortPwdReply = false;   // end the reply after the fields every client requires (up to 13)
    int32_t sessionTimeout = 30;  // field 7; the client reads a value below 300 as seconds
    uint8_t secondStep = 0;       // field 25 (2: a second login step follows)
    uint8_t passwordRules = 0;    // field 9: 1 asks the client to apply the password rules
    uint32_t pipeStatus = 0;      // field 12: the session's rights (0x30: holdings and limits may be asked for)
    uint8_t subBroker = 0;        // field 16
    uint8_t sessionByte2 = 0;     // field 21
    std::string flagLetters;      // field 31: the server's class letters (at most 14)
    uint8_t refuseWith = 0;       // not 0: refuse every login with this result byte
    std::string refusalText;      // with refuseWith 14: the server's message (at most 259 characters)
    bool alterSignature = false;  // a provider's challenge signature arrives with one bit changed

    // RQ_CHANGE_PWD: 0 checks the old password and takes the new one; any other
    // status is the answer to every change (2 with the text).
    uint8_t changePwdStatus = 0;
    std::string changePwdText;

    uint8_t sessionDataLength = 16;  // the session data RQ_RELOGIN hands out
};

// One request the server processed (its handler ran). Sequence is the count of
// the session's counted requests (all but RQ_RELOGIN and RQ_RECOVER, as the
// client counts them) including this one; for those two it is the count so far.
struct ProcessedRequest {
    uint32_t connection = 0;
    uint32_t session = 0;  // 0 before a session exists
    uint8_t code = 0;
    uint32_t sequence = 0;
};

}  // namespace testserver

}  // namespace qxa
