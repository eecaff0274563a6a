/*
 * Turns prices into a board's integer units, tests them against the price step and the credit
 * rule, and sends a finished transaction. ToUnits comes first, since OffPriceStep takes its
 * integer result. SendEntry folds local failures and the server's answer into one EntryResult.
 */
#include "automation/OrderEntryShared.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "cache/events/ClientOrderRecords.h"
#include "common/ErrorTexts.h"
#include "common/ProcessSwitches.h"
#include "model/Pit.h"
#include "model/SecurityData.h"
#include "model/TradeCodes.h"

namespace qxa::automation {

namespace {

constexpr int64_t kPowersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};
constexpr std::size_t kRefusalTextMax = 512;

int32_t LanguageMode() { return static_cast<int32_t>(LanguageSwitch.load()); }

}  // namespace

Units ToUnits(double value, uint8_t decimals) {
    Units out;
    // A board with more decimals than the table holds takes no price from here.
    if (decimals > kMaxDecimals || !std::isfinite(value)) {
        out.outOfRange = true;
        return out;
    }
    // At least six places are kept so that surplus digits show up: 12.345 at 2 decimals gives raw
    // 12345000, which leaves 5000 over 10000 and is finer, while 12.34 divides evenly to 1234.
    const double scaled = value * double(kPowersOfTen[std::max<uint8_t>(decimals, 6)]);
    // The negated test also catches a product that overflowed to infinity; the cast below is
    // undefined for a value that int64_t cannot hold.
    if (!(std::fabs(scaled) < 9.2e18)) {
        out.outOfRange = true;
        return out;
    }
    out.raw = static_cast<int64_t>(scaled >= 0 ? scaled + 0.5 : scaled - 0.5);
    out.value = out.raw;
    if (decimals < 6) {
        const int64_t unit = kPowersOfTen[6 - decimals];
        if (out.raw % unit != 0) {
            // Here value still holds the unreduced raw, so callers test finer before they use it.
            out.finer = true;
            return out;
        }
        out.value = out.raw / unit;
    }
    return out;
}

bool OffPriceStep(const CSecurityData& security, uint16_t board, int64_t value) {
    const int32_t step = security.GetPriceStep(static_cast<uint32_t>(std::llabs(value)), true, board);
    // A step of 0 or 1 accepts every price, and testing it first keeps the remainder from dividing
    // by zero.
    return step > 1 && value % step != 0;
}

bool CreditAllowed(uint32_t rights, char side, uint8_t market) {
    // Any side other than 'S' counts as a buy.
    const uint32_t needed = side == 'S' ? kRightShortSales : kRightMarginBuys;
    return (rights & needed) != 0 && market != 4 && market != 5;
}

EntryResult SendEntry(CTSClient& session, const CTransaction& transaction, RefusalForm form) {
    const TransactAnswer answer = Transact(session, transaction);
    switch (answer.status) {
        case TransactAnswer::Status::Refused: return {kTsResultBadArgument, answer.text, 0};
        case TransactAnswer::Status::CryptoError:
            return {kTsResultCryptoError, ClientResultText(kTsResultCryptoError), 0};
        case TransactAnswer::Status::NotSent:
        case TransactAnswer::Status::Failed: return {kTsResultError, ClientResultText(kTsResultError), 0};
        case TransactAnswer::Status::Answered: break;
    }
    const CTransactionResult& r = answer.result;
    if (r.resumeCode != RSM_OK) {
        std::string text = RejectReasonText(r.resumeCode, r.message.c_str());
        if (form == RefusalForm::SessionLanguage) {
            text = ExtractLangPart(text, LanguageMode());
            // The cut counts bytes and comes after the language part is taken, so the other
            // language does not use up the limit.
            if (text.size() > kRefusalTextMax) text.resize(kRefusalTextMax);
        }
        return {int32_t(r.resumeCode), text, 0};
    }
    return {kTsResultOk, std::string(), r.TransactionId()};
}

}  // namespace qxa::automation
