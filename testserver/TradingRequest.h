#pragma once
// RQ_TRANSACT as the test server reads it: the kind byte, the body of a new
// order, a cancel, a move, a stop order, a stop's cancel or a bilateral kind
// (NegotiatedRequest.h), and the signed
// trailer after it (read past, not checked); and the reply's two forms, the
// acceptance and the refusal.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "testserver/NegotiatedRequest.h"
#include "testserver/OrderEvents.h"

namespace qxa {

class CSocketStream;

namespace testserver {

inline constexpr uint8_t kTransactNewOrder = 1;
inline constexpr uint8_t kTransactCancelOrder = 2;
inline constexpr uint8_t kTransactMoveOrder = 19;
inline constexpr uint8_t kTransactStop = 20;
inline constexpr uint8_t kTransactCancelStop = 23;

// A new order's body. This server never asks for the short-sale cover, so no
// cover amount comes before the condition kind.
struct NewOrderRequest {
    uint32_t packetId = 0;
    uint16_t security = 0;
    uint16_t board = 0;
    uint32_t client = 0;
    char side = 0;
    uint8_t flags = 0;
    int32_t price = 0;
    int32_t quantity = 0;
    std::string brokerRef;  // at most 21
    OrderCondition condition;
    int32_t expiration = 0;
    int32_t hidden = 0;
    uint8_t venue = 0;
    char auxChar = 0;
    int32_t auxNumber = 0;
    int64_t value = 0;
};

struct CancelOrderRequest {
    uint8_t conditional = 0;
    uint32_t target = 0;  // the transaction id of the order
    bool killFlagSent = false;
    uint8_t kill = 0;
};

struct MoveOrderRequest {
    uint8_t moveFlag = 0;  // 0 keeps the balance; 1 to 3 bring a new quantity
    int64_t orderNo = 0;   // the exchange number of the order
    int32_t price = 0;
    int32_t quantity = 0;  // sent with move flags 1 to 3
};

// The parts of a stop order.
struct StopLossPart {
    int32_t activation = 0;
    int32_t price = 0;  // of the order it places
    int32_t quantity = 0;
    int32_t guardTime = 0;
    std::string brokerRef;  // at most 20
};
struct TakeProfitPart {
    int32_t activation = 0;
    int32_t correction = 0;
    int32_t guardSpread = 0;
    int32_t quantity = 0;
    int32_t guardTime = 0;
    std::string brokerRef;  // at most 20
};

// A stop order's body: the mask word says which parts follow and how their
// figures read (the option bits of StopEvents.h).
struct StopOrderRequest {
    uint32_t packetId = 0;
    uint32_t stopKey = 0;
    uint16_t security = 0;
    uint16_t board = 0;
    uint32_t client = 0;
    char side = 0;
    uint16_t mask = 0;
    int32_t validBefore = 0;
    int64_t linkedOrderNo = 0;
    int32_t expiration = 0;
    uint8_t venue = 0;
    std::optional<StopLossPart> stopLoss;      // mask 0x001
    std::optional<TakeProfitPart> takeProfit;  // mask 0x010
};

// One request as read. `kind` is always set when the body had a byte; the
// fields of its kind only when `decoded`.
struct TransactionRequest {
    uint8_t kind = 0;
    bool decoded = false;  // false: an empty body, a kind not read here or a malformed one
    bool known = false;    // the kind is one this server reads
    NewOrderRequest newOrder;
    CancelOrderRequest cancel;
    MoveOrderRequest move;
    StopOrderRequest stop;
    uint32_t cancelStop = 0;       // the transaction id of the stop order to cancel
    NegotiatedRequest negotiated;  // kinds 4, 5, 14 and 21
    ReportTrades reportTrades{};   // kind 7
    uint32_t target = 0;           // kinds 6, 8, 22 and 31: the transaction id acted on
    bool signedTrailer = false;
    bool signerChecked = false;  // a provider session: each signature is the session user's
    uint32_t textCounter = 0;    // the trailer's counter of the transaction's text
    uint32_t coverTexts = 0;     // further signed texts after the first
    // The signatures of the text and of each further one, as sent.
    std::vector<std::vector<uint8_t>> signatures;
};

// Reads the request from the stream's cursor to its end. `marketOne` tells of
// a security id whether it is of market 1, for the bodies whose fields depend on it.
TransactionRequest ReadTransaction(CSocketStream& in, const std::function<bool(uint16_t)>& marketOne = {});

// The acceptance: result 0, then by kind the new order's or stop order's id,
// accept time and packet id (new order, stop order), the new order's id and
// accept time (move, the bilateral orders, a report) or nothing (the cancels).
bool WriteAcceptance(CSocketStream& out, uint8_t kind, uint32_t transactionId, int32_t acceptTime, uint32_t packetId);
// The refusal: its code, then (when the session works with sub-brokers and the
// kind names one) the sub-broker byte, then the figures of its code.
bool WriteRefusal(CSocketStream& out, uint8_t kind, const Refusal& refusal, bool subBrokers);

}  // namespace testserver

}  // namespace qxa
