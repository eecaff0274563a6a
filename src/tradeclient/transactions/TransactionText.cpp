/*
 * Builds the "KEY=value;" texts that are signed for transactions. The TransactionText constructor
 * takes the next id from the caller's counter and writes the common header; AppendKindPart then
 * adds the pairs of the transaction's kind through the Pairs helper, choosing the layout by kind
 * and the names and codes from TransactionFacts. ShortSaleCoverText makes a separate, complete
 * text with the same header and counter. Since the result is signed, the order of keys, the empty
 * values and the omitted keys are all part of the format.
 */
#include "tradeclient/transactions/TransactionText.h"

#include <limits>

#include "common/DateTime.h"
#include "model/TradeCodes.h"
#include "platform/Cp1251Literal.h"
#include "tradeclient/transactions/TransactionBodies.h"
#include "tradeclient/transactions/TransactionCodes.h"
#include "tradeclient/transactions/TransactionTextForms.h"

namespace qxa {

using namespace text_forms;
using namespace platform::literals;

// The remainder keeps the sign of localNow in C++, so a negative one is moved up by a day: -1
// gives 86399.
uint32_t TextMoment::SecondsOfDay() const {
    const int64_t s = localNow % 86400;
    return static_cast<uint32_t>(s < 0 ? s + 86400 : s);
}

// The date and the time of day come from separate values: dayStart feeds DATE and localNow feeds
// TIME. When the conversion to local time fails, the unconverted time is used.
TextMoment SystemTextMoment() {
    const int64_t now = CurrentTimeAdjusted();
    return {DayStart(), LocalTimeRoundTrip(now).value_or(now)};
}

namespace {

// Appends "key=value" pairs; each key is written with the ";" before it, so
// the first key of a kind part follows the header's closing ";" directly.
class Pairs {
public:
    // Keeps a reference, so the string must outlive this object; pairs land in it at once.
    explicit Pairs(std::string& text) : m_text(text) {}

    Pairs& Key(std::string_view key, std::string_view value) {
        m_text.append(key);
        m_text.append(value);
        return *this;
    }
    // The value is an argument and is built even when the condition is false, so its expression
    // must be harmless for an absent field, such as DateTime(0) or the price of a market order.
    Pairs& KeyIf(bool condition, std::string_view key, std::string_view value) {
        return condition ? Key(key, value) : *this;
    }
    // One byte as it stands, a zero byte too: it is signed with the rest.
    Pairs& Byte(char c) {
        m_text.push_back(c);
        return *this;
    }

private:
    std::string& m_text;
};

std::string_view YesNo(bool yes) { return yes ? "YES" : "NO"; }

// Returns a view into the facts, or an empty one for board 0.
std::string_view Board(uint16_t boardId, const TransactionFacts& f) {
    return boardId == 0 ? std::string_view() : std::string_view(f.boardCode);
}

// EXCHANGE, BOARD, ISIN and CLIENT, the opening of most order kinds.
void Place(Pairs& p, const COrderBody& o, const TransactionFacts& f) {
    // BOARD is written even for board 0, with an empty value. The kinds that must leave the key
    // out, such as a new order or a stop, write their opening themselves.
    p.Key("EXCHANGE=", Market(f)).Key(";BOARD=", Board(o.boardId, f)).Key(";ISIN=", Security(f));
    p.Key(";CLIENT=", f.clientCode);
}

// The checks refuse a value whose hundredths do not fit; the unsigned product
// keeps an unchecked one from being undefined.
int64_t InHundredths(int64_t value) { return static_cast<int64_t>(static_cast<uint64_t>(value) * 100u); }

std::string Quantity(const COrderBody& o) { return Unsigned(static_cast<uint32_t>(o.quantity)); }

// Writes nothing for an order without a condition. The kind decides how the same conditionValue
// reads: as a date and time, as a percentage with one decimal, or as a price of the security.
void Condition(Pairs& p, const COrderBody& o, const TransactionFacts& f) {
    if (o.condition == COND_NONE) return;
    p.Key(";CONDITION=", ConditionKindName(o.condition));
    if (o.condition == COND_TIME)
        p.Key(";COND_VALUE=", DateTime(static_cast<uint32_t>(o.conditionValue)));
    else if (o.condition == COND_COV_DOWN || o.condition == COND_COV_UP)
        p.Key(";COND_VALUE=", FixedOrEmpty(o.conditionValue, 1) + "%");
    else
        p.Key(";COND_VALUE=", Price(o.conditionValue, f));
    const auto after = static_cast<uint32_t>(o.validAfter);
    const auto before = static_cast<uint32_t>(o.validBefore);
    p.KeyIf(after != 0, ";COND_VALID_AFTER=", DateTime(after));
    // The "forever" mark has to be caught before DateTime would format it as a moment. Zero means
    // no limit was given and leaves the key out, whereas a stop writes "0" for it.
    if (before != 0)
        p.Key(";COND_VALID_BEFORE=", before == kConditionValidForever ? std::string("FOREVER") : DateTime(before));
    p.KeyIf(o.withinPos != 0, ";COND_WITHIN_POSITION=YES", "");
    p.KeyIf(o.ocoId != 0, ";COND_ONE_CANCEL_ALL_ID=", Unsigned(o.ocoId));
}

void NewOrder(Pairs& p, const COrderBody& o, const TransactionFacts& f) {
    p.Key("EXCHANGE=", Market(f)).KeyIf(o.boardId != 0, ";BOARD=", f.boardCode);
    p.KeyIf(o.venue != 0, ";VENUE=", f.venueText).Key(";ISIN=", Security(f)).Key(";CLIENT=", f.clientCode);
    // A market order has no PRICE key at all, rather than a zero price.
    p.Key(";BUYSELL=", SideTextName(o.buySell)).KeyIf(!IsMarketOrder(o.flags), ";PRICE=", Price(o.price, f));
    p.Key(";VOLUME=", Quantity(o)).Key(";HIDDEN=", Unsigned(static_cast<uint32_t>(o.hidden)));
    p.KeyIf(o.flags != 0, ";PROPERTY=", OrderPropertyText(o.flags));
    p.KeyIf(o.brokerRef[0] != 0, ";REF=", Field(o.brokerRef));
    p.KeyIf(o.expDate != 0, ";EXPIRATION_DATE=", DayDate(static_cast<uint32_t>(o.expDate)));
    Condition(p, o, f);
}

// Bits 0x020, 0x040 and 0x080 narrow the cancel to one security, client or market, while 0x010
// widens it to all authors. Flags 0x02D, for example, give ACTIVE=YES, CONDITIONAL=NO, the given
// security, the trader as author, STOPORDERS=NO and "{all}" for exchange, client and side.
void CancelGroup(Pairs& p, const CTransaction& t, const TransactionFacts& f, std::string_view trader) {
    const uint16_t g = t.groupFlags;
    p.Key("ACTIVE=", YesNo(g & 0x001)).Key(";CONDITIONAL=", YesNo(g & 0x002));
    p.Key(";EXCHANGE=", (g & 0x080) ? std::string_view(f.groupMarketName) : "{all}");
    p.Key(";ISIN=", (g & 0x020) ? Security(f) : "{all}");
    p.Key(";CLIENT=", (g & 0x040) ? std::string_view(f.clientCode) : "{all}");
    // Both side bits together (0x00C) mean either side, so that pair is tested before the single
    // bits.
    p.Key(";BUYSELL=", ((g & 0x004) && (g & 0x008)) ? "{all}" : (g & 0x004) ? "BUY" : "SELL");
    p.Key(";AUTHOR=", (g & 0x010) ? "{all}" : trader).Key(";STOPORDERS=", YesNo(g & 0x100));
}

void RpsOrder(Pairs& p, const CTransaction& t, const TransactionFacts& f) {
    const COrderBody& o = t.order;
    const bool repo = t.kind == TRN_NEWRPSREPO;
    Place(p, o, f);
    p.Key(";BUYSELL=", SideTextName(o.buySell)).Key(";CPFIRMID=", Field(o.cpFirmId));
    // A repo states its price even when it is zero; a plain negotiated order leaves a zero price
    // out.
    p.KeyIf(repo || o.price != 0, ";PRICE=", Price(o.price, f)).Key(";VOLUME=", Quantity(o));
    p.KeyIf(o.brokerRef[0] != 0, ";REF=", Field(o.brokerRef)).Key(";MATCHREF=", Field(o.matchRef));
    p.Key(";SETTLECODE=", Field(o.settleCode)).KeyIf(o.refundRate != 0, ";REFUNDRATE=", Fixed(o.refundRate, 2));
    // The order value belongs to the plain order; the rate, the second price and the unconditional
    // mark below belong to the repo.
    if (!repo) {
        p.KeyIf(o.orderValue != 0, ";ORDERVALUE=", Fixed(o.orderValue, 2));
        return;
    }
    p.KeyIf(o.repoRate != 0, ";REPORATE=", FixedOrEmpty(o.repoRate, RateDecimals(f)));
    p.KeyIf(o.price2 != 0, ";PRICE2=", Price(o.price2, f));
    p.KeyIf(f.serverModeM && o.unconditional, ";UNCONDITIONAL=YES", "");
}

// Shared by both extended repo kinds, which differ only at the end. The rate and the discounts use
// the decimals RateDecimals gives, while the refund rate and the order value have two.
void ExtRepo(Pairs& p, const CTransaction& t, const TransactionFacts& f) {
    const COrderBody& o = t.order;
    const uint8_t rd = RateDecimals(f);
    Place(p, o, f);
    p.Key(";BUYSELL=", SideTextName(o.buySell)).Key(";CPFIRMID=", Field(o.cpFirmId)).Key(";VOLUME=", Quantity(o));
    p.KeyIf(o.brokerRef[0] != 0, ";REF=", Field(o.brokerRef)).Key(";SETTLECODE=", Field(o.settleCode));
    p.KeyIf(o.refundRate != 0, ";REFUNDRATE=", Fixed(o.refundRate, 2));
    p.KeyIf(o.repoRate != 0, ";REPORATE=", Fixed(o.repoRate, rd));
    p.KeyIf(o.value != 0, ";REPOORDERVALUE=", Fixed(o.value, 2));
    p.KeyIf(o.repoTerm != 0, ";REPOTERM=", Unsigned(o.repoTerm));
    p.KeyIf(o.startDiscount != 0, ";STARTDISCOUNT=", Fixed(o.startDiscount, rd));
    p.KeyIf(o.lowerDiscount != 0, ";LOWERDISCOUNT=", Fixed(o.lowerDiscount, rd));
    p.KeyIf(o.upperDiscount != 0, ";UPPERDISCOUNT=", Fixed(o.upperDiscount, rd));
    p.Key(";BLOCKSECURITIES=", "").Byte(o.blockSecurities);
    // This kind closes with the counterparty's client and carries neither MATCHREF nor
    // UNCONDITIONAL.
    if (t.kind == TRN_NEWEXTCREPO) {
        p.Key(";CPCLIENT=", f.counterpartyClientCode);
        return;
    }
    p.Key(";MATCHREF=", Field(o.matchRef)).KeyIf(f.serverModeM && o.unconditional, ";UNCONDITIONAL=YES", "");
}

// Unlike ExtRepo, it writes the rate, value, term and discount even when they are zero; only REF
// is optional. DISCOUNT is taken from startDiscount.
void CcpRepom(Pairs& p, const COrderBody& o, const TransactionFacts& f) {
    const uint8_t rd = RateDecimals(f);
    Place(p, o, f);
    p.Key(";BUYSELL=", SideTextName(o.buySell)).Key(";CPFIRMID=", Field(o.cpFirmId)).Key(";VOLUME=", Quantity(o));
    p.KeyIf(o.brokerRef[0] != 0, ";REF=", Field(o.brokerRef)).Key(";SETTLECODE=", Field(o.settleCode));
    p.Key(";REPORATE=", Fixed(o.repoRate, rd)).Key(";REPOORDERVALUE=", Fixed(o.value, 2));
    p.Key(";REPOTERM=", Unsigned(o.repoTerm)).Key(";DISCOUNT=", Fixed(o.startDiscount, rd));
    p.Key(";MATCHREF=", Field(o.matchRef));
}

// Writes each trade as its number with the kind in brackets, joined by "+": 101 of kind A and 102
// of kind B give "101(A)+102(B)".
void TradeList(Pairs& p, const COrderBody& o, std::size_t most, const TransactionFacts& f) {
    p.Key("EXCHANGE=", Market(f)).Key(";TRADENO=", "");
    for (std::size_t i = 0; i < most; ++i) {
        const auto number = static_cast<int64_t>(o.tradeNo[i]);
        // The first number below 1 ends the list, so the entries must be filled from the front
        // without gaps; anything after a gap would not be in the text.
        if (number < 1) break;
        if (i > 0) p.Byte('+');
        p.Key(Number64(number), "(").Byte(o.tradeKind[i]).Byte(')');
    }
}

// An unknown flag gives an empty FLAGS value. Only flag 0 keeps the old volume, which is why
// AppendKindPart leaves VOLUME out for it.
std::string_view MoveFlags(uint8_t flag) {
    switch (flag) {
        case 0: return "OldVolume";
        case 1: return "NewVolume";
        case 2: return "CancelOnly";
        case 3: return "NewVolume3";
        default: return {};
    }
}

// A stop's percentage fields carry two decimals and a "%".
std::string Percent(int64_t value) { return Fixed(value, 2) + "%"; }

// The mask from StopMask is both written out and used to choose the fields, so the text agrees
// with its own SLTP_MASK. Mask 0x115, for example, gives a stop-loss part with its volume in
// percent (0x001, 0x004) and a take-profit part with its correction in percent (0x010, 0x100); the
// other fields stay plain numbers or prices.
void StopPart(Pairs& p, const CStopBody& s, const TransactionFacts& f) {
    const uint16_t mask = StopMask(s);
    const auto before = static_cast<uint32_t>(s.validBefore);
    p.Key("EXCHANGE=", Market(f)).KeyIf(s.boardId != 0, ";BOARD=", f.boardCode);
    p.KeyIf(s.venue != 0, ";VENUE=", f.venueText).Key(";ISIN=", Security(f)).Key(";CLIENT=", f.clientCode);
    p.Key(";BUYSELL=", SideTextName(s.buySell)).Key(";SLTP_MASK=", Unsigned(mask));
    // This key is present in every stop, with "0" when there is no limit.
    p.Key(";STOP_VALID_BEFORE=", before == 0                        ? std::string("0")
                                 : before == kConditionValidForever ? std::string("FOREVER")
                                                                    : DateTime(before));
    p.KeyIf(s.linkedOrderNo > 0, ";LINKEDORDER_NO=", Number64(s.linkedOrderNo));
    if (mask & 0x001) {
        p.Key(";SL_ACTIVATION_PRC=", Price(s.slActivationPrice, f));
        p.Key(";SL_PRC=", (mask & 0x002) ? std::string("MarketPrice") : Price(s.slOrderPrice, f));
        p.Key(";SL_GUARDTIME=", Unsigned(static_cast<uint32_t>(s.slGuardTime))).Key(";SL_REF=", s.slBrokerRef.c_str());
        // The "%" is what tells a share from a plain quantity, and the number of decimals changes
        // with it: two for a percentage, none for a quantity.
        p.Key(";SL_VOLUME=", (mask & 0x004) ? FixedOrEmpty(s.slQuantity, 2) + "%" : FixedOrEmpty(s.slQuantity, 0));
    }
    if (mask & 0x010) {
        p.Key(";TP_ACTIVATION_PRC=", Price(s.tpActivationPrice, f));
        p.Key(";TP_GUARDTIME=", Unsigned(static_cast<uint32_t>(s.tpGuardTime))).Key(";TP_REF=", s.tpBrokerRef.c_str());
        p.Key(";TP_VOLUME=", (mask & 0x040) ? FixedOrEmpty(s.tpQuantity, 2) + "%" : FixedOrEmpty(s.tpQuantity, 0));
        p.Key(";TP_CORRECTION=", (mask & 0x100) ? Percent(s.tpCorrection) : Price(s.tpCorrection, f));
        // The market price bit outranks the percentage bit: with 0x220 set the spread reads
        // "MarketPrice".
        p.Key(";TP_GUARDSPREAD=", (mask & 0x020)   ? std::string("MarketPrice")
                                  : (mask & 0x200) ? Percent(s.tpGuardSpread)
                                                   : Price(s.tpGuardSpread, f));
    }
    p.KeyIf(s.expDate != 0, ";EXPIRATION_DATE=", DayDate(static_cast<uint32_t>(s.expDate)));
}

// The number a cancel of an order names: the order's own transaction id while
// it is conditional (it has no exchange number yet); empty when not cached.
std::string CancelledOrder(const TransactionFacts& f) {
    if (!f.target) return {};
    // The transaction id is widened to int64_t so that both branches have the type of the order
    // number.
    return Number64(f.conditionalCancel ? int64_t{f.target->transactionId} : f.target->orderNo);
}

// Ends without a ";": the constructor adds one before its kind part, while the cover text brings
// it with its first key.
std::string Header(const TextMoment& moment, std::string_view trader, uint32_t id, std::string_view name) {
    std::string text = "DATE=" + Date(static_cast<int64_t>(moment.dayStart));
    text.append(";TRADER=").append(trader).append(";TIME=").append(Clock(moment.localNow));
    text.append(";ID=").append(Unsigned(id)).append(";TRANSACTION=").append(name);
    return text;
}

}  // namespace

// The counter is raised before use and belongs to the caller: at 41, this text gets ID=42 and the
// counter stays at 42, whether or not the transaction is sent later. Cover texts draw from the
// same sequence if given the same counter.
TransactionText::TransactionText(const CTransaction& t, const TransactionFacts& f, std::string_view trader,
                                 const TextMoment& moment, uint32_t& counter)
    : m_id(++counter), m_trader(trader) {
    m_text = Header(moment, trader, m_id, TransactionTextName(t.kind, f.conditionalCancel)) + ";";
}

// Adds to the text the constructor began, so it is to be called once per object; a second call
// would append the pairs again. Most kinds read t.order; a stop reads t.stop, and the cancel of a
// stop needs only targetTransactionId.
void TransactionText::AppendKindPart(const CTransaction& t, const TransactionFacts& f) {
    Pairs p(m_text);
    const COrderBody& o = t.order;
    switch (t.kind) {
        case TRN_NEWORDER: NewOrder(p, o, f); break;
        case TRN_CANCELORDER:
        case TRN_CANCELOTCORDER: p.Key("EXCHANGE=", Market(f)).Key(";ORDERNO=", CancelledOrder(f)); break;
        case TRN_ZAP: CancelGroup(p, t, f, m_trader); break;
        case TRN_NEWRPSORDER:
        case TRN_NEWRPSREPO: RpsOrder(p, t, f); break;
        case TRN_CANCELRPSORDER:
        case TRN_CANCELREPORT4:
            // Uses the exchange number without looking at conditionalCancel, unlike the cancels
            // above. An order that is not cached leaves ORDERNO empty.
            p.Key("EXCHANGE=", Market(f)).Key(";ORDERNO=", f.target ? Number64(f.target->orderNo) : std::string());
            break;
        case TRN_NEWREPORT4:
        case TRN_COMPLEX_REPORT:
        case TRN_CANCEL_TRADES: TradeList(p, o, o.tradeNo.size(), f); break;
        case TRN_SIMPLECLEARING:
            // Always the one entry, whatever its number.
            p.Key("EXCHANGE=", Market(f)).Key(";TRADENO=", Number64(static_cast<int64_t>(o.tradeNo[0])));
            p.Byte('(').Byte(o.tradeKind[0]).Byte(')');
            break;
        case TRN_AUCTION_MKT_ORDER:
            Place(p, o, f);
            // The value is held in whole units here, so it is multiplied by 100 before it is
            // written with two decimals.
            p.KeyIf(o.brokerRef[0] != 0, ";REF=", Field(o.brokerRef))
                .Key(";VALUE=", FixedOrEmpty(InHundredths(o.value), 2));
            break;
        case TRN_NEW_EXPIRATION:
        case TRN_UPDATE_EXPIRATION:
            Place(p, o, f);
            p.Key(";VOLUME=", Quantity(o));
            // The number of the order being updated travels in packetId; a new expiration has none
            // and omits the key.
            p.KeyIf(t.kind == TRN_UPDATE_EXPIRATION, ";ORDERNO=", Fixed(static_cast<int32_t>(o.packetId), 0));
            break;
        case TRN_NEWEXTREPO:
        case TRN_NEWEXTCREPO: ExtRepo(p, t, f); break;
        case TRN_MOVE_ORDER:
            p.Key("EXCHANGE=", Market(f)).Key(";FLAGS=", MoveFlags(o.moveFlag));
            p.Key(";ORDERNO=", Number64(static_cast<int64_t>(o.orderNo))).Key(";PRICE=", Price(o.price, f));
            // The volume is signed only when the flag says it matters; CancelMoveOrder fills the
            // quantity in either case.
            p.KeyIf(o.moveFlag != 0, ";VOLUME=", Quantity(o));
            break;
        case TRN_STOP: StopPart(p, t.stop, f); break;
        case TRN_NEWOTCORDER:
            Place(p, o, f);
            p.Key(";BUYSELL=", SideTextName(o.buySell)).Key(";TO=", Field(o.cpFirmId));
            p.Key(";PRICE=", Price(o.price, f)).Key(";VOLUME=", Quantity(o));
            p.KeyIf(o.brokerRef[0] != 0, ";REF=", Field(o.brokerRef));
            break;
        // Names the stop by its transaction id, the one CancelMoveOrder stored after finding the
        // stop in the cache.
        case TRN_CANCELSTOP: p.Key("EXCHANGE=", Market(f)).Key(";ORDERNO=", Number64(t.targetTransactionId)); break;
        case TRN_CCP_REPO_ORDER:
            p.Key("EXCHANGE=", Market(f)).KeyIf(o.boardId != 0, ";BOARD=", f.boardCode);
            p.Key(";ISIN=", Security(f)).Key(";CLIENT=", f.clientCode).Key(";BUYSELL=", SideTextName(o.buySell));
            p.KeyIf(!IsMarketOrder(o.flags), ";PRICE=", Price(o.price, f)).Key(";VOLUME=", Quantity(o));
            // The good-till-cancel flag is kept out of the property text, but the key's presence
            // is decided on the unmasked flags.
            p.KeyIf(o.flags != 0, ";PROPERTY=", OrderPropertyText(o.flags & ~PROP_GOOD_TILL_CANCEL));
            p.KeyIf(o.brokerRef[0] != 0, ";REF=", Field(o.brokerRef));
            p.KeyIf(o.value != 0, ";ORDERVALUE=", Fixed(o.value, 2));
            break;
        case TRN_CCP_REPOM: CcpRepom(p, o, f); break;
        case TRN_SMALL_ETS:
            // The currency is taken as exactly three characters, so the array needs no terminating
            // zero.
            p.Key(";CLIENT=", f.clientCode).Key(";CURRENCY=", std::string_view(o.currency.data(), 3));
            p.Key(";BUYSELL=", SideTextName(o.buySell)).Key(";VOLUME=", Quantity(o));
            break;
        default:  // a multileg order and its cancel: the header says it all
            break;
    }
}

std::optional<std::string> ShortSaleCoverText(bool buy, int64_t coverAmount, const TransactionFacts& f,
                                              std::string_view trader, const TextMoment& moment, uint32_t& counter) {
    // Refused before the counter is touched, so an amount outside 0 to 4294967295 uses up no id.
    // The check also makes the cast to uint32_t below lossless.
    if (coverAmount < 0 || coverAmount > std::numeric_limits<uint32_t>::max()) return std::nullopt;
    // The cover deal is dated like the transaction but always at ten o'clock.
    TextMoment tenOClock = moment;
    // Only the time of day is replaced, by 36000 seconds; DATE comes from dayStart, which is left
    // as copied.
    tenOClock.localNow = 10 * 3600;
    // Takes the next id, so the order in which the texts are built decides their numbers.
    std::string text = Header(tenOClock, trader, ++counter, "NEW_OTC_ORDER");
    Pairs p(text);
    p.Key(";EXCHANGE=", u8"Внебиржевой рынок"_w1251).Key(";ISIN=", Security(f)).Key(";CLIENT=", f.clientCode);
    p.Key(";BUYSELL=", buy ? "BUY" : "SELL").Key(";PRICE=", u8"Рыночная"_w1251);
    p.Key(";VOLUME=", Unsigned(static_cast<uint32_t>(coverAmount)));
    p.Key(";REF=", u8"Сделка по Доп. соглашению No 1А"_w1251);
    return text;
}

}  // namespace qxa
