// Events 59, 60, 69, 108 and 109, the positions the server reports itself.
// The readers copy what they need from the cache inside its lock and tell the
// dispatcher (its changed sets) only after the lock is released.
#include "tradeclient/events/PositionEvents.h"

#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "cache/events/MainData.h"
#include "cache/ops/PositionOps.h"
#include "cache/positions/AssetChange.h"
#include "cache/stores/TSCache.h"
#include "model/ClientRecord.h"
#include "model/CurrencyCode.h"
#include "model/FixedChars.h"
#include "tradeclient/events/EventReader.h"
#include "tradeclient/poll/ChangedClientMarks.h"
#include "transport/SocketStream.h"

namespace qxa {

namespace {

constexpr uint16_t kMoneyPosition = 65535;
constexpr uint8_t kAccountNotKept = 2;
// From this system version on the register list ends with 255, before it with 7.
constexpr uint32_t kEnd255Version = 617;
constexpr uint8_t kEnd255 = 255;
constexpr uint8_t kEnd7 = 7;
constexpr uint32_t kPriceTextMax = 15;
constexpr uint32_t kCurrencyTextMax = 4;
constexpr uint32_t kDerivativesMarket = 4;
constexpr uint32_t kEveryMarket = 65535;
constexpr uint32_t kUnknownMarket = 255;

// Header mask bits of event 59.
constexpr uint8_t kHeaderCommission = 0x1;
constexpr uint8_t kHeaderPrice = 0x2;
constexpr uint8_t kHeaderCurrency = 0x4;

// Event 109's mask.
constexpr uint8_t kFortsVariationMargin = 0x1;
constexpr uint8_t kFortsMarginRequirement = 0x2;
constexpr uint8_t kFortsFinancialResult = 0x4;

// A register block's mask bits in the order their values follow, and the
// figure each value goes to.
struct FigureBit {
    uint8_t bit;
    std::size_t figure;
};
constexpr FigureBit kFigureBits[] = {
    {0x1, kFigOpening}, {0x2, kFigBalance},   {0x4, kFigBought},
    {0x8, kFigSold},    {0x10, kFigMoneyOut}, {0x20, kFigMoneyIn},
};

// What the reader needs of the cache before the registers: the client, as a copy.
struct AssetFacts {
    std::optional<CClient> client;
    uint32_t systemVersion = 0;
};

// What the cache made of the position.
struct AssetStored {
    bool taken = false;
    uint32_t market = kUnknownMarket;
};

// The server's decimal text, read in the C locale whatever the process's
// locale is. A text that is not a finite number, or not wholly one, gives 0.
double PriceOfText(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return 0.0;
    return value;
}

// Runs `read`; any failure inside it is told once more as the reader's own.
template <typename Read>
void ReportedAs(CEventContext& c, const char* failed, Read&& read) {
    try {
        read();
    } catch (...) {
        c.Fail(failed);
    }
}

}  // namespace

int32_t ReadClientAssetEvent(CEventContext& c) {
    uint32_t clientId = 0;
    uint16_t secId = 0;
    if (!c.stream.Read(clientId) || !c.stream.ReadWord(secId)) c.Fail("ReadClientAsset: incorrect buffer 1");
    const bool security = secId != kMoneyPosition;
    const AssetFacts facts = c.host.Cache().Read([&](const CacheStores& s) {
        return AssetFacts{s.clients.GetClient(clientId), s.session.serverSysVersion};
    });
    // A client of account type 2 keeps no positions: the event is read to its
    // end, and nothing of it is stored.
    const bool notKept = facts.client && facts.client->m_accountType == kAccountNotKept;
    if (notKept) {
        c.host.LogLine() << ": Cl " << facts.client->Code() << " PF asset " << secId << ".";
    }
    const CClient client = facts.client.value_or(CClient{});
    CAssetId id = security ? CAssetId::Security(secId) : CAssetId::Money(CurrencyIndexOf(MoneyId(client.GetMoneyId())));

    const uint8_t end = facts.systemVersion >= kEnd255Version ? kEnd255 : kEnd7;
    CAsset values;
    CChangeList changes;
    bool register7 = false;
    // A register above 7 would collide with the header's entry: the event is refused whole.
    std::optional<uint8_t> refused;
    uint8_t reg = 0;
    if (!c.stream.ReadByte(reg)) c.Fail("ReadClientAsset: incorrect buffer 2");
    while (reg != end) {
        CAssetFigures figures = reg <= kLastStoredRegister ? values.GetFigures(reg) : CAssetFigures{};
        uint8_t mask = 0;
        if (!c.stream.ReadByte(mask)) c.Fail("ReadClientAsset: incorrect buffer 3");
        for (const FigureBit& f : kFigureBits) {
            if ((mask & f.bit) == 0) continue;
            int64_t value = 0;
            if (!c.stream.ReadPacked64(value)) c.Fail("ReadClientAsset: incorrect buffer 3");
            if (reg == kRegisterW && f.bit == kChangeOpening) {
                values.register7Value = value;
            } else {
                figures[f.figure] = value;
            }
        }
        // The balance and the order money are the positions table's own.
        if ((mask & kChangeBalance) != 0) {
            mask = static_cast<uint8_t>(mask & ~kChangeBalance);
            figures[kFigBalance] = 0;
        }
        if ((mask & (kChangeMoneyOut | kChangeMoneyIn)) != 0) {
            mask = static_cast<uint8_t>(mask & ~(kChangeMoneyOut | kChangeMoneyIn));
            figures[kFigMoneyOut] = 0;
            figures[kFigMoneyIn] = 0;
        }
        if (reg == kRegisterW) {
            register7 = true;
        } else if (reg > kLastStoredRegister) {
            if (!refused) refused = reg;
        } else {
            values.SetFigures(reg, figures);
            changes.push_back({reg, mask});
        }
        if (!c.stream.ReadByte(reg)) c.Fail("ReadClientAsset: incorrect buffer 4");
    }

    uint8_t header = 0;
    if (!c.stream.ReadByte(header)) c.Fail("ReadClientAsset: incorrect buffer 5");
    if ((header & kHeaderCommission) != 0 && !c.stream.ReadPacked64(values.commission))
        c.Fail("ReadClientAsset: incorrect buffer 5");
    std::array<char, kPriceTextMax + 1> priceText{};
    if ((header & kHeaderPrice) != 0 && !c.stream.ReadString(kPriceTextMax, priceText.data()))
        c.Fail("ReadClientAsset: incorrect buffer 6");
    std::array<char, kCurrencyTextMax + 1> currencyText{};
    if ((header & kHeaderCurrency) != 0 && !c.stream.ReadString(kCurrencyTextMax, currencyText.data()))
        c.Fail("ReadClientAsset: incorrect buffer 7");

    if (refused) {
        c.host.LogLine() << "ReadClientAsset: Cl " << clientId << " register " << unsigned{*refused}
                         << " refused, the event is not applied.";
        return kAssetNotStored;
    }
    if (notKept) return kAssetNotStored;
    // The code names the account of a money position; a security position
    // stays named by its security.
    const std::string_view currency = FixedCharsView(currencyText);
    if (!security && !currency.empty()) {
        id = CAssetId::Money(CurrencyIndex(CurrencyIndexOfServerText(currency, true)));
    }
    if ((header & kHeaderPrice) != 0) values.SetPrice(PriceOfText(FixedCharsView(priceText)), kPriceKeepFlag);
    if (register7) header = static_cast<uint8_t>(header | kChangeRegister7);
    changes.push_back({kHeaderRegister, header});

    const AssetStored stored = c.host.Cache().Write([&](CacheStores& s) {
        AssetStored out;
        // A security the cache does not know yet is inquired after the events;
        // its change waits for it in the positions table.
        if (security) s.securities.AddPendingSecurity(secId, false);
        out.taken = PutClientAsset(s, clientId, id, values, changes, true);
        if (security) {
            if (const CSecurity* known = s.securities.Get(secId)) out.market = known->m_byMarket;
        } else {
            out.market = client.GetMarket(false);
        }
        return out;
    });
    if (!stored.taken) return kAssetNotStored;
    c.batch.MarkClientMarket(clientId, stored.market);
    return static_cast<int32_t>(clientId);
}

void ReadClientAsset(CEventContext& c) {
    const int32_t client = ReadClientAssetEvent(c);
    if (client < 0) return;
    // The positions of the first snapshot go out with it; a later change is
    // pushed for its client.
    if (c.host.IsSnapshotAccepted() && !c.flags.snapshotEnd) {
        c.batch.m_ChangedPositions.insert(static_cast<uint32_t>(client));
    }
}

void ReadClientBelongs(CEventContext& c) {
    uint32_t client = 0;
    uint32_t aggregate = 0;
    uint8_t operation = 0;
    if (!c.stream.Read(client) || !c.stream.Read(aggregate) || !c.stream.ReadByte(operation))
        c.Fail("ReadClientBelongs: incorrect buffer");
    c.host.Cache().Write([&](CacheStores& s) { return PutClientBelongs(s, client, aggregate, operation != 0); });
    c.batch.MarkClient(client, kClientChanged);
    c.batch.MarkClient(aggregate, kClientChanged);
    c.batch.MarkClientMarket(client, kEveryMarket);
    c.batch.MarkClientMarket(aggregate, kEveryMarket);
}

void ReadOper(CEventContext& c) {
    ReportedAs(c, "ReadOper failed", [&] {
        uint32_t client = 0;
        uint16_t secId = 0;
        int64_t value = 0;
        if (!c.stream.Read(client) || !c.stream.ReadWord(secId) || !c.stream.ReadPacked64(value))
            c.Fail("ReadOper: incorrect buffer");
        const auto [taken, code] = c.host.Cache().Write([&](CacheStores& s) {
            const bool put = PutOper(s, client, secId, value);
            const CClient* held = s.clients.Find(client);
            return std::make_pair(put, held ? std::optional<std::string>(held->Code()) : std::nullopt);
        });
        if (taken) c.batch.MarkClientMarket(client, kDerivativesMarket);
        IChangedClientMarks* marks = c.host.ChangedClientMarks();
        if (!marks || !marks->IsAutoPositions()) return;
        if (!code) {
            // One client the cache does not hold yet costs its mark, not the poll's other events.
            c.host.LogLine() << "ReadOper: client not found: " << client << ", skipped.";
            return;
        }
        marks->MarkLimitsChanged(*code);
    });
}

void ReadInitPos(CEventContext& c) {
    ReportedAs(c, "ReadInitPos failed", [&] {
        uint32_t client = 0;
        uint16_t secId = 0;
        int32_t position = 0;
        if (!c.stream.Read(client) || !c.stream.ReadWord(secId) || !c.stream.ReadPacked32(position))
            c.Fail("ReadInitPos: incorrect buffer");
        c.host.Cache().Write([&](CacheStores& s) { return PutInitPos(s, client, secId, position, false, 0.0); });
    });
}

void ReadFortsValues(CEventContext& c) {
    ReportedAs(c, "ReadFortsValues failed", [&] {
        if (!c.stream.OpenBlock(false, 1)) c.Fail("ReadFortsValues: incorrect event size");
        uint32_t client = 0;
        uint8_t mask = 0;
        if (!c.stream.Read(client) || !c.stream.ReadByte(mask)) c.Fail("ReadFortsValues: incorrect buffer 2");
        int64_t variationMargin = 0;
        int64_t marginRequirement = 0;
        int64_t financialResult = 0;
        const std::pair<uint8_t, int64_t*> values[] = {{kFortsVariationMargin, &variationMargin},
                                                       {kFortsMarginRequirement, &marginRequirement},
                                                       {kFortsFinancialResult, &financialResult}};
        for (const auto& [bit, target] : values) {
            if ((mask & bit) != 0 && !c.stream.ReadPacked64(*target)) c.Fail("ReadFortsValues: incorrect buffer 3");
        }
        c.host.Cache().Write([&](CacheStores& s) {
            return PutFortsValues(s, client, mask, variationMargin, marginRequirement, financialResult);
        });
    });
}

}  // namespace qxa
