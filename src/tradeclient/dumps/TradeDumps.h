#pragma once
// The diagnostic dumps of the trade log: a transaction with its reply, a
// transaction result, an order and a change of an order, each one line of
// codes by name and figures as text. They are written only while both trace
// bits 0x001 and 0x100 of TSTraceFlags are set: 0 unless the environment's
// QXA_TS_TRACE_FLAGS gives the word (decimal, or hexadecimal after "0x") when
// the library loads. They hold no secret: no password, key or signed text.
#include <atomic>
#include <cstdint>
#include <ostream>
#include <string>

#include "model/TradeOrder.h"
#include "model/Transaction.h"
#include "tradeclient/transactions/TransactRequest.h"

namespace qxa {

struct CacheStores;

extern std::atomic<uint32_t> TSTraceFlags;
inline constexpr uint32_t kTraceDumps = 0x101;
inline bool DumpsOn() { return (TSTraceFlags.load() & kTraceDumps) == kTraceDumps; }
// The word the environment gives, 0 without one.
uint32_t TraceFlagsSetting();

// What an R_RES event says of a transaction.
struct CResultNotice {
    uint8_t kind = 0;
    uint8_t result = 0;
    std::string message;
    uint32_t id = 0;  // the order's, the multileg's or the target's id
    bool hasId = false;
    int64_t balance = 0;  // TRR_CROSS: the new balance
};

// Each starts `out` afresh, or appends with `append`, and returns true.
bool DumpTransaction(const CacheStores& stores, const char* login, const CTransaction& transaction,
                     const CTransactionResult* reply, std::string& out, bool append);
bool DumpTransactionResult(const CacheStores& stores, const char* login, const CResultNotice& notice, std::string& out,
                           bool append);
bool DumpOrder(const CacheStores& stores, const char* login, const CTradeOrder& order, std::string& out, bool append);
bool DumpOrderModify(const CacheStores& stores, const CTradeOrder* cached, const CTradeOrder& changed, uint32_t mask,
                     std::string& out, bool append);

struct CEventContext;
// The dumps of the event readers, each under its label, while the dumps are on.
void DumpOrderEvent(CEventContext& c, const char* label, const CTradeOrder& order);
void DumpOrderChangeEvent(CEventContext& c, const char* label, const CTradeOrder* cached, const CTradeOrder& changed,
                          uint32_t mask);
void DumpResultEvent(CEventContext& c, const CResultNotice& notice);

// One record of the trade log: the line (already started) gets the label and the text, then the log is flushed.
void WriteDump(std::ostream& line, const char* label, const std::string& text);

}  // namespace qxa
