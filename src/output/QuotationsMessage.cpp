/*
 * Turns the parameter values of a poll into one message, in three steps. A single read copies the
 * column table and the details of each security, the text is then written from these copies, and a
 * last write clears the start marks of the securities that were shown. If writing throws, that
 * last step is not reached and the marks stay set. The securities and boards follow the ascending
 * order of the maps.
 */
#include "output/QuotationsMessage.h"

#include "cache/ops/SubscriptionOps.h"
#include "cache/stores/TSCache.h"
#include "common/FixedText.h"
#include "common/Log.h"
#include "common/NumberText.h"
#include "common/XmlEscape.h"
#include "model/SecurityData.h"
#include "output/MarketText.h"

namespace qxa {

namespace {

struct QuotationBoard {
    std::string code;  // escaped
    double pointCost = 0;
    int32_t accruedInt = 0;
};

// What the message shows of a security, copied under the cache's lock.
struct QuotationSecurity {
    // Stays false for a security the cache lacks, and the other fields then keep their defaults
    // and are not used.
    bool known = false;
    std::string code;  // escaped
    uint8_t kind = 0;
    uint32_t decimals = 0;
    int32_t zoneOffset = 0;
    uint32_t buyerDeposit = 0;
    bool subscriptionStart = false;
    std::map<uint16_t, QuotationBoard> boards;
};

// The codes are escaped here once, so the writer can append them as they are to every quotation.
QuotationSecurity Copy(const CacheStores& s, uint16_t secid, const CSymbolMap& symbols) {
    QuotationSecurity out;
    const CSecurity* security = s.securities.Get(secid);
    if (!security) return out;
    out.known = true;
    out.code = XmlEscape(security->DisplayCode());
    out.kind = security->m_bySecType;
    out.decimals = security->GetDecimals();
    out.zoneOffset = security->m_timeOffset;
    out.buyerDeposit = security->m_optBuyerDeposit;
    out.subscriptionStart = security->m_subscriptionStart != 0;
    // The boards come from the market data, not from the security. The writer walks the same map,
    // so its lookup by board always finds an entry.
    for (const auto& entry : symbols.Boards()) {
        const uint16_t board = entry.first;
        out.boards[board] = {XmlEscape(s.lists.GetBoardCode(board)), security->GetPointCost(board, false),
                             security->GetAccruedInt(board)};
    }
    return out;
}

void AppendPointCost(std::string& out, double pointCost) {
    out += "<point_cost>";
    AppendGeneralText(out, pointCost, 6);
    out += "</point_cost>\n";
}

void AppendBuyerDeposit(std::string& out, uint32_t deposit) {
    out += "<bgo_buy>";
    out += FixedToTextStatic(deposit, 2, 0, 0);
    out += "</bgo_buy>\n";
}

// The first entry for the security decides, and later ones for the same id are not looked at. The
// pointer leads into the caller's vector, which must stay unchanged while it is used.
const CSecParamChange* FirstChange(const std::vector<CSecParamChange>& params, uint16_t secid) {
    for (const CSecParamChange& change : params) {
        if (change.secid == secid) return &change;
    }
    return nullptr;
}

// The columns of one board; false when none was written.
bool AppendColumns(std::string& out, const std::vector<int32_t>& values, const QuotationTags& tags,
                   const QuotationSecurity& sec, bool utcTime, std::string& scratch) {
    bool any = false;
    for (size_t i = 0; i < values.size(); ++i) {
        const int32_t v = values[i];
        // Skipped before the table is asked, so an empty value beyond the last column does not
        // throw, while a real value there does.
        if (v == kNoValue) continue;
        const QuotationColumn* column = tags.At(static_cast<int32_t>(i));
        if (!column) continue;
        any = true;
        out.append(1, '<').append(column->tag).append(1, '>');
        switch (column->form) {
            case ColumnForm::Character: {
                // Only the low byte counts: 0x141 gives 0x41, the letter A. A low byte of 0 is
                // shown as a word, even when higher bits are set.
                const char letter = static_cast<char>(v & 0xFF);
                if (letter == 0)
                    out += "undefined";
                else
                    AppendCharText(out, letter);
                break;
            }
            case ColumnForm::Time:
                // The stored value is signed, but a time is read as unsigned, so the top bit does
                // not make it negative.
                AppendMarketTime(out, static_cast<uint32_t>(v), utcTime, sec.zoneOffset, 0, scratch);
                break;
            // The same mantissa depends on whose decimals apply: 12345 means 123.45 for a security
            // with 2 decimals, and 12.345 in "valtoday", which has 3 of its own.
            case ColumnForm::Security: AppendFixed(out, v, sec.decimals); break;
            case ColumnForm::Fixed: AppendFixed(out, v, column->decimals); break;
        }
        out.append("</").append(column->tag).append(1, '>');
    }
    return any;
}

}  // namespace

std::string WriteQuotationsMessage(const std::map<uint16_t, CSymbolMap>& marketData,
                                   const std::vector<CSecParamChange>& params, CTSCache& cache, bool utcTime) {
    if (marketData.empty()) return {};
    QuotationTags tags;
    std::map<uint16_t, QuotationSecurity> securities;
    // The tags and the securities are taken in one read, so they belong to the same state of the
    // cache. The market data must fit the column list held at this moment.
    cache.Read([&](const CacheStores& s) {
        tags = QuotationTags::FromColumns(s.lists);
        for (const auto& [secid, symbols] : marketData) securities[secid] = Copy(s, secid, symbols);
    });

    std::string q;
    std::string columns;
    std::string scratch;
    std::vector<uint16_t> started;
    for (const auto& [secid, symbols] : marketData) {
        // A reference, not a copy: the start mark cleared below must stay cleared for the other
        // boards of this security.
        QuotationSecurity& sec = securities[secid];
        if (!sec.known) {
            XCLOG(xclog::warning) << "Quotations callback: Failed to get symbol (secid=" << secid << ") from cache";
            continue;
        }
        const CSecParamChange* change = FirstChange(params, secid);
        for (const auto& [board, data] : symbols.Boards()) {
            // The columns go to a buffer of their own first. A board with nothing to show is then
            // left without a trace in q, and its security's start mark is not used up.
            columns.clear();
            if (!AppendColumns(columns, data.m_values, tags, sec, utcTime, scratch)) continue;
            const QuotationBoard& b = sec.boards.at(board);
            q += "<quotation secid=\"";
            AppendNumber(q, secid);
            q += "\">";
            AppendElement(q, "board", b.code);
            AppendElement(q, "seccode", sec.code);
            // The start goes before a change in the same poll, so the point cost is not written
            // twice in one quotation.
            if (sec.subscriptionStart) {
                // The first quotation since the subscription started.
                AppendPointCost(q, b.pointCost);
                // A deposit of 0 has no text: no element.
                if (sec.kind == kKindOption && sec.buyerDeposit != 0) AppendBuyerDeposit(q, sec.buyerDeposit);
                // With two boards, only the first one shown takes this branch, and the id enters
                // the list once. The second gets these elements only if the poll also brought a
                // change.
                sec.subscriptionStart = false;
                started.push_back(secid);
            } else if (change) {
                // The two bits are tested apart, as one change may carry both.
                if (change->mask & CSecParamChange::kPointCost) AppendPointCost(q, b.pointCost);
                if (change->mask & CSecParamChange::kBuyerDeposit) {
                    if (sec.kind == kKindOption)
                        AppendBuyerDeposit(q, sec.buyerDeposit);
                    else
                        XCLOG(xclog::warning) << "Wrong sectype (" << unsigned{sec.kind} << ", S4)";
                }
            }
            if (sec.kind == kKindBond) AppendFixedElement(q, "accruedintvalue", b.accruedInt, 2);
            q += columns;
            q += "</quotation>";
        }
    }
    // Cleared only once shown: a start whose security had no value in this poll waits for the next.
    if (!started.empty()) cache.Write([&](CacheStores& s) { ClearSubscriptionStart(s, started); });
    if (q.empty()) return {};
    return "<quotations>" + q + "</quotations>";
}

}  // namespace qxa
