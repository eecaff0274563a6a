#include "output/OutputHost.h"

namespace qxa {

namespace {

// Kept by no one: every operation does nothing.
IAccountBook g_noAccounts;
IOrderNotes g_noNotes;

}  // namespace

IAccountBook& IOutputHost::Accounts() { return g_noAccounts; }
IOrderNotes& IOutputHost::OrderNotes() { return g_noNotes; }

}  // namespace qxa
