/*
 * Answers small questions from the reference lists and the security store, and turns a missing
 * record into false, 0, 100 or nullopt depending on the function. Board type names and codes share
 * one checked look-up, and the key list filters each security through IsListed. Nothing in the
 * stores is changed.
 */
#include "cache/queries/CacheLookups.h"

#include <cstdlib>

#include "model/FixedChars.h"

namespace qxa {

namespace {

const CBoardType* FindBoardType(const CacheStores& stores, uint8_t typeId) {
    const std::vector<CBoardType>& types = stores.lists.BoardTypes();
    // The list is indexed by id, so an entry counts only if it carries the id of its position. The
    // size test must come first: id 3 in a list of 3 entries would read past the end.
    if (typeId >= types.size() || types[typeId].id != typeId) return nullptr;
    return &types[typeId];
}

// The security's number of boards with a subscription of the kind.
int32_t BoardsSubscribed(const CSecurityData& security, int32_t kind) {
    switch (kind) {
        case kKeysQuotations: return security.GetQuotationsCount(kBoardFirst);
        case kKeysQuotes: return security.GetQuotesCount(kBoardFirst);
        case kKeysAllTrades: return security.GetAllTradesCount(kBoardFirst);
        default: return 0;
    }
}

// One matching kind is enough. For a security with quotes but no quotations, mask 3 lists it for
// its quotes, and mask -3 lists it for its lack of quotations. A mask with none of the three
// kinds, such as 8, lists nothing.
bool IsListed(const CSecurityData& security, int32_t mask) {
    if (mask == 0) return true;
    const bool byAbsence = mask < 0;
    // Widened first because the absolute value of the smallest 32-bit integer does not fit in 32
    // bits.
    const int64_t kinds = std::llabs(int64_t{mask});
    for (const int32_t kind : {kKeysQuotations, kKeysQuotes, kKeysAllTrades}) {
        if (!(kinds & kind)) continue;
        const bool subscribed = BoardsSubscribed(security, kind) > 0;
        if (subscribed != byAbsence) return true;
    }
    return false;
}

}  // namespace

bool GetBoardTypeName(const CacheStores& stores, uint8_t typeId, std::string& out) {
    const CBoardType* type = FindBoardType(stores, typeId);
    if (!type) return false;
    out = FixedCharsView(type->name);
    return true;
}

bool GetBoardTypeCode(const CacheStores& stores, uint8_t typeId, std::string& out) {
    const CBoardType* type = FindBoardType(stores, typeId);
    if (!type) return false;
    out = FixedCharsView(type->code);
    return true;
}

uint8_t GetMarketFlag3(const CacheStores& stores, uint8_t market) {
    CMarket record;
    // A result of 0 may mean either an unknown market or a flag byte of 0.
    return stores.lists.GetMarket(market, &record) ? record.thirdByte : 0;
}

bool CheckSecurityMarket(const CacheStores& stores, const CSecurityData& security) {
    if (!security.IsMarket1Or7Or14()) return false;
    // The class letter matters for market 14 only; markets 1 and 7 pass without it.
    return security.m_byMarket != 14 || !stores.session.HasServerFlagLetter(security.m_classLetter);
}

int32_t GetTheoreticalPrice(const CacheStores& stores, uint16_t secid, uint64_t t, OptionPriceFn price) {
    constexpr int32_t kNoPrice = 100;
    const CSecurity* security = stores.securities.Get(secid);
    if (!security) return kNoPrice;
    return security->GetTheoreticalPrice(stores.lists.GetValueColumns(), t, price);
}

std::optional<std::map<uint32_t, CQuoteEntry>> CopyQuoteTable(const CacheStores& stores, uint16_t secid,
                                                              uint16_t board) {
    const CSecurity* security = stores.securities.Get(secid);
    if (!security) return std::nullopt;
    // The board is resolved first because callers may pass a stand-for value such as 65280 instead
    // of a real board.
    const CSymbolData* data = security->Symbols().GetData(security->ResolveBoard(board));
    if (!data) return std::nullopt;
    // A board with data but no quotes gives an empty map, which is distinct from nullopt.
    return data->m_quotes;
}

std::vector<CSecurityKey> GetSecurityKeys(const CacheStores& stores, int32_t mask) {
    std::vector<CSecurityKey> keys;
    for (const auto& [key, security] : stores.securities.ByKey()) {
        if (security && IsListed(*security, mask)) keys.push_back(key);
    }
    return keys;
}

}  // namespace qxa
