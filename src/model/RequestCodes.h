#pragma once
// The request codes of the trade-server protocol and the negative results of the
// trade client's input and output. The test server speaks the same codes, so both
// ends take them from here.
#include <cstdint>

namespace qxa {

enum TSRequestCode : uint32_t {
    RQ_LOGIN = 1,
    RQ_LOGOUT = 2,
    RQ_CHANGE_PWD = 3,
    RQ_SEND_MESSAGE = 4,
    RQ_MAIN = 5,
    RQ_STARTUP = 9,
    RQ_SUBSCRIBE = 10,
    RQ_HISTORY = 11,
    RQ_TICKS = 13,
    RQ_TRANSACT = 14,
    RQ_SEC_SPEC = 15,
    RQ_DEPO_POS = 16,
    RQ_MONEY_POS = 17,
    RQ_REPORT_INFO = 21,
    RQ_GET_REPORT = 22,
    RQ_CLIENT_HOLDINGS = 42,
    RQ_CLIENT_LIMITS = 43,
    RQ_PWD = 46,
    RQ_FORTS_FIRM_MONEY = 47,
    RQ_INDEX_RTS = 48,
    RQ_UPLOAD = 49,
    RQ_TIME = 50,
    RQ_GET_SETTLECODE = 51,
    RQ_GET_SEC_SETTLECODE = 52,
    RQ_PACKET = 54,
    RQ_RELOGIN = 63,
    RQ_RECOVER = 64,
    RQ_CANCEL_UPLOAD = 69,
    RQ_RPSREPO_SUBSCR = 72,
    RQ_GETNEWS = 73,
    RQ_SEND_FILE = 78,
    RQ_POSITIONS = 81,
    RQ_GET_RPSREPO = 82,
    RQ_MARGIN_POS = 84,
    RQ_MARGIN_POS_LIST = 85,
    RQ_FOND_PORTFOLIO = 86,
    RQ_MARGIN_POS_EX = 105,
    RQ_HANDSHAKE = 106,
    RQ_SEC_VERIFY = 109,
    RQ_SEC_INIT = 110,
    RQ_INQUIRE_SECURITY = 111,
    RQ_MAKE_COND_OWN = 112,
    RQ_SUBSCRIBE_TICKS = 120,
    RQ_LOGIN_EXT = 127,
    RQ_ATTACH_CLIENT = 129,
    RQ_VALIDATE_TRADER = 131,
    RQ_CLIENT_LIST = 132,
    RQ_CHANGE_TRADER_PWD = 133,
    RQ_GET_CONFIG = 134,
    RQ_GET_FILE = 135,
    RQ_HISTORY_EXT = 148,
    RQ_FAMILIY_OPTIONS = 150,
    RQ_INQUIRE_UT = 152,
};

// Time-outs the callers pass with a request, in milliseconds; kSessionTimeout
// stands for the session time-out of the session record.
inline constexpr uint32_t kSessionTimeout = 0xFFFFFFFFu;
inline constexpr uint32_t kLoginTimeoutMs = 20000;     // RQ_LOGIN, RQ_PWD, RQ_HANDSHAKE
inline constexpr uint32_t kLogoutTimeoutMs = 4000;     // RQ_LOGOUT
inline constexpr uint32_t kLoginExtTimeoutMs = 10000;  // RQ_LOGIN_EXT

// Reply packet flags: the low two bits tell a reply from the server's BYE, bit 7
// marks a body sent without encryption, bits 2 to 4 carry RQ_MAIN's load hint.
inline constexpr uint8_t kRequestFlags = 1;
inline constexpr uint8_t kReplyKindMask = 3;
inline constexpr uint8_t kReplyKindAnswer = 2;
inline constexpr uint8_t kReplyKindBye = 3;
inline constexpr uint8_t kPlainBodyFlag = 0x80;

enum TSErrorCode : int32_t {
    TS_ERR_SOCKET = -9,
    TS_ERR_GENERAL = -10,       // also the session gate's refusal
    TS_ERR_CHECKSUM = -11,      // checksum or cipher failure of a received packet
    TS_ERR_SHUTDOWN = -12,      // the client's close was requested
    TS_ERR_BYE = -13,           // the server closed the session
    TS_ERR_OTHER_SERVER = -14,  // the reconnection reached another server
    TS_ERR_WAIT_TIMEOUT = -15,
    TS_ERR_RECV_TIMEOUT = -16,
    TS_ERR_SEND_TIMEOUT = -17,
    TS_ERR_RECONNECT_TIMEOUT = -18,  // reconnection attempted with no budget left
};

}  // namespace qxa
