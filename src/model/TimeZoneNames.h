#pragma once
// The names of the time zones that securities and the server use, asked of the
// system once per zone and kept. The output and the command threads ask at the
// same time, so the table has a leaf lock of its own; the system is asked
// outside it.
#include <functional>
#include <map>
#include <string>

#include "common/TimeZone.h"
#include "platform/Mutex.h"
#include "platform/ThreadSafety.h"

namespace qxa {

class CTimeZoneNames {
public:
    // The system's name of a zone into a buffer of `size` bytes; false when it has none.
    using Lookup = std::function<bool(const TimeZoneRecord& zone, char* name, size_t size)>;
    static constexpr size_t kNameMax = 256;

    // The system's zone names by default; tests give their own.
    explicit CTimeZoneNames(Lookup lookup = ReadTimeZoneRegistry);

    // The name of a zone (null for the all-zero key) into `name`, which starts
    // empty. A zone the system does not know is asked again on the next call.
    bool GetName(const TimeZoneRecord* zone, std::string& name);
    void Clear();

private:
    Lookup m_lookup;
    platform::Mutex m_mutex;  // a leaf lock, never held while the system is asked
    std::map<TimeZoneRecord, std::string> m_names QXA_GUARDED_BY(m_mutex);
};

}  // namespace qxa
