#pragma once
// The risk templates the server delivered, by one-byte template id, and the
// life of each: delivered (fresh), announced as changed (stale: the old copy
// serves until a new one comes), fetched again, or still stale when a fetch
// ends (emptied). A template the library could not read is damaged: it is
// kept as such, never as an empty template whose defaults would then pass for
// the server's, and every resolution under it says so.
//
// Nothing leaves the store by address: readers get copies or value results.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/RWLock.h"
#include "platform/ThreadSafety.h"
#include "risk/RiskClient.h"
#include "risk/RiskTemplate.h"
#include "risk/SecurityIdLookup.h"

namespace qxa {

// Remove(kAllTemplates) marks every template stale.
inline constexpr uint8_t kAllTemplates = 255;

enum class TemplateState : uint8_t {
    kMissing,  // never delivered since the store was cleared
    kFresh,    // delivered and read
    kStale,    // delivered; the server has announced a newer copy
    kDamaged,  // delivered but unreadable: nothing of it is used
    kEmptied,  // still stale when a fetch ended: an empty template serves
};

// Whether a resolution under the state used what the server delivered.
inline bool IsDelivered(TemplateState state) {
    return state == TemplateState::kFresh || state == TemplateState::kStale;
}

struct CTemplateStatus {
    TemplateState state = TemplateState::kMissing;
    std::string name;   // as delivered; "Empty N" when emptied
    std::string cause;  // why a damaged template could not be read
};

// One instrument resolved under the template of an id. `state` tells what it
// was resolved under: a missing, damaged or emptied template gives the
// security's own state and the built-in values, which a caller must not show
// as the template's.
struct CInstrumentRisk {
    TemplateState state = TemplateState::kMissing;
    bool complete = false;  // both the flags and the coefficients are complete
    CRiskFlags flags;
    CRiskCoefficients coefficients;
};

// The text the stored templates may have been read from, in all: 64 MiB, eight
// templates at the bound of one.
inline constexpr size_t kMaxTemplatesTextBytes = size_t{64} * 1024 * 1024;

class CRiskTemplateStore {
public:
    CRiskTemplateStore() = default;
    ~CRiskTemplateStore();
    CRiskTemplateStore(const CRiskTemplateStore&) = delete;
    CRiskTemplateStore& operator=(const CRiskTemplateStore&) = delete;

    void Clear();
    // A readable template of the id is stored (fresh, stale or emptied).
    bool Has(uint8_t id) const;
    // Has; a given output receives a copy.
    bool Get(uint8_t id, CRiskTemplate* out = nullptr) const;
    CTemplateStatus GetStatus(uint8_t id) const;
    // Stores a copy of a delivered template under the id, replacing what was there.
    void Put(uint8_t id, const CRiskTemplate& risk);
    // Put, for a template read from `textBytes` of text, unless the templates
    // in all (the one it replaces not counted) would then come from more than
    // kMaxTemplatesTextBytes of text: each template has its bound, and so have
    // all of them, whatever the number of categories. False stores nothing.
    bool PutWithinBound(uint8_t id, const CRiskTemplate& risk, size_t textBytes);
    // Gives up the id's template: the delivery could not be read. Logged with
    // the id and the cause; the id reads as damaged until a readable copy is put.
    void PutDamaged(uint8_t id, std::string_view cause);
    // Marks the id's template stale (kAllTemplates: every template); nothing
    // for an id not stored. A damaged template stays damaged.
    void Remove(uint8_t id);
    // 0 for a fresh or emptied template; 1 for one to fetch: missing, stale or damaged.
    uint8_t GetFlagByte(uint8_t id) const;
    // Replaces every template still stale by an empty one named "Empty " and a
    // number counted from 1 in each call, in ascending id order.
    void RefreshFlagged();
    // Moves pending instruments whose security `lookup` now finds. The lookup
    // runs with the store's lock released (it takes the cache's lock, which
    // comes first). True when any moved.
    bool ResolvePendingInstruments(const SecurityIdLookup& lookup) QXA_EXCLUDES(m_lock);
    // Calls `queue` for the id of every stored template, in ascending id order,
    // after the store's lock is released (queueing takes the cache's lock).
    void QueueTemplateEvents(const std::function<void(uint8_t id)>& queue) const QXA_EXCLUDES(m_lock);

    // --- resolution ---
    // The flags of the security for the client; flag byte 0 and complete when
    // there is no client or the template does not govern it; an id without a
    // readable template resolves under an empty one. A client who may not sell
    // short gets shortable given with the value no.
    CInstrumentRisk GetInstrumentFlagsOrDefault(uint8_t id, const CSecurityData& security,
                                                const CRiskClient* client) const;
    // True when the security is not tradeable under the id's template, or when
    // the id has no readable template.
    bool GetInstrumentFlags(uint8_t id, const CSecurityData& security) const;
    // The coefficients; without a readable template the built-in block of the
    // security (mask 307, no extended values) and complete.
    CInstrumentRisk GetInstrumentCoefficients(uint8_t id, const CSecurityData& security,
                                              const CRiskClient* client) const;
    // Flags and coefficients; without a readable template both under an empty one.
    CInstrumentRisk GetInstrumentRisk(uint8_t id, const CSecurityData& security, const CRiskClient* client) const;

private:
    struct Slot {
        CRiskTemplate risk;
        size_t textBytes = 0;  // of the text it was read from
        bool damaged = false;
        bool emptied = false;
        std::string cause;
    };
    static TemplateState StateOf(const Slot& slot);
    // The slot's template when readable, else null.
    const CRiskTemplate* Readable(uint8_t id, TemplateState& state) const QXA_REQUIRES_SHARED(m_lock);

    // Runs a call that may reach the cache (a lookup, the queueing): the
    // analysis refuses it where the store's lock is held.
    template <class F>
    decltype(auto) Outside(F&& f) const QXA_EXCLUDES(m_lock) {
        return std::forward<F>(f)();
    }

    // Taken after the cache's lock, never before it: nothing here calls into
    // the cache while holding it (lookups and queueing go through Outside).
    mutable CRWLock m_lock;
    std::map<uint8_t, Slot> m_templates QXA_GUARDED_BY(m_lock);
};

}  // namespace qxa
