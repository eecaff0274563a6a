#pragma once
// Order entry for an automation host that hands its values over as host
// values (a number, a date or a text): a new order, and the cancel or move of
// an order. The result code goes to `result` (the codes of OrderEntryApi.h)
// and the message, in Russian with the offending value, to `message`: empty
// on acceptance, the server's refusal text as it stands on a refusal.
#include <cstdint>
#include <string>

namespace qxa {

class CTSClient;

namespace automation {

// A value of an automation host. A date counts days from 30 December 1899,
// the time of day as its fraction, as automation hosts keep dates.
struct HostValue {
    enum class Kind : uint8_t { Empty, Number, Date, Text };
    Kind kind = Kind::Empty;
    double number = 0;  // Number and Date
    std::string text;   // Text

    static HostValue Of(double v) { return {Kind::Number, v, {}}; }
    static HostValue DateOf(double days) { return {Kind::Date, days, {}}; }
    static HostValue TextOf(std::string t) { return {Kind::Text, 0, std::move(t)}; }
};

struct NewOrderVariantParams {
    uint8_t kind = 1;  // the TRN_ kind sent
    std::string bstrBoard;
    std::string bstrSeccode;
    std::string bstrClient;
    HostValue varPrice;
    int64_t quantity = 0;
    char buySell = 'B';
    std::string brokerRef;
    uint8_t options = 0;           // the kOption... bits of NewOrderChecks.h
    HostValue varCancelAfterTime;  // a date; markets 4 and 5 only
    uint8_t condition = 0;
    HostValue varConditionValue;  // a price, a percentage with one decimal, or a date and time
    HostValue varValidAfterTime;
    HostValue varValidBeforeTime;  // a time of day without a date is no limit
    uint8_t withinPosition = 0;
    uint32_t ocoId = 0;
};

void NewOrderVariant(CTSClient& session, const NewOrderVariantParams& params, int32_t& result, std::string& message,
                     uint32_t* newTransactionId);

// Cancels (TRN_CANCELORDER, TRN_CANCELRPSORDER) or moves (TRN_MOVE_ORDER) the
// cached order `TransactionID`. A tag of -1 is none; the price is in units.
void CancelMoveOrderVariant(CTSClient& session, uint8_t kind, uint32_t TransactionID, int32_t& result,
                            std::string& message, int32_t tag, double dPrice, int32_t quantity, uint8_t moveFlag,
                            uint32_t* newTransactionId);

}  // namespace automation

}  // namespace qxa
