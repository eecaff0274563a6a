/*
 * Turns one change of a stop order into its element in the orders message and tells the host's
 * accounts which positions and union it touches. WriteStopOrderChange copies all it needs in a
 * single cache visit through LookUp, lets ThrowMissing report a gap once that visit is over, marks
 * the positions, and then has AppendStopOrderXml build the element in a string of its own. The set
 * of written ids is shared by the calls of a batch, so a stop order changed twice gets one
 * element.
 */
#include "output/StopOrderElement.h"

#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "cache/events/MainData.h"
#include "cache/ops/ClientOps.h"
#include "cache/stores/TSCache.h"
#include "common/ProcessSwitches.h"
#include "model/FixedChars.h"
#include "model/OrderStateText.h"
#include "output/EnumerationTexts.h"
#include "output/MarketBoards.h"
#include "output/MarketText.h"
#include "output/MomentText.h"
#include "output/OutputHost.h"
#include "output/OutputTime.h"

namespace qxa {

namespace {

constexpr uint32_t kPercentDecimals = 2;

// One element's moments: with utc_time the server's zone is looked up for each.
class Moments {
public:
    Moments(bool utcTime, const CTSCache& cache) : m_utcTime(utcTime), m_cache(cache) {}

    // The unsigned result widens to the 64-bit moment without a sign, so a time from 2147483648 up
    // stays positive.
    uint32_t AtServer(int32_t t) const { return ToUtcTime(static_cast<uint32_t>(t), m_utcTime, m_cache); }

    // FormatTime's text; a stop order's moments have no milliseconds of their own.
    void Append(std::string& out, int64_t moment) {
        // The scratch string is a member so that its buffer serves all the moments of the element.
        FormatTime(moment, m_scratch, 0, MillisecondsInTimes.load());
        out += m_scratch;
    }
    void AppendElement(std::string& out, std::string_view name, int64_t moment) {
        out.append(1, '<').append(name).append(1, '>');
        Append(out, moment);
        out.append("</").append(name).append(1, '>');
    }

private:
    bool m_utcTime;
    const CTSCache& m_cache;
    std::string m_scratch;
};

// A figure that is either a price or, with its flag clear, a percentage with two decimals.
void AppendPriceOrPercent(std::string& out, std::string_view name, int32_t value, bool price, uint8_t decimals) {
    out.append(1, '<').append(name).append(1, '>');
    if (price) {
        AppendFixed(out, value, decimals);
    } else {
        // The board's decimals play no part in a percentage: 150 is written as 1.50 and the
        // percent sign.
        AppendFixed(out, value, kPercentDecimals);
        out += '%';
    }
    out.append("</").append(name).append(1, '>');
}

void AppendQuantity(std::string& out, int32_t quantity, uint8_t inLots) {
    // In lots the quantity is a plain whole number, so 25 stays 25. Otherwise it is a percentage
    // in hundredths, where 2550 reads 25.50%; the 0 passed as decimals is then ignored.
    if (inLots) {
        AppendNumberElement(out, "quantity", quantity);
    } else {
        AppendPriceOrPercent(out, "quantity", quantity, false, 0);
    }
}

void AppendPartHead(std::string& out, std::string_view name, uint8_t useCredit) {
    out.append(1, '<').append(name).append(" usecredit=\"").append(useCredit ? "yes" : "no").append("\">");
}

void AppendStopLoss(std::string& out, const CStopBody& b, uint8_t decimals, Moments& moments) {
    AppendPartHead(out, "stoploss", b.slUseCredit);
    AppendFixedElement(out, "activationprice", b.slActivationPrice, decimals);
    // The guard time is formatted as stored. It does not go through AtServer, so utc_time does not
    // move it here.
    if (b.slGuardTime != 0) moments.AppendElement(out, "guardtime", b.slGuardTime);
    if (!b.slBrokerRef.empty()) AppendTextElement(out, "brokerref", b.slBrokerRef);
    AppendQuantity(out, b.slQuantity, b.slQuantityInLots);
    // The market mark and the order price exclude each other, and one of them is always written.
    if (b.slByMarket)
        out += "<bymarket/>";
    else
        AppendFixedElement(out, "orderprice", b.slOrderPrice, decimals);
    out += "</stoploss>";
}

void AppendTakeProfit(std::string& out, const CTradeStop& stop, uint8_t decimals, Moments& moments) {
    const CStopBody& b = stop.body;
    AppendPartHead(out, "takeprofit", b.tpUseCredit);
    AppendFixedElement(out, "activationprice", b.tpActivationPrice, decimals);
    if (b.tpGuardTime != 0) moments.AppendElement(out, "guardtime", b.tpGuardTime);
    if (!b.tpBrokerRef.empty()) AppendTextElement(out, "brokerref", b.tpBrokerRef);
    AppendQuantity(out, b.tpQuantity, b.tpQuantityInLots);
    // The extremum and the level belong to the stop order and not to its body, which is why this
    // function takes the whole record. Zero means there is none to show.
    if (stop.extremum != 0) AppendFixedElement(out, "extremum", stop.extremum, decimals);
    if (stop.level != 0) AppendFixedElement(out, "level", stop.level, decimals);
    AppendPriceOrPercent(out, "correction", b.tpCorrection, b.tpCorrectionFlag != 0, decimals);
    // A market order shows no guard spread even when the body holds one. Without the market flag
    // and with a zero spread, neither element appears.
    if (b.tpByMarket)
        out += "<bymarket/>";
    else if (b.tpGuardSpread != 0)
        AppendPriceOrPercent(out, "guardspread", b.tpGuardSpread, b.tpGuardSpreadFlag != 0, decimals);
    out += "</takeprofit>";
}

// StopOrderResultText fills two texts and the element shows the first. An empty one makes
// AppendStopOrderXml leave the result out.
std::string ResultText(const CTradeStop& stop) {
    OrderStateView view;
    view.status = stop.status;
    view.stateFlags = stop.stateFlags;
    view.resultCode = stop.resultCode;
    view.result = stop.result;
    std::string text, unused;
    StopOrderResultText(view, text, unused);
    return text;
}

// A stop order with what its element and its side effects need, copied in one visit.
struct StopLookup {
    // The first record that LookUp failed to find. Unless it is Nothing, the fields after that
    // point keep their defaults.
    enum class Missing { Nothing, Stop, Security, Client };
    Missing missing = Missing::Nothing;
    StopShown shown;
    uint8_t securityKind = 0;
    uint32_t clientId = 0;
    uint32_t unionId = 0;
};

// Runs inside the cache visit and returns values only, so nothing in the result depends on the
// stores once the visit ends. A gap is returned as a mark instead of thrown.
StopLookup LookUp(const CacheStores& s, uint32_t key) {
    StopLookup out;
    std::optional<CTradeStop> stop = s.stops.GetStopOrder(key);
    if (!stop) {
        out.missing = StopLookup::Missing::Stop;
        return out;
    }
    StopShown& shown = out.shown;
    // Stored before the security and the client are looked up, because ThrowMissing takes the
    // order and client numbers of its text from here.
    shown.stop = std::move(*stop);
    const CStopBody& body = shown.stop.body;
    const CSecurity* security = s.securities.Get(body.secId);
    if (!security) {
        out.missing = StopLookup::Missing::Security;
        return out;
    }
    out.clientId = static_cast<uint32_t>(body.client);
    const std::optional<CClient> client = s.clients.GetClient(out.clientId);
    if (!client) {
        out.missing = StopLookup::Missing::Client;
        return out;
    }
    out.securityKind = security->m_bySecType;
    out.unionId = client->m_unionId;
    shown.decimals = security->GetBoardDecimals(body.boardId);
    shown.secCode = std::string(security->DisplayCode());
    shown.boardCode = s.lists.GetBoardCode(body.boardId);
    shown.clientCode = std::string(client->Code());
    // A client without a union gets an empty code, and the union element is still written, with no
    // text.
    shown.unionCode = GetClientUnion(s, out.clientId, false).value_or(std::string());
    return out;
}

// Called after the visit with the change's kind, which appears in the text for an unknown client.
void ThrowMissing(const StopLookup& found, uint8_t kind) {
    switch (found.missing) {
        case StopLookup::Missing::Nothing: return;
        case StopLookup::Missing::Stop: throw std::runtime_error("Can't get stop order from cache");
        case StopLookup::Missing::Security:
            throw std::runtime_error("Can't get security from cache matchind updated order");
        case StopLookup::Missing::Client:
            throw std::runtime_error(
                "Can't get a client in callback order (order_id=" + std::to_string(found.shown.stop.transactionId) +
                ", cln_id=" + std::to_string(found.shown.stop.body.client) + ", transtype=" + std::to_string(kind) +
                ")");
    }
}

}  // namespace

// Appends piece by piece, so a throw midway would leave a partial element in the string.
// WriteStopOrderChange therefore passes a local string and not the message itself.
void AppendStopOrderXml(std::string& out, const StopShown& shown, bool utcTime, const CTSCache& cache) {
    const CTradeStop& stop = shown.stop;
    const CStopBody& body = stop.body;
    Moments moments(utcTime, cache);

    // The id as the stop-order commands take it back: unsigned, all 32 bits.
    out += "<stoporder transactionid=\"";
    AppendNumber(out, stop.transactionId);
    out += "\">";
    if (stop.activeOrderNo != 0) AppendNumberElement(out, "activeorderno", stop.activeOrderNo);
    AppendNumberElement(out, "secid", body.secId);
    AppendTextElement(out, "union", shown.unionCode);
    AppendTextElement(out, "board", shown.boardCode);
    AppendTextElement(out, "seccode", shown.secCode);
    AppendTextElement(out, "client", shown.clientCode);
    out += "<buysell>";
    // A side of 0 is no printable character, so the digit is written in its place.
    if (body.buySell == 0)
        out += '0';
    else
        AppendCharText(out, body.buySell);
    out += "</buysell>";
    if (stop.canceller[0] != 0) AppendTextElement(out, "canceller", FixedCharsView(stop.canceller));
    if (stop.allTradeNo != 0) AppendNumberElement(out, "alltradeno", stop.allTradeNo);
    // Three cases: a positive value is a server moment and is converted, a negative one gives an
    // empty element, and 0 gives no element at all.
    if (body.validBefore > 0)
        moments.AppendElement(out, "validbefore", moments.AtServer(body.validBefore));
    else if (body.validBefore < 0)
        out += "<validbefore></validbefore>";
    AppendTextElement(out, "author", FixedCharsView(stop.author));
    if (stop.acceptTime != 0) moments.AppendElement(out, "accepttime", moments.AtServer(stop.acceptTime));
    if (body.linkedOrderNo != 0) AppendNumberElement(out, "linkedorderno", body.linkedOrderNo);
    // Unlike the accept and withdraw times, this moment is not passed through AtServer.
    if (body.expDate != 0) moments.AppendElement(out, "expdate", body.expDate);
    AppendElement(out, "status", StopStatusText(stop.status));
    if (body.slPresent) AppendStopLoss(out, body, shown.decimals, moments);
    if (body.tpPresent) AppendTakeProfit(out, stop, shown.decimals, moments);
    out += "<withdrawtime>";
    // This element is always present; a stop order that was not withdrawn shows the digit 0
    // instead of a formatted moment.
    if (stop.withdrawTime == 0)
        out += '0';
    else
        moments.Append(out, moments.AtServer(stop.withdrawTime));
    out += "</withdrawtime>";
    const std::string result = ResultText(stop);
    if (!result.empty()) AppendTextElement(out, "result", result);
    out += "</stoporder>";
}

void WriteStopOrderChange(IOutputHost& host, const CTSCache& cache, const COrderChange& change, bool utcTime,
                          std::set<uint32_t>& written, std::string& out) {
    const uint32_t key = static_cast<uint32_t>(change.transactionId);
    // The visit ends before the element is built, since converting its moments goes to the cache
    // again.
    const StopLookup found = cache.Read([&](const CacheStores& s) { return LookUp(s, key); });
    ThrowMissing(found, change.kind);
    const CTradeStop& stop = found.shown.stop;

    // Done before the check for a repeat, so a second change of the same stop order still marks
    // the positions. Automatic positions of derivatives are marked by client code, everything else
    // is reported by client id.
    if (host.Accounts().IsAutoPositions() && IsDerivativesKind(found.securityKind))
        host.Accounts().MarkPositionsChanged(found.shown.clientCode);
    else
        host.Accounts().ReportPositions(found.clientId);

    // With two changes of stop order 7 in a batch, the second stops here: its element already
    // shows the order as the cache held it at the first.
    if (written.count(stop.transactionId) != 0) return;
    // Written whole or not at all: a failure leaves the message as it was.
    std::string element;
    element.reserve(1024);
    AppendStopOrderXml(element, found.shown, utcTime, cache);
    written.insert(stop.transactionId);
    out += element;
    // A union id of 0 means the client has none.
    if (found.unionId != 0) host.Accounts().AddTouchedUnion(found.unionId);
}

}  // namespace qxa
