#pragma once
// What the login tells the server about the workstation, the process's memory
// figures, and a few diagnostic helpers.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qxa {

// The record's limits.
constexpr size_t kComputerNameMax = 15;
constexpr size_t kUserNameMax = 256;
constexpr size_t kHostAddressMax = 4;

// Fills the login's host record: the computer name (at most 15 characters),
// the user name (at most 256), a text naming the system, up to four IPv4
// addresses in network byte order followed by a 0 entry (`addressSlots` is the
// array's size, at least 1), and the first non-zero adapter address as a
// big-endian number. What cannot be read is left empty or 0. Returns 1.
int32_t GetHostInfo(std::string& computerName, std::string& userName, std::string& osText, uint32_t* addresses,
                    size_t addressSlots, uint64_t& adapterAddress);

// The system text of an operating-system version record, in the form the
// server knows: "MS Win7 Service Pack 1 (Bld 7601) ".
std::string WindowsVersionText(uint32_t platform, uint32_t major, uint32_t minor, uint32_t productType,
                               const char* serviceText, uint32_t build);
// The system text of this host: "Linux <release> (<machine>) ".
std::string HostOsText();
// Up to four addresses (fewer when the array is smaller) and the 0 entry; the count stored.
size_t StoreHostAddresses(const std::vector<uint32_t>& found, uint32_t* addresses, size_t addressSlots);
// The first adapter address that is not all zero, its first (up to) 8 bytes
// read as a big-endian number; 0 when there is none.
uint64_t AdapterAddressValue(const std::vector<std::vector<uint8_t>>& adapters);

struct MemoryFigures {
    uint64_t totalVirtual = 0;        // commit limit
    uint64_t usedVirtual = 0;         // committed
    uint64_t usedVirtualPrivate = 0;  // the process's private bytes
    uint64_t totalRam = 0;
    uint64_t usedRam = 0;
    uint64_t usedRamPrivate = 0;  // the process's resident set
};
MemoryFigures& MemoryInfo(MemoryFigures& figures);
std::string MemoryInfoText(const MemoryFigures& figures);

// The directory of the host program with a trailing "/"; untouched when unknown.
void ModuleDirectory(std::string& out);
// The system's text of an error number on one line; false for an unknown one.
bool SystemErrorText(uint32_t code, char* buffer, size_t size = 512);

// Accumulates elapsed times per thread (or overall, key 0).
class ProfilingTimer {
public:
    struct Record {
        uint64_t start = 0;  // 0: not running
        uint64_t total = 0;
        uint32_t samples = 0;
        int64_t shortest = INT64_MAX;
        int64_t longest = 0;
        std::string name;
    };
    ProfilingTimer();
    void Start(bool perThread, const char* name = nullptr);
    // The elapsed counts of this run (0 when it was not running).
    int64_t Stop(bool perThread);
    void Clear() { m_records.clear(); }
    uint64_t Frequency() const { return m_frequency; }
    const std::map<uint32_t, Record>& Records() const { return m_records; }

private:
    static void AddSample(Record& r, int64_t elapsed);
    uint64_t m_frequency;
    std::map<uint32_t, Record> m_records;
};

}  // namespace qxa
