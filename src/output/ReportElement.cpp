/*
 * Writes a changed trade report as one element, joined from the order, the report and the
 * security. A lookup gathers the three in one read and notes what was missing instead of throwing
 * there. The caller then throws outside the read, fills in the times and the change kind, and
 * writes the element. A set of ids keeps a report from appearing twice in the same message.
 */
#include "output/ReportElement.h"

#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "cache/events/MainData.h"
#include "cache/stores/TSCache.h"
#include "model/FixedChars.h"
#include "model/TradeCodes.h"
#include "output/DealTexts.h"
#include "output/MarketText.h"

namespace qxa {

namespace {

// A report with what its element needs, copied in one visit.
struct ReportLookup {
    // Names the first lookup that failed. For Order and Report the shown data is still empty; for
    // Security the report, status and result are already filled.
    enum class Missing { Nothing, Order, Report, Security };
    Missing missing = Missing::Nothing;
    ReportShown shown;
};

// The order and its report share one key. The order is needed as well, because the status and the
// result text come from it.
ReportLookup LookUp(const CacheStores& s, uint32_t key) {
    ReportLookup out;
    const std::optional<CTradeOrder> order = s.orders.GetOrder(key);
    if (!order) {
        out.missing = ReportLookup::Missing::Order;
        return out;
    }
    std::optional<CTradeReport> report = s.reports.GetReport(key);
    if (!report) {
        out.missing = ReportLookup::Missing::Report;
        return out;
    }
    ReportShown& shown = out.shown;
    shown.report = std::move(*report);
    shown.orderStatus = order->status;
    shown.result = order->result;
    const CSecurity* security = s.securities.Get(shown.report.secId);
    if (!security) {
        out.missing = ReportLookup::Missing::Security;
        return out;
    }
    shown.secCode = std::string(security->DisplayCode());
    shown.boardCode = s.lists.GetBoardCode(shown.report.boardId);
    return out;
}

}  // namespace

// Expects the times and the change kind to be set already, as the lookup does not fill them.
void AppendReportXml(std::string& out, const ReportShown& shown) {
    const CTradeReport& report = shown.report;

    // The id as the cancel command takes it back: unsigned, all 32 bits.
    out += "<report transactionid=\"";
    AppendNumber(out, report.transactionId);
    out += "\">";
    AppendNumberElement(out, "secid", report.secId);
    AppendTextElement(out, "board", shown.boardCode);
    AppendTextElement(out, "seccode", shown.secCode);
    AppendNumberElement(out, "reportno", report.reportNo);
    AppendElement(out, "time", shown.time);
    AppendNumberElement(out, "inout", shown.changeKind);
    AppendTextElement(out, "author", FixedCharsView(report.author));
    AppendTextElement(out, "cpfirmid", FixedCharsView(report.cpFirmCode));
    AppendNumberElement(out, "quantity", report.quantity);
    AppendFixedElement(out, "volume", report.volume, 2);
    AppendNumberElement(out, "comission", report.commission);
    // The status of the order outranks that of the report: a removed order is always shown as C,
    // without withdraw time, type and kind.
    if (shown.orderStatus == OS_REMOVED) {
        out += "<status>C</status>";
    } else {
        AppendLetterElement(out, "status", static_cast<char>(report.status));
        AppendElement(out, "withdrawtime", shown.withdrawTime);
        AppendLetterElement(out, "reporttype", report.reportType);
        AppendLetterElement(out, "reportkind", report.reportKind);
    }
    AppendTextElement(out, "result", shown.result);
    out += "</report>";
}

void WriteReportChange(const CTSCache& cache, const COrderChange& change, uint64_t dayStart,
                       std::set<uint32_t>& written, std::string& out) {
    // The cast keeps the low 32 bits, so an id of -1 looks up 4294967295.
    const uint32_t key = static_cast<uint32_t>(change.transactionId);
    ReportLookup found = cache.Read([&](const CacheStores& s) { return LookUp(s, key); });
    switch (found.missing) {
        // These two cases have no report to go on with, so they end here, before the id is marked
        // as written.
        case ReportLookup::Missing::Order: throw std::runtime_error("Can't get order from cache");
        case ReportLookup::Missing::Report: throw std::runtime_error("Can't get report from cache");
        case ReportLookup::Missing::Security:
        case ReportLookup::Missing::Nothing: break;
    }
    ReportShown& shown = found.shown;
    // The id is entered before the steps below that can throw. A later change of the same report
    // with the same set returns here, even if the first attempt failed.
    if (!written.insert(shown.report.transactionId).second) return;
    shown.withdrawTime = DealTimeOrZero(shown.report.withdrawTime, "withdraw", dayStart);
    // Checked only after the set, so the missing security is raised once for each report and set.
    if (found.missing == ReportLookup::Missing::Security)
        throw std::runtime_error("Can't get security from cache matching updated report");
    shown.time = DealTimeOrZero(shown.report.time, "report", dayStart);
    // The kind comes from the change, not from the cache. When several changes name one report,
    // the first one's kind is shown.
    shown.changeKind = change.changeKind;
    // Written whole or not at all: a failure leaves the message as it was.
    std::string element;
    element.reserve(512);
    AppendReportXml(element, shown);
    out += element;
}

}  // namespace qxa
