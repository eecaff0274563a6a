#include "platform/HostInfo.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/ThreadId.h"

namespace qxa {

std::string WindowsVersionText(uint32_t platform, uint32_t major, uint32_t minor, uint32_t productType,
                               const char* serviceText, uint32_t build) {
    const std::string service = serviceText ? serviceText : "";
    char buf[600];
    if (platform == 0) return "MS Win32s ";
    if (platform == 1) {
        const char second = service.size() > 1 ? service[1] : '\0';
        if (major == 4 && minor == 0) return std::string("MS Win95 ") + (second == 'C' || second == 'B' ? "OSR2 " : "");
        if (major == 4 && minor == 10) return std::string("MS Win98 ") + (second == 'A' ? "SE " : "");
        if (major == 4 && minor == 90) return "MS WinMe ";
        return {};
    }
    if (platform != 2) {
        std::snprintf(buf, sizeof buf, "Platform %u ", platform);
        return buf;
    }
    const bool workstation = productType == 1;
    const char* name = nullptr;
    if (major < 5)
        name = "MS WinNT ";
    else if (major == 5 && minor == 0)
        name = "MS Win2000 ";
    else if (major == 5 && minor == 1)
        name = "MS WinXP ";
    else if (major == 5 && minor == 2)
        name = "MS Win2003 ";
    else if (major == 6 && minor == 0)
        name = workstation ? "MS Vista " : "MS Win2008 ";
    else if (major == 6 && minor == 1)
        name = workstation ? "MS Win7 " : "MS Win2008 R2 ";
    else if (major == 6 && minor == 2)
        name = workstation ? "Windows 8 " : "WinSrv 2012 ";
    else if (major == 6 && minor == 3)
        name = workstation ? "Windows 8.1 " : "WinSrv 2012 R2 ";
    else if (major == 10 && minor == 0)
        name = workstation ? "Windows 10 " : "WinSrv 2016 ";
    std::string text;
    if (name) {
        text = name;
    } else {
        std::snprintf(buf, sizeof buf, "OS %u.%u.%u ", major, minor, productType);
        text = buf;
    }
    if (major <= 4)
        std::snprintf(buf, sizeof buf, "ver. %u.%u %.500s (Bld %u) ", major, minor, service.c_str(), build & 0xFFFF);
    else
        std::snprintf(buf, sizeof buf, "%.500s (Bld %u) ", service.c_str(), build & 0xFFFF);
    return text + buf;
}

std::string HostOsText() {
    utsname u{};
    if (uname(&u) != 0) return {};
    std::string text = std::string(u.sysname) + " " + u.release + " (" + u.machine + ") ";
    if (text.size() > 519) text.resize(519);
    return text;
}

size_t StoreHostAddresses(const std::vector<uint32_t>& found, uint32_t* addresses, size_t addressSlots) {
    if (!addresses || addressSlots == 0) return 0;
    const size_t n = std::min({found.size(), kHostAddressMax, addressSlots - 1});
    std::copy_n(found.begin(), n, addresses);
    addresses[n] = 0;
    return n;
}

uint64_t AdapterAddressValue(const std::vector<std::vector<uint8_t>>& adapters) {
    for (const auto& a : adapters) {
        const size_t len = std::min<size_t>(a.size(), 8);
        uint64_t v = 0;
        for (size_t i = 0; i < len; ++i) v |= uint64_t(a[i]) << (8 * (len - 1 - i));
        if (v != 0) return v;
    }
    return 0;
}

int32_t GetHostInfo(std::string& computerName, std::string& userName, std::string& osText, uint32_t* addresses,
                    size_t addressSlots, uint64_t& adapterAddress) {
    computerName.clear();
    userName.clear();
    osText.clear();
    adapterAddress = 0;
    if (addresses && addressSlots) addresses[0] = 0;

    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0) {
        computerName = host;
        computerName = computerName.substr(0, computerName.find('.'));  // the short name
        if (computerName.size() > kComputerNameMax) computerName.resize(kComputerNameMax);
    }

    passwd pw{};
    passwd* found = nullptr;
    std::vector<char> pwBuf(16384);
    if (getpwuid_r(geteuid(), &pw, pwBuf.data(), pwBuf.size(), &found) == 0 && found && found->pw_name) {
        userName = found->pw_name;
        if (userName.size() > kUserNameMax) userName.resize(kUserNameMax);
    }

    osText = HostOsText();

    ifaddrs* list = nullptr;
    if (getifaddrs(&list) == 0) {
        std::vector<uint32_t> v4;
        std::vector<std::vector<uint8_t>> macs;
        for (ifaddrs* i = list; i; i = i->ifa_next) {
            if (!i->ifa_addr || (i->ifa_flags & IFF_LOOPBACK)) continue;
            if (i->ifa_addr->sa_family == AF_INET) {
                const uint32_t a = reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr;
                if (std::find(v4.begin(), v4.end(), a) == v4.end()) v4.push_back(a);
            } else if (i->ifa_addr->sa_family == AF_PACKET) {
                const auto* ll = reinterpret_cast<const sockaddr_ll*>(i->ifa_addr);
                const size_t len = std::min<size_t>(ll->sll_halen, sizeof ll->sll_addr);
                macs.emplace_back(ll->sll_addr, ll->sll_addr + len);
            }
        }
        freeifaddrs(list);
        StoreHostAddresses(v4, addresses, addressSlots);
        adapterAddress = AdapterAddressValue(macs);
    }
    return 1;
}

namespace {

// "Key:   123 kB" lines of a /proc file, in bytes.
uint64_t ProcValue(const std::string& text, const char* key) {
    const std::string k = std::string("\n") + key + ":";
    const size_t at = ("\n" + text).find(k);
    if (at == std::string::npos) return 0;
    unsigned long long v = 0;
    std::sscanf(text.c_str() + at + k.size() - 1, "%llu", &v);
    return uint64_t(v) * 1024;
}

std::string ReadText(const char* path) {
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

}  // namespace

MemoryFigures& MemoryInfo(MemoryFigures& f) {
    f = MemoryFigures{};
    const std::string mem = ReadText("/proc/meminfo");
    f.totalVirtual = ProcValue(mem, "CommitLimit");
    f.usedVirtual = ProcValue(mem, "Committed_AS");
    f.totalRam = ProcValue(mem, "MemTotal");
    const uint64_t available = ProcValue(mem, "MemAvailable");
    f.usedRam = f.totalRam > available ? f.totalRam - available : 0;
    const std::string self = ReadText("/proc/self/status");
    f.usedVirtualPrivate = ProcValue(self, "VmData") + ProcValue(self, "VmStk");
    f.usedRamPrivate = ProcValue(self, "VmRSS");
    return f;
}

std::string MemoryInfoText(const MemoryFigures& f) {
    std::string s;
    s += "Total virtual memory:..........." + std::to_string(f.totalVirtual) + "\n";
    s += "Virtual memory used:............" + std::to_string(f.usedVirtual) + "\n";
    s += "Virtual memory used private:...." + std::to_string(f.usedVirtualPrivate) + "\n";
    s += "RAM total:......................" + std::to_string(f.totalRam) + "\n";
    s += "RAM used:......................." + std::to_string(f.usedRam) + "\n";
    s += "RAM used private:..............." + std::to_string(f.usedRamPrivate);
    return s;
}

void ModuleDirectory(std::string& out) {
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return;
    const std::string p(path, size_t(n));
    const size_t slash = p.rfind('/');
    if (slash == std::string::npos) return;
    out = p.substr(0, slash + 1);
}

bool SystemErrorText(uint32_t code, char* buffer, size_t size) {
    if (!buffer || size == 0) return false;
    buffer[0] = '\0';
    char tmp[512];
    const char* text = strerror_r(int(code), tmp, sizeof tmp);
    if (!text || std::strncmp(text, "Unknown error", 13) == 0) return false;
    size_t n = 0;
    for (; text[n] && n + 1 < size; ++n) buffer[n] = (text[n] == '\r' || text[n] == '\n') ? ' ' : text[n];
    buffer[n] = '\0';
    return true;
}

namespace {

uint64_t Counter() {
    return uint64_t(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

}  // namespace

ProfilingTimer::ProfilingTimer() : m_frequency(1000000000u) {}

void ProfilingTimer::Start(bool perThread, const char* name) {
    const uint32_t key = perThread ? platform::CurrentThreadId() : 0;
    const uint64_t now = Counter();
    auto it = m_records.find(key);
    if (it != m_records.end()) {
        if (it->second.name.empty() && name) it->second.name = name;
        if (it->second.start == 0) it->second.start = now;
        return;
    }
    Record r;
    r.start = now;
    if (name) r.name = name;
    m_records.emplace(key, std::move(r));
}

void ProfilingTimer::AddSample(Record& r, int64_t elapsed) {
    r.total += uint64_t(elapsed);
    ++r.samples;
    if (elapsed != 0 && elapsed < r.shortest) r.shortest = elapsed;
    if (elapsed > r.longest) r.longest = elapsed;
}

int64_t ProfilingTimer::Stop(bool perThread) {
    const uint64_t now = Counter();
    const uint32_t key = perThread ? platform::CurrentThreadId() : 0;
    auto it = m_records.find(key);
    if (it == m_records.end()) return 0;
    int64_t elapsed = 0;
    if (it->second.start != 0) {
        elapsed = int64_t(now - it->second.start);
        it->second.start = 0;
        AddSample(it->second, elapsed);
    }
    if (key != 0) AddSample(m_records[0], elapsed);
    return elapsed;
}

}  // namespace qxa
