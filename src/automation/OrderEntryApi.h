#pragma once
// Order entry for an automation host by named parameters: a new order and a
// new stop order, each checked against the cache, built here and sent as one
// transaction. The answer is 0 when the server accepted it (the new
// transaction id is stored and the error text is empty); -2007 when the
// session is not established or the reference data are not loaded; -2005 for
// a refused parameter; -2006 when the transaction text could not be signed;
// -2000 when no result came or the exchange failed; else the server's refusal
// status. On every failure the error text says why, in the session's language.
#include <cstdint>
#include <string>

#include "automation/NewOrderChecks.h"

namespace qxa {

class CTSClient;

namespace automation {

struct NewOrderApiParams {
    uint8_t kind = 1;  // the TRN_ kind sent
    std::string szSecBoard;
    std::string szSecCode;
    std::string szClient;
    double dPrice = 0;
    int64_t quantity = 0;
    char buySell = 'B';             // 'B' or 'S'
    std::string brokerRef;          // cut to what the security's type allows
    uint8_t options = 0;            // kOption... bits
    std::string szCancelAfterTime;  // "dd.mm.yyyy"; markets 4 and 5 only
    uint8_t condition = 0;          // COND_ kind, 0 none
    double ConditionValue = 0;      // a price, or a percentage with one decimal
    std::string szConditionTime;    // the time condition: "dd/mm/yyyy hh:mm:ss"
    std::string szValidAfterTime;   // "dd/mm/yyyy hh:mm:ss"
    std::string szValidBeforeTime;  // the same; a zero date is no limit
    uint8_t withinPosition = 0;     // sent as 1 only when it is 1
    std::string szVenue;            // "Auto" or a venue of the client's routing scheme
    uint32_t ocoId = 0;             // copied into the transaction
};

int32_t NewOrderApi(CTSClient& session, const NewOrderApiParams& params, std::string& errorText,
                    uint32_t* newTransactionId);

struct StopLossApiPart {
    bool present = false;
    bool bSL_Market = false;
    double dSL_ActivationPrice = 0;
    double dSL_Price = 0;  // of the order it places; 0 for a market stop-loss
    bool useCredit = false;
    std::string brokerRef;  // at most 20 characters
    int32_t quantity = 0;
    bool quantityInLots = true;  // else a percentage with two decimals
    int32_t guardTime = 0;
};

struct TakeProfitApiPart {
    bool present = false;
    bool bTP_Market = false;
    double dTP_ActivationPrice = 0;
    double dTP_CorrectionPrice = 0;  // in price units or a percentage, as the flag says
    double dTP_SpreadPrice = 0;      // the same; 0 for a market take-profit
    bool useCredit = false;
    bool correctionInPriceUnits = false;
    bool spreadInPriceUnits = false;
    std::string brokerRef;  // at most 20 characters
    int32_t quantity = 0;
    bool quantityInLots = true;
    int32_t guardTime = 0;
};

struct NewStopOrderApiParams {
    std::string szSecBoard;
    std::string szSecCode;
    std::string szClient;
    bool buy = true;
    StopLossApiPart stopLoss;
    TakeProfitApiPart takeProfit;
    std::string szVenue;            // "Auto" or a venue of the client's routing scheme
    std::string szExpirationDate;   // "dd.mm.yyyy"; markets 4 and 5 only
    std::string szValidBeforeTime;  // "dd/mm/yyyy hh:mm:ss"; a zero date is no limit
};

int32_t NewStopOrderApi(CTSClient& session, const NewStopOrderApiParams& params, std::string& errorText,
                        uint32_t* newTransactionId);

}  // namespace automation

}  // namespace qxa
