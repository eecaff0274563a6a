#include "output/NegDealElement.h"

#include <string_view>

#include "common/FixedText.h"
#include "model/FixedChars.h"
#include "output/DealTexts.h"
#include "output/EnumerationTexts.h"
#include "output/MarketText.h"

namespace qxa {

namespace {

constexpr uint8_t kNegotiatedDeal = 4;

// A discount keeps every one of the price's decimals: 1500 with 2 is 15.00.
void AppendDiscount(std::string& out, std::string_view name, int32_t value, uint8_t decimals) {
    AppendElement(out, name, FixedToStringUntrimmed(value, decimals));
}

void AppendRepo(std::string& out, const DealShown& shown) {
    const CTradeOrder& order = shown.order;
    const COrderBody& body = order.body;
    AppendFixedElement(out, "price2", body.price2, shown.decimals);
    AppendFixedElement(out, "repovalue", order.repoValue, 2);
    AppendFixedElement(out, "repo2value", order.repo2Value, 2);
    AppendNumberElement(out, "repoterm", static_cast<int32_t>(body.repoTerm));
    AppendFixedElement(out, "reporate", body.repoRate, shown.decimals);
    AppendDiscount(out, "startdiscount", body.startDiscount, shown.decimals);
    AppendDiscount(out, "lowerdiscount", body.lowerDiscount, shown.decimals);
    AppendDiscount(out, "upperdiscount", body.upperDiscount, shown.decimals);
    if (body.blockSecurities != 0) AppendLetterElement(out, "blocksecurities", body.blockSecurities);
}

// A single blank is the server's way of saying there is no author.
std::string_view AuthorOf(const CTradeOrder& order) {
    const std::string_view author = FixedCharsView(order.author);
    return author == " " ? std::string_view() : author;
}

}  // namespace

const char* DealTypeText(uint8_t kind) {
    switch (kind) {
        case 4: return "RPS";
        case 5: return "REPO";
        case 14: return "EXTREPO";
        case 15: return "EXTCREPO";
        default: return "";
    }
}

void AppendNegDealXml(std::string& out, const DealShown& shown) {
    const CTradeOrder& order = shown.order;
    const COrderBody& body = order.body;

    // The id as the cancel command takes it back: unsigned, all 32 bits.
    out += "<negdeal transactionid=\"";
    AppendNumber(out, order.transactionId);
    out += "\">";
    AppendNumberElement(out, "secid", body.secId);
    AppendTextElement(out, "union", shown.unionCode);
    AppendNumberElement(out, "inout", order.inOut);
    AppendNumberElement(out, "orderno", order.orderNo);
    AppendLetterElement(out, "buysell", body.buySell);
    AppendTextElement(out, "board", shown.boardCode);
    AppendTextElement(out, "seccode", shown.secCode);
    AppendTextElement(out, "client", shown.clientCode);
    AppendFixedElement(out, "price", body.price, shown.decimals);
    AppendNumberElement(out, "items", shown.items);
    AppendFixedElement(out, "volume", shown.volume, 2);
    AppendFixedElement(out, "accruedint", shown.accruedInt, 2);
    AppendFixedElement(out, "maxcomission", order.maxCommission, 2);
    AppendElement(out, "time", shown.time);
    AppendTextElement(out, "author", AuthorOf(order));
    AppendTextElement(out, "brokerref", FixedCharsView(body.brokerRef));
    AppendTextElement(out, "settlecode", FixedCharsView(body.settleCode));
    AppendTextElement(out, "cpfirmid", FixedCharsView(body.cpFirmId));
    AppendTextElement(out, "matchref", FixedCharsView(body.matchRef));
    if (order.kind != kNegotiatedDeal) AppendRepo(out, shown);
    AppendElement(out, "activationtime", shown.activationTime);
    AppendElement(out, "withdrawtime", shown.withdrawTime);
    AppendElement(out, "ordertype", DealTypeText(order.kind));
    AppendElement(out, "status", OrderStatusText(order.status));
    AppendTextElement(out, "result", order.result);
    out += "</negdeal>";
}

}  // namespace qxa
