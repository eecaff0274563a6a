#pragma once
// Events 52 and 110: a board record and an EDP rate.
#include <cstddef>

namespace qxa {

struct CEventContext;
struct CacheStores;
struct CEdpRate;

// R_BOARD: one board record, stored when its slot allows; the reply's
// reader context is taken anew for the readers after it.
void ReadBoardEvent(CEventContext& c);
void ReadEdpRate(CEventContext& c);

// Gives the rate its security, and the decimals of its primary board, when the cache holds it.
void LinkEdpRate(const CacheStores& s, CEdpRate& rate);

// What ResolveEdpRates found.
struct EdpResolution {
    bool linked = false;         // a rate got its security
    std::size_t unresolved = 0;  // rates still without one
    std::size_t count = 0;       // rates held
};
// Links the rates still without a security to the securities now known.
EdpResolution ResolveEdpRates(CacheStores& s);

}  // namespace qxa
