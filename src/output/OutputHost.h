#pragma once
// What the message output needs of the dispatcher, which implements it: the
// callback queue, the state of the connection, the log of failures and the
// bookkeeping of the accounts (union counts, position reports, the pushes of
// positions and united limits). Its operations are called on the WorkUp thread,
// the callback thread and client threads. What a host without accounts does not
// need has a default that does nothing.
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "common/CallbackQueue.h"
#include "common/Helpers.h"
#include "model/ClientRecord.h"

namespace qxa {

// What identifies the note of a conditional order that has no order number yet.
struct OrderNoteKey {
    std::string seccode;  // "????????????" for a security without a code
    uint32_t market = 0;
    uint32_t clientId = 0;
    uint32_t time = 0;  // the accept moment
    char buySell = 0;
    uint32_t price = 0;  // 0xFFFFFFFF for a by-market order
    uint32_t conditionPrice = 0;
};

class IOutputHost {
public:
    virtual ~IOutputHost() = default;
    // Appends one message to the callback queue; messages reach the client in
    // the order of these calls.
    virtual void PushCallbackMessage(const ClientMessage& message) = 0;
    // The connection is Ready (the first snapshot is accepted).
    virtual bool IsReady() const = 0;
    // The connect parameter utc_time: times are shown to the client as UTC. Off
    // unless the dispatcher says otherwise.
    virtual bool IsUtcTime() const { return false; }
    // One error line: "Exception: what; err: context; file: file:line".
    virtual void LogException(std::string_view what, std::string_view context, std::string_view file,
                              uint32_t line) = 0;

    // The clients announced per union for the connection (the periodic pushes of
    // united limits end with a union's count). None: unions are not announced.
    virtual IdRefCounter* UnionCounts() { return nullptr; }
    // The push periods of united limits and of positions, in seconds; 0: none.
    virtual uint64_t GetUnitedLimitsPushPeriod() const { return 0; }
    virtual uint64_t GetPositionsPushPeriod() const { return 0; }
    // The client's positions are to be sent with the next report of positions.
    virtual void ReportPositions(uint32_t clientId) { (void)clientId; }
    // The unions whose orders or trades changed in the batch being written;
    // emptied before each batch.
    virtual std::set<uint32_t> TouchedUnions() const { return {}; }
    virtual void ClearTouchedUnions() {}
    virtual void AddTouchedUnion(uint32_t unionId) { (void)unionId; }
    // The connect parameter autopos: a batch's derivatives orders and trades mark
    // their clients' positions changed, to be asked for again.
    virtual bool IsAutoPositions() const { return false; }
    virtual void MarkPositionsChanged(std::string_view clientCode) { (void)clientCode; }
    // The united limits of the union, sent once, at once.
    virtual void PostUnitedPositions(uint32_t unionId) { (void)unionId; }
    // The periodic push of the union's united limits, first after one period;
    // a union whose push is running is not scheduled again.
    virtual void ScheduleUnitedLimits(uint32_t unionId) { (void)unionId; }
    // The client's positions at once and then periodically; a client whose push
    // is running is not scheduled again.
    virtual void ScheduleClientPositions(const CClient& client) { (void)client; }

    // The notes: the client's broker references kept by the library (the connect
    // parameter notes_file switches them on). A note is tied to the order number
    // once the exchange gives one; the texts come back empty when there is no note.
    virtual bool NotesOn() const { return false; }
    virtual void SetNoteOrderNo(int64_t orderNo, uint32_t transactionId) {
        (void)orderNo;
        (void)transactionId;
    }
    virtual void SetNoteOrderNoByKey(int64_t orderNo, const OrderNoteKey& key) {
        (void)orderNo;
        (void)key;
    }
    virtual std::string GetNoteByOrderNo(int64_t orderNo) const {
        (void)orderNo;
        return {};
    }
    virtual std::string GetNoteByOrderKey(const OrderNoteKey& key) const {
        (void)key;
        return {};
    }
    virtual std::string GetNoteByTransactionId(uint32_t transactionId) const {
        (void)transactionId;
        return {};
    }
};

}  // namespace qxa
