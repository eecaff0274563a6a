/*
 * Builds a client's table of money and security positions from the cache. GetClientAssetTable
 * finds the client by code and passes a copy to BuildClientAssetTable, which can also be called
 * directly with a client already at hand. BuildRows then walks the positions, names each one,
 * fills its figures and drops empty rows. Both public functions take the session's shared lock
 * themselves and refuse while the session is being aborted, and a failed build ends in the
 * session's failure handling after that lock is released.
 */
#include "automation/ClientAssetTable.h"

#include <cmath>
#include <exception>
#include <optional>

#include "automation/CallShape.h"
#include "cache/positions/Asset.h"
#include "cache/stores/TSCache.h"
#include "common/ErrorTexts.h"
#include "common/Log.h"
#include "common/ProcessSwitches.h"
#include "model/FixedChars.h"
#include "platform/Cp1251Literal.h"
#include "tradeclient/portfolio/PortfolioMct.h"
#include "tradeclient/session/TSClient.h"
#include "tradeclient/transactions/TransactionOps.h"

namespace qxa::automation {

using namespace platform::literals;

namespace {

// Adds the u8 prefix and the _w1251 suffix to a literal, so the Russian names are kept in
// Windows-1251 like the library's other text.
#define RU(s) (u8##s##_w1251).data()

struct MoneyName {
    uint16_t id;
    const char* code;
    const char* english;
    const char* russian;
};

// The money accounts a table shows; any other gives no row.
const MoneyName kMoneyNames[] = {
    {1, "MoneyFOND_MICEX", "Rubles at CE MICEX", RU("Рубли РФ КЦБ ММВБ")},
    {6, "MoneyGKO", "Rubles at GB", RU("Рубли РФ ГЦБ")},
    {7, "MoneyFOND_SPBEX", "USD SPBEX", "USD SPBEX"},
    {9, "MoneyFrankfurt", "EURO Frankfurt", "EURO Frankfurt"},
    {10, "MoneyUS", "USD", "USD"},
    {12, "MoneyUS", "USD", "USD"},
    {15, "MoneyETS", "Rubles at ETS", RU("Рубли РФ ETS")},
};

#undef RU

// Null for an id outside the table; BuildRows then skips the position whatever its figures are.
const MoneyName* FindMoney(uint16_t id) {
    for (const MoneyName& m : kMoneyNames)
        if (m.id == id) return &m;
    return nullptr;
}

// A price alone is enough to keep a row, so a security whose shown figures are all zero still
// appears while it has a price.
bool AnyFigure(const CAssetTableRow& row) {
    for (const int64_t f : row.figures)
        if (f != 0) return true;
    return row.price != 0.0;
}

// Buying ties up money and selling ties up securities, so a money row takes the buy reserves and a
// security row the sell reserves. With pending, money on its way out is added to bought and money
// on its way in to sold: bought 100 and money out 20 give 120, or 100 without pending. The balance
// is left to BuildRows, which takes it from different figures for the two kinds.
void Fill(CAssetTableRow& row, const CAssetFigures& b, bool money, bool pending) {
    row.figures[kAssetOpening] = b[kFigOpening];
    row.figures[kAssetReserve] = money ? b[kFigBuyReserve] : b[kFigSellReserve];
    row.figures[kAssetCondReserve] = money ? b[kFigCondBuy] : b[kFigCondSell];
    row.figures[kAssetBought] = b[kFigBought] + (pending ? b[kFigMoneyOut] : 0);
    row.figures[kAssetSold] = b[kFigSold] + (pending ? b[kFigMoneyIn] : 0);
}

void BuildRows(const CacheStores& s, const CClient& client, bool pending, CAssetTable& table) {
    table.rows.clear();
    const bool secondName = LanguageSwitch.load() == 1;
    // Money positions first, then securities, so the rows come in that order.
    for (const bool security : {false, true}) {
        int32_t id = static_cast<int32_t>(client.m_id);
        // The scan's cursor: the body reads the found position's asset from it. It and id are set
        // anew for each pass, as money and securities start from different values.
        uint16_t asset = security ? 65535 : 255;
        CAsset position;
        while (s.assets.GetNextAsset(id, asset, position, security)) {
            const CAssetFigures all = position.GetFigures(kRegisterAll);
            if (all.IsZero(true)) continue;
            CAssetTableRow row;
            if (!security) {
                // Money positions are kept by currency index; the table names money ids.
                const MoneyName* name = FindMoney(static_cast<uint16_t>(CurrencyIdOf(CurrencyIndex(asset)).value));
                if (!name) continue;
                SetFixedChars(row.code, name->code);
                SetFixedChars(row.name, SelectLanguageText(name->russian, 1, name->english));
                Fill(row, all, true, pending);
                // Money has a balance figure of its own; for a security the opening figure serves
                // as the balance.
                row.figures[kAssetBalance] = all[kFigBalance];
                row.figures[kAssetMoneyHeader] = position.netMoney;
            } else {
                const CSecurity* sec = s.securities.Get(asset);
                // Skips positions whose security is not in the cache, which also protects the uses
                // of sec below.
                if (!sec || !(IsSecuritiesMarket(sec->m_byMarket) || sec->m_byMarket == 15)) continue;
                SetFixedChars(row.code, FixedCharsView(sec->m_code));
                SetFixedChars(row.name, sec->GetShortName(secondName));
                Fill(row, all, false, pending);
                // A swap shows a balance of 0, though its opening figure stays in the opening
                // column.
                row.figures[kAssetBalance] = sec->IsSwap() ? 0 : all[kFigOpening];
                // The stored price is scaled by the primary board's decimals: 12345 with 2
                // decimals gives 123.45.
                row.price = sec->m_priceValue / std::pow(10.0, sec->GetBoardDecimals(kBoardPrimary));
            }
            if (AnyFigure(row)) table.rows.push_back(row);
        }
    }
}

}  // namespace

// An abort returns before the table is touched. If building throws, the rows gathered so far are
// cleared, so a caller does not get a partial table.
int32_t BuildClientAssetTable(CTSClient& session, const CClient& client, bool pending, std::string& error,
                              CAssetTable& table) {
    {
        CReadGuard guard(session.GetLock());
        int32_t aborted = kTsResultError;
        if (Aborting(session, aborted, error)) return aborted;
        try {
            session.GetCache().Read([&](const CacheStores& s) { BuildRows(s, client, pending, table); });
            return kTsResultOk;
        } catch (const std::exception& e) {
            XCLOG(xclog::error) << "BuildClientAssetTable: " << e.what();
        }
    }
    // With the shared hold given back: the failure handling takes the lock exclusively.
    table.rows.clear();
    session.OnRequestFailure();
    return kTsResultError;
}

int32_t GetClientAssetTable(CTSClient& session, const char* client, bool pending, std::string& error,
                            CAssetTable& table) {
    // Holds a copy of the client, which stays valid after the lock and the cache read have ended.
    std::optional<CClient> found;
    {
        CReadGuard guard(session.GetLock());
        int32_t aborted = kTsResultError;
        if (Aborting(session, aborted, error)) return aborted;
        found = session.GetCache().Read(
            [&](const CacheStores& s) { return s.clients.FindClientByCode(client ? client : ""); });
    }
    // A client of the kClientKindMct kind is refused with the same answer as an unknown code.
    if (!found || found->m_kind == kClientKindMct) {
        error = ErrorCodeText(8, "szClient");
        return kTsResultBadArgument;
    }
    // Called with the first hold released, since the builder takes the lock again and repeats the
    // abort check.
    return BuildClientAssetTable(session, *found, pending, error, table);
}

}  // namespace qxa::automation
