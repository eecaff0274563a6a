/*
 * Forwards the calls of the output and poll interfaces to the dispatcher's own objects, adding
 * little beyond a type conversion or an argument. OutputAccounts implements two interfaces in one
 * object, so the marks set by poll readers and the questions asked by the output reach the same
 * ChangedClients. The push periods and connect settings are read again at each call, not stored in
 * the view. OutputNotes does the same for one NotesDocument and turns its out-parameter lookup
 * into a returned string.
 */
#pragma once
// The connection's accounts and notes as the message output sees them: thin
// views over the dispatcher's push bookkeeping, changed-positions set and notes
// document. The accounts view is also where the readers of a poll mark changed
// clients.
#include <atomic>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>

#include "cache/stores/TSCache.h"
#include "dispatcher/AccountPushes.h"
#include "dispatcher/ChangedClients.h"
#include "dispatcher/NotesDocument.h"
#include "output/AccountBook.h"
#include "output/OrderNotes.h"
#include "tradeclient/poll/ChangedClientMarks.h"

namespace qxa {

// Holds references and two callables but no state of its own, so it needs no lock. Any locking
// belongs to the objects behind it.
class OutputAccounts final : public IAccountBook, public IChangedClientMarks {
public:
    // All outlive the view; `autopos` and `micexRegisters` read the connect
    // parameters of the running connection.
    OutputAccounts(AccountPushes& pushes, IdRefCounter& unions, const std::atomic<uint64_t>& limitsPeriod,
                   const std::atomic<uint64_t>& positionsPeriod, ChangedClients& changed, CTSCache& cache,
                   std::function<bool()> autopos, std::function<bool()> micexRegisters)
        : m_pushes(pushes),
          m_unions(unions),
          m_limitsPeriod(limitsPeriod),
          m_positionsPeriod(positionsPeriod),
          m_changed(changed),
          m_cache(cache),
          m_autopos(std::move(autopos)),
          m_micexRegisters(std::move(micexRegisters)) {}

    // Hands out the address of the shared counter itself, so changes made through the pointer are
    // seen by its other users.
    IdRefCounter* UnionCounts() override { return &m_unions; }
    uint64_t GetUnitedLimitsPushPeriod() const override { return m_limitsPeriod.load(); }
    uint64_t GetPositionsPushPeriod() const override { return m_positionsPeriod.load(); }
    // Adds to a set, so a client reported several times before the next TakePositionReports
    // appears there once.
    void ReportPositions(uint32_t clientId) override { m_pushes.PositionReports().Add(clientId); }
    // Returns a copy and leaves the set filled until ClearTouchedUnions, unlike
    // TakePositionReports, which empties its set as it reads.
    std::set<uint32_t> TouchedUnions() const override { return m_pushes.TouchedUnions().Values(); }
    void ClearTouchedUnions() override { m_pushes.TouchedUnions().Clear(); }
    void AddTouchedUnion(uint32_t unionId) override { m_pushes.TouchedUnions().Add(unionId); }
    // The callable passed to the constructor must not be empty, since calling an empty
    // std::function throws. The same holds for the one used in PositionOptions.
    bool IsAutoPositions() const override { return m_autopos(); }
    // The server's rights are read from the cache before the set's leaf lock is taken.
    void MarkPositionsChanged(std::string_view clientCode) override {
        // The lambda returns the rights as a plain number, so nothing of the cache is in use when
        // the mark is set.
        const uint32_t rights = m_cache.Read([](const CacheStores& s) { return s.session.serverRights; });
        m_changed.MarkPositionsChanged(std::string(clientCode), rights);
    }
    void MarkLimitsChanged(std::string_view clientCode) override {
        m_changed.MarkLimitsChanged(std::string(clientCode));
    }
    void MarkDepoChanged(uint32_t clientId) override { m_changed.MarkDepoChanged(clientId); }
    void PostUnitedPositions(uint32_t unionId) override { m_pushes.PostUnitedPositions(unionId); }
    // The period is read at the moment of scheduling, so a new value applies from the next call
    // on.
    void ScheduleUnitedLimits(uint32_t unionId) override {
        m_pushes.ScheduleUnitedLimits(unionId, GetUnitedLimitsPushPeriod());
    }
    void ScheduleClientPositions(const CClient& client) override {
        m_pushes.ScheduleClientPositions(client, GetPositionsPushPeriod());
    }
    // Built afresh at each call from two sources: the switch kept in ChangedClients and the
    // connect parameter behind the callable.
    PositionSettings PositionOptions() const override {
        return PositionSettings{m_changed.IsPositionsEnabled(), m_micexRegisters()};
    }
    // Takes and empties in one locked step, so a report added meanwhile is either in this result
    // or left for the next one.
    std::set<uint32_t> TakePositionReports() override { return m_pushes.PositionReports().TakeAll(); }
    bool HasChangedPositions() const override { return m_changed.HasChangedPositions(); }
    void PostFortsPositions() override { m_changed.PostFortsPositions(); }
    void FlushChangedLimits() override { m_changed.RequestLimitsFlush(); }

private:
    AccountPushes& m_pushes;
    IdRefCounter& m_unions;
    // References to the atomics, not copies of their values: a copy would freeze the period at the
    // moment the view was built.
    const std::atomic<uint64_t>& m_limitsPeriod;
    const std::atomic<uint64_t>& m_positionsPeriod;
    ChangedClients& m_changed;
    CTSCache& m_cache;
    std::function<bool()> m_autopos;
    std::function<bool()> m_micexRegisters;
};

// The output runs under the trade client's lock, as the order commands that add notes do.
class OutputNotes final : public IOrderNotes {
public:
    explicit OutputNotes(NotesDocument& notes) : m_notes(notes) {}

    // The other methods forward without testing this switch, so a caller that must respect it asks
    // here first.
    bool NotesOn() const override { return m_notes.IsOn(); }
    void SetNoteOrderNo(int64_t orderNo, uint32_t transactionId) override {
        m_notes.SetNoteOrderNo(orderNo, transactionId);
    }
    // OrderNoteKey and the document's NoteKey are the same type under two names, so no conversion
    // takes place.
    void SetNoteOrderNoByKey(int64_t orderNo, const OrderNoteKey& key) override {
        m_notes.SetNoteOrderNoByKey(orderNo, key);
    }
    void SetNoteTradeTime(int64_t orderNo, uint32_t tradeTime) override {
        m_notes.SetNoteTradeTime(orderNo, tradeTime);
    }
    std::string GetNoteByOrderNo(int64_t orderNo) const override { return m_notes.GetNoteByOrderNo(orderNo); }
    std::string GetNoteByOrderKey(const OrderNoteKey& key) const override { return m_notes.GetNoteByKey(key); }
    std::string GetNoteByTransactionId(uint32_t transactionId) const override {
        // Starts empty because the document leaves it untouched when no note has the id. No match
        // therefore gives an empty string, as in the two lookups above.
        std::string text;
        m_notes.GetNoteByTransactionId(text, transactionId);
        return text;
    }

private:
    NotesDocument& m_notes;
};

}  // namespace qxa
