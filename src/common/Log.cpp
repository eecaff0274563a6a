#include "common/Log.h"

#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <regex>
#include <stdexcept>

#include "common/LogWriter.h"
#include "common/TimeZone.h"
#include "platform/Cp1251Literal.h"
#include "platform/FatalSignal.h"
#include "platform/FsPath.h"
#include "platform/LogFile.h"
#include "platform/Mutex.h"
#include "platform/ThreadId.h"
#include "platform/ThreadName.h"
#include "platform/ZoneState.h"

namespace qxa {

using namespace platform::literals;

namespace xclog {

namespace {

// Whether the logs are open, and the lowest severity a traffic record needs: read
// by every record before anything is built. Constant-initialised, so they hold
// before any static of the library is made and after all are destroyed.
constinit std::atomic<bool> g_open{false};
constinit std::atomic<uint32_t> g_trafficFrom{0};

// Depth of the StrictLogging scopes of the calling thread.
thread_local int t_strictLogging = 0;

// Set once the process has begun to exit: from then on every record is written
// through, for no writer thread may be left to write it.
constinit std::atomic<bool> g_writeThrough{false};

constexpr const char* const kSeverityNames[] = {"trace", "debug", "info", "info",    "warning",
                                                "error", "fatal", "cmd",  "bad_cmd", "res"};

// "hhmmss.uuuuuu", stamped into the front of the line when it is written.
constexpr size_t kStampSize = 13;

using Clock = std::chrono::system_clock;

// A line of a batch: where it starts in the batch's text, and when it was made.
struct PendingLine {
    size_t offset;
    Clock::time_point time;
    int day = 0;  // yyyymmdd of its stamp, once stamped
};

// Each of the two files holds two buffers in memory, one filling
// while the other is written.
constexpr size_t kBufferSize = kQueueBound / 4;

// One of the two daily files. A record is stamped and copied into the filling
// buffer under the queue's lock, so that the lines of a file are in the order of
// their times and a line goes to the file of its own day; the writer thread hands
// the buffer to the system later. A record that does not fit, one of a new day,
// and one inside StrictLogging are written through: the caller writes what is
// queued and then its own line, so that memory stays bounded and the order holds.
class DayFile {
public:
    explicit DayFile(const char* suffix) : m_suffix(suffix) {}

    // The buffers are made at the first opening: a library that never opens its logs
    // (or whose memory is exhausted before) allocates nothing for them.
    void Open(const std::filesystem::path& directory) {
        platform::MutexLock file(m_fileMutex);
        WriteQueued();
        CloseFile();
        m_directory = directory;
        platform::BriefMutexLock lock(m_mutex);
        for (Buffer& buffer : m_buffers)
            if (!buffer.data) buffer.data = std::make_unique_for_overwrite<char[]>(kBufferSize);
        m_active = true;
    }

    // What was queued is written first; a record that comes later goes nowhere.
    void Close() {
        platform::MutexLock file(m_fileMutex);
        {
            platform::BriefMutexLock lock(m_mutex);
            m_active = false;
        }
        WriteQueued();
        CloseFile();
    }

    // Queues the line (with a blank stamp); writes it through when `through`.
    void Write(std::string& line, bool through) {
        if (!through) {
            platform::BriefMutexLock lock(m_mutex);
            if (!m_active) return;  // closed since the caller looked
            const Clock::time_point now = Clock::now();
            const int day = Stamp(line.data(), now);
            if (Queue(line, day)) {
                m_last = now;
                return;
            }
        }
        platform::MutexLock file(m_fileMutex);
        int day = 0;
        {
            platform::BriefMutexLock lock(m_mutex);
            if (!m_active) return;
            const Clock::time_point now = Clock::now();
            m_last = now;
            day = Stamp(line.data(), now);
            TakeFilling();
        }
        WriteTaken();
        Emit(line, day);
    }

    // Lines collected by a batch, with blank stamps. Each is stamped with the time it
    // was made, or the time of the file's last line if that is later, so that the lines
    // of a file stay in the order of their times.
    void WriteBatch(std::string& text, std::vector<PendingLine>& lines) {
        {
            platform::BriefMutexLock lock(m_mutex);
            if (!m_active) return;
            if (StampBatch(text, lines)) return;
        }
        platform::MutexLock file(m_fileMutex);
        {
            platform::BriefMutexLock lock(m_mutex);
            if (!m_active) return;
            StampBatch(text, lines, false);
            TakeFilling();
        }
        WriteTaken();
        // One system call per day, should the batch cross midnight.
        size_t chunk = 0;
        for (size_t i = 1; i < lines.size(); ++i) {
            if (lines[i].day == lines[i - 1].day) continue;
            Emit(std::string_view(text).substr(chunk, lines[i].offset - chunk), lines[i - 1].day);
            chunk = lines[i].offset;
        }
        if (chunk < text.size()) Emit(std::string_view(text).substr(chunk), lines.back().day);
    }

    // Writes what is queued; a failure drops it.
    void Drain() noexcept {
        if (!HasQueued()) return;
        platform::MutexLock file(m_fileMutex);
        WriteQueued();
    }

    // Both buffers: against a caller's store of its line's size, whichever one fills.
    bool HasQueued() const noexcept {
        return m_buffers[0].size.load(std::memory_order_seq_cst) != 0 ||
               m_buffers[1].size.load(std::memory_order_seq_cst) != 0;
    }

    size_t QueuedBytes() const noexcept {
        return m_buffers[0].size.load(std::memory_order_relaxed) + m_buffers[1].size.load(std::memory_order_relaxed);
    }

    // From the fatal-signal hook: whatever is in memory to the open file, without a
    // lock. The buffer being written goes first, then the filling one, whole lines
    // only. A buffer the writer was handing to the system just then may be written
    // twice: a line twice is better than none.
    void WriteForCrash() noexcept {
        const int fd = m_crashFd.load(std::memory_order_acquire);
        if (fd < 0) return;
        const int filling = m_filling.load(std::memory_order_acquire);
        if (m_writing.load(std::memory_order_acquire)) {
            const Buffer& other = m_buffers[1 - filling];
            platform::LogFile::WriteAll(fd, other.data.get(), other.size.load(std::memory_order_acquire));
        }
        const Buffer& buffer = m_buffers[filling];
        platform::LogFile::WriteAll(fd, buffer.data.get(), buffer.size.load(std::memory_order_acquire));
    }

private:
    struct Buffer {
        std::unique_ptr<char[]> data;
        std::atomic<size_t> size{0};  // of whole lines
        int day = 0;                  // yyyymmdd of its lines
    };

    // Into the filling buffer if it has room and holds the same day's lines.
    bool Queue(std::string_view line, int day) QXA_REQUIRES(m_mutex) {
        Buffer& buffer = m_buffers[m_filling.load(std::memory_order_relaxed)];
        const size_t used = buffer.size.load(std::memory_order_relaxed);
        if (line.size() > kBufferSize - used || (used != 0 && buffer.day != day)) return false;
        if (used == 0) buffer.day = day;
        std::memcpy(buffer.data.get() + used, line.data(), line.size());
        buffer.size.store(used + line.size(), std::memory_order_seq_cst);
        return true;
    }

    // Stamps the batch's lines; with `queue`, queues it whole if it fits, else leaves
    // m_last as it was and answers false.
    bool StampBatch(std::string& text, std::vector<PendingLine>& lines, bool queue = true) QXA_REQUIRES(m_mutex) {
        Clock::time_point last = m_last;
        for (PendingLine& line : lines) {
            if (line.time > last) last = line.time;
            line.day = Stamp(text.data() + line.offset, last);
        }
        if (queue && (lines.front().day != lines.back().day || !Queue(text, lines.front().day))) return false;
        m_last = last;
        return true;
    }

    // The filling buffer becomes the one being written (the other is empty: it is
    // only filled again once written, under the file's lock).
    void TakeFilling() QXA_REQUIRES(m_fileMutex, m_mutex) {
        const int filling = m_filling.load(std::memory_order_relaxed);
        if (m_buffers[filling].size.load(std::memory_order_relaxed) == 0) return;
        m_writing.store(true, std::memory_order_release);
        m_filling.store(1 - filling, std::memory_order_release);
    }

    // Writes the buffer taken, if any, and empties it; a failure drops its lines.
    void WriteTaken() noexcept QXA_REQUIRES(m_fileMutex) {
        if (!m_writing.load(std::memory_order_relaxed)) return;
        Buffer& taken = m_buffers[1 - m_filling.load(std::memory_order_relaxed)];
        // While the fatal-signal hook writes the buffers the writer leaves them alone;
        // once the hooks have run (a host that recovered from the signal) it goes on.
        if (!platform::FatalSignalInProgress()) {
            try {
                Emit(std::string_view(taken.data.get(), taken.size.load(std::memory_order_relaxed)), taken.day);
            } catch (...) {
                // Dropped as a single record's failure is: the work logged has been done.
            }
        }
        taken.size.store(0, std::memory_order_release);
        m_writing.store(false, std::memory_order_release);
    }

    void WriteQueued() noexcept QXA_REQUIRES(m_fileMutex) {
        {
            platform::BriefMutexLock lock(m_mutex);
            TakeFilling();
        }
        WriteTaken();
    }

    void CloseFile() QXA_REQUIRES(m_fileMutex) {
        m_crashFd.store(-1, std::memory_order_release);
        m_file.Close();
    }

    void Emit(std::string_view line, int day) QXA_REQUIRES(m_fileMutex) {
        if (!m_file.IsOpen() || day != m_day) {
            char name[32];
            std::snprintf(name, sizeof name, "%08d%s", day, m_suffix);
            m_path = m_directory / name;
            CloseFile();
            if (const std::error_code ec = m_file.Open(m_path)) throw Failure(ec, "Failed to open file for writing");
            m_day = day;
            m_crashFd.store(m_file.Descriptor(), std::memory_order_release);
        }
        if (const std::error_code ec = m_file.Append(line)) {
            CloseFile();  // opened again by the next record
            throw Failure(ec, "Failed to write to file");
        }
    }

    std::system_error Failure(std::error_code ec, const char* what) const QXA_REQUIRES(m_fileMutex) {
        return std::system_error(ec, std::string(what) + " \"" + platform::PathToCp1251(m_path) + "\"");
    }

    // Writes the local time into the stamp's bytes; answers the local date as yyyymmdd.
    int Stamp(char* out, Clock::time_point now) QXA_REQUIRES(m_mutex) {
        using namespace std::chrono;
        const auto seconds = floor<std::chrono::seconds>(now);
        const int micros = static_cast<int>(duration_cast<microseconds>(now - seconds).count());
        const int64_t second = seconds.time_since_epoch().count();
        // Read before the conversion: a change of zone made during it then shows as a
        // change at the next line, not as a stale second kept under the new zone.
        const platform::ZoneState zone = platform::CurrentZoneState();
        if (second != m_second.second || !(zone == m_second.zone)) {
            std::tm local{};
            if (!LocalBrokenDown(second, local)) local = std::tm{};
            char* at = m_second.hhmmss;
            Put(at, local.tm_hour, 2);
            Put(at, local.tm_min, 2);
            Put(at, local.tm_sec, 2);
            m_second.day = (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
            m_second.second = second;
            m_second.zone = zone;
        }
        std::memcpy(out, m_second.hhmmss, sizeof m_second.hhmmss);
        out += sizeof m_second.hhmmss;
        *out++ = '.';
        PutMicros(out, micros);
        return m_second.day;
    }

    static void Put(char*& out, int value, int digits) {
        for (int i = digits - 1; i >= 0; --i, value /= 10) out[i] = static_cast<char>('0' + value % 10);
        out += digits;
    }

    // Six digits, two at a time.
    static void PutMicros(char* out, int value) {
        static constexpr char kPairs[] =
            "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
            "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
            "8081828384858687888990919293949596979899";
        const int high = value / 10000, middle = value / 100 % 100, low = value % 100;
        std::memcpy(out, kPairs + 2 * high, 2);
        std::memcpy(out + 2, kPairs + 2 * middle, 2);
        std::memcpy(out + 4, kPairs + 2 * low, 2);
    }

    const char* const m_suffix;
    // Held while the file is written: by the writer thread, or by a caller that
    // writes through. Taken before m_mutex, never while holding it.
    platform::Mutex m_fileMutex;
    std::filesystem::path m_directory QXA_GUARDED_BY(m_fileMutex);
    std::filesystem::path m_path QXA_GUARDED_BY(m_fileMutex);  // of the open file, or of the last one tried
    platform::LogFile m_file QXA_GUARDED_BY(m_fileMutex);
    int m_day QXA_GUARDED_BY(m_fileMutex) = 0;  // yyyymmdd of the open file
    // The open file for the fatal-signal hook, which takes no lock.
    std::atomic<int> m_crashFd{-1};

    // The queue's lock: held for the stamp and the copy of a line, a fraction of a
    // microsecond, by the command thread and the callback thread alike.
    platform::BriefMutex m_mutex;
    bool m_active QXA_GUARDED_BY(m_mutex) = false;
    Clock::time_point m_last QXA_GUARDED_BY(m_mutex);  // stamp of the last line queued
    // The buffer being filled (changed under both locks, read by the hook), and
    // whether the other is being written (changed under the file's lock).
    Buffer m_buffers[2];
    std::atomic<int> m_filling{0};
    std::atomic<bool> m_writing{false};
    // The local time of the last stamp's second: the C library's conversion costs more
    // than the rest of a line, and most lines share their second with the one before.
    struct SecondStamp {
        int64_t second = INT64_MIN;
        platform::ZoneState zone;
        char hhmmss[6] = {};
        int day = 0;  // yyyymmdd
    };
    SecondStamp m_second QXA_GUARDED_BY(m_mutex);
};

void AppendPadded(std::string& line, uint32_t value) {
    char digits[16];
    char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    for (auto n = end - digits; n < 4; ++n) line += '0';
    line.append(digits, end);
}

// " [pid] [": the process's id, taken once.
std::string ProcessColumn() {
    std::string text = " [";
    AppendPadded(text, platform::CurrentProcessId());
    return text + "] [";
}

struct DayFiles {
    const std::string processColumn = ProcessColumn();
    DayFile general{"_dsp.log"};
    DayFile traffic{"_xdf.log"};
    LogWriter writer{[this] { DrainAll(); }, [this] { return general.HasQueued() || traffic.HasQueued(); }};
    // Orders the opening and closing of the logs (and the writer's start and stop).
    platform::Mutex lifecycle;

    void DrainAll() noexcept {
        general.Drain();
        traffic.Drain();
    }
};

// Never destroyed: the application object logs while it is destroyed at unload, and
// a callback thread let go at exit may still log while the statics go.
DayFiles& Files() {
    union Storage {
        Storage() : files() {}
        ~Storage() {}
        DayFiles files;
    };
    static Storage storage;
    return storage.files;
}

// "] <severity>": what follows the thread's column, for every named severity.
constexpr std::string_view kSeverityColumns[] = {"] <trace>", "] <debug>", "] <info>", "] <info>",    "] <warning>",
                                                 "] <error>", "] <fatal>", "] <cmd>",  "] <bad_cmd>", "] <res>"};
static_assert(std::size(kSeverityColumns) == std::size(kSeverityNames));

// A byte a terminal would act on rather than show: C0 controls and DEL.
bool IsControl(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
}

bool HoldsControl(std::string_view text) {
    for (const char c : text)
        if (IsControl(c)) return true;
    return false;
}

// The text and the line's end. A record is one line, whatever its text holds: a CR,
// LF or tab inside it is written as the two characters \r, \n or \t, so that neither
// a command nor an error text can start a line that reads as one of ours; a final LF
// of the text is written the same way. Any other control byte (ESC, BEL, DEL, ...)
// becomes \xHH: a server's text shown in a terminal must not drive it.
void AppendOneLine(std::string& line, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    for (const char c : text) {
        if (!IsControl(c)) {
            line += c;
        } else if (c == '\n') {
            line += "\\n";
        } else if (c == '\r') {
            line += "\\r";
        } else if (c == '\t') {
            line += "\\t";
        } else {
            const auto u = static_cast<unsigned char>(c);
            const char escaped[] = {'\\', 'x', kHex[u >> 4], kHex[u & 0xF]};
            line.append(escaped, sizeof escaped);
        }
    }
    line += '\n';
}

// The calling thread's id of at least four digits, written once per id: the id is
// asked of the cache at every record (a fork's child has a new one), its digits not.
struct ThreadDigits {
    uint32_t id = 0;
    uint8_t size = 0;
    char text[15] = {};
};
thread_local ThreadDigits t_threadDigits;

// The calling thread's name, or its id. The name lives in the calling thread's slot;
// an empty name is shown as empty.
std::string_view ThreadColumn() {
    if (const char* name = platform::CurrentThreadName()) return name;
    const uint32_t id = platform::CurrentThreadId();
    ThreadDigits& digits = t_threadDigits;
    if (digits.size == 0 || digits.id != id) {
        char* const end = std::to_chars(digits.text + 4, digits.text + sizeof digits.text, id).ptr;
        char* begin = digits.text + 4;
        while (end - begin < 4) *--begin = '0';
        std::memmove(digits.text, begin, static_cast<size_t>(end - begin));
        digits.size = static_cast<uint8_t>(end - begin);
        digits.id = id;
    }
    return std::string_view(digits.text, digits.size);
}

// "] <severity>", a severity without a name as its number, written into `digits`.
std::string_view SeverityColumn(SeverityLevel level, char (&digits)[24]) {
    const uint32_t value = static_cast<uint32_t>(level);
    if (value < std::size(kSeverityColumns)) return kSeverityColumns[value];
    std::memcpy(digits, "] <", 3);
    char* end = std::to_chars(digits + 3, digits + sizeof digits - 1, value).ptr;
    *end++ = '>';
    return std::string_view(digits, static_cast<size_t>(end - digits));
}

// hhmmss.uuuuuu [pid] [thread name or id] <severity> [direction] message
// The time stamp is left blank for DayFile; the direction only on traffic.
void AppendLine(std::string& line, const std::string& processColumn, SeverityLevel level, const char* direction,
                std::string_view text) {
    char severityDigits[24];
    const std::string_view thread = ThreadColumn();
    const std::string_view severity = SeverityColumn(level, severityDigits);
    const char directionColumn[4] = {' ', '[', direction ? *direction : ' ', ']'};
    const size_t directionSize = direction ? sizeof directionColumn : 0;
    // Most texts hold no control byte: one scan, then the line is made in one piece.
    const bool plain = !HoldsControl(text);
    const size_t head = kStampSize + processColumn.size() + thread.size() + severity.size() + directionSize + 1;
    const size_t start = line.size();
    line.resize(start + head + (plain ? text.size() + 1 : 0));
    char* out = line.data() + start;
    const auto put = [&out](const char* data, size_t size) {
        std::memcpy(out, data, size);
        out += size;
    };
    std::memset(out, ' ', kStampSize);
    out += kStampSize;
    put(processColumn.data(), processColumn.size());
    put(thread.data(), thread.size());
    put(severity.data(), severity.size());
    put(directionColumn, directionSize);
    *out++ = ' ';
    if (plain) {
        put(text.data(), text.size());
        *out = '\n';
    } else {
        AppendOneLine(line, text);
    }
}

// The records of a LogBatch scope of this thread, per file (general, traffic).
struct ThreadBatch {
    int depth = 0;
    std::string text[2];
    std::vector<PendingLine> lines[2];
};
thread_local ThreadBatch t_batch;

// A batch's text is kept for the next one, unless a large record made it large.
constexpr size_t kKeptBatchCapacity = 64 * 1024;

void FlushBatch(ThreadBatch& batch) noexcept {
    DayFiles& files = Files();
    DayFile* const targets[2] = {&files.general, &files.traffic};
    for (int i = 0; i < 2; ++i) {
        if (batch.lines[i].empty()) continue;
        try {
            targets[i]->WriteBatch(batch.text[i], batch.lines[i]);
            files.writer.Notify();
        } catch (...) {
            // Dropped as a single record's failure is: the work logged has been done.
        }
        batch.lines[i].clear();
        if (batch.text[i].capacity() > kKeptBatchCapacity)
            std::string().swap(batch.text[i]);
        else
            batch.text[i].clear();
    }
}

// A log file that cannot be written (a full disk, a removed directory) must not fail
// the work being logged: a command that ran, a delivery, a shutdown. The failure is
// dropped, except inside a StrictLogging scope, where it is passed on to the caller.
void WriteRecord(SeverityLevel level, const char* direction, std::string_view text) {
    try {
        DayFiles& files = Files();
        ThreadBatch& batch = t_batch;
        if (batch.depth > 0 && t_strictLogging == 0) {
            const int file = direction ? 1 : 0;
            std::string& batchText = batch.text[file];
            const size_t offset = batchText.size();
            try {
                AppendLine(batchText, files.processColumn, level, direction, text);
                batch.lines[file].push_back({offset, Clock::now()});
            } catch (...) {
                batchText.resize(offset);  // no half line left behind
                throw;
            }
            return;
        }
        // A local text, not one kept per thread: the library logs while the process
        // exits, after the thread's own objects are gone.
        std::string line;
        AppendLine(line, files.processColumn, level, direction, text);
        const bool strict = t_strictLogging > 0;
        (direction ? files.traffic : files.general)
            .Write(line, strict || g_writeThrough.load(std::memory_order_acquire));
        if (!strict) files.writer.Notify();
    } catch (...) {
        if (t_strictLogging > 0) throw;
    }
}

void WriteGeneral(SeverityLevel level, std::string_view text) {
    if (g_open.load(std::memory_order_acquire)) WriteRecord(level, nullptr, text);
}

// Valid calendar dates of the range the date library accepts; anything else is no date.
bool DaysFromDigits(const std::string& digits, int64_t& days) {
    const int y = std::stoi(digits.substr(0, 4));
    const unsigned m = static_cast<unsigned>(std::stoi(digits.substr(4, 2)));
    const unsigned d = static_cast<unsigned>(std::stoi(digits.substr(6, 2)));
    if (y < 1400 || y > 9999) return false;
    const std::chrono::year_month_day ymd{std::chrono::year(y), std::chrono::month(m), std::chrono::day(d)};
    if (!ymd.ok()) return false;
    days = std::chrono::sys_days(ymd).time_since_epoch().count();
    return true;
}

std::vector<CleanupFailure> Cleanup(const std::string& directory, uint16_t lifetimeDays,
                                    const std::function<int64_t()>& today) {
    namespace fs = std::filesystem;
    const fs::path dir = platform::PathFromCp1251(directory);
    std::error_code ec;
    const fs::file_status st = fs::status(dir, ec);
    if (!fs::exists(st)) throw std::invalid_argument(std::string(u8"Указанный путь не существует"_w1251));
    if (!fs::is_directory(st))
        throw std::invalid_argument(std::string(u8"Указанный путь не является директорией"_w1251));

    static const std::regex pattern("([0-9]{8})_(?:dsp|ts|xdf)\\.log", std::regex::ECMAScript);
    std::vector<CleanupFailure> failures;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
        std::error_code typeError;
        if (!entry.is_regular_file(typeError)) continue;  // follows links
        const std::string name = entry.path().filename().native();
        std::smatch match;
        if (!std::regex_match(name, match, pattern)) continue;
        int64_t fileDays = 0;
        // A stray name such as 20241399_dsp.log is not a log of ours: leave it.
        if (!DaysFromDigits(match[1].str(), fileDays)) continue;
        const int64_t age = today() - fileDays;
        if (age <= lifetimeDays) continue;
        std::error_code removeError;
        if (!fs::remove(entry.path(), removeError) || removeError) {
            if (!removeError) removeError = std::make_error_code(std::errc::no_such_file_or_directory);
            failures.push_back({"Failed to remove file \"" + platform::PathToCp1251(entry.path()) + "\"", removeError});
        }
    }
    return failures;
}

// What is in memory when the process dies of a fatal signal.
void WriteForCrash(int) noexcept {
    DayFiles& files = Files();
    files.general.WriteForCrash();
    files.traffic.WriteForCrash();
}

// At a normal exit, what is queued is written and every later record is written
// through: the host's exit() does not wait for threads of ours.
struct ExitFlush {
    ~ExitFlush() {
        g_writeThrough.store(true, std::memory_order_release);
        Files().DrainAll();
    }
};

// The fatal-signal hook and the exit flush, once, at the first opening of the logs.
void WatchTheEnd() {
    static const ExitFlush exitFlush;
    static const bool hooked = platform::AddFatalSignalHook(&WriteForCrash);
    (void)hooked;
}

}  // namespace

std::ostream& SeverityToText(std::ostream& out, SeverityLevel level) {
    const uint32_t value = static_cast<uint32_t>(level);
    if (value < std::size(kSeverityNames)) return out << kSeverityNames[value];
    return out << value;
}

std::ostream& operator<<(std::ostream& out, SeverityLevel level) { return SeverityToText(out, level); }

StrictLogging::StrictLogging() { ++t_strictLogging; }
LogBatch::LogBatch() noexcept { ++t_batch.depth; }
LogBatch::~LogBatch() {
    ThreadBatch& batch = t_batch;
    if (--batch.depth == 0) FlushBatch(batch);
}
StrictLogging::~StrictLogging() { --t_strictLogging; }

void Write(Logger&, SeverityLevel level, std::string_view text) { WriteGeneral(level, text); }

void Log(SeverityLevel level, std::string_view text) { WriteGeneral(level, text); }

void WriteQuietly(Logger& logger, SeverityLevel level, std::string_view text) noexcept {
    try {
        Write(logger, level, text);
    } catch (...) {
    }
}

void LogQuietly(SeverityLevel level, std::string_view text) noexcept {
    try {
        Log(level, text);
    } catch (...) {
    }
}

bool TrafficLogged(SeverityLevel level) noexcept {
    return g_open.load(std::memory_order_acquire) &&
           static_cast<uint32_t>(level) >= g_trafficFrom.load(std::memory_order_relaxed);
}

void LogTraffic(SeverityLevel level, char direction, std::string_view text) {
    if (TrafficLogged(level)) WriteRecord(level, &direction, text);
}

SeverityLevel MessageKindSeverity(uint32_t kind) { return kind >= 1 && kind <= 7 ? info_event : info; }

void SetSeverityFilter(uint32_t level) {
    // The lowest severity that passes: above warning, above info_event, above info, all.
    static const uint32_t lowest[] = {warning + 1, info_event + 1, info + 1, 0};
    if (level >= std::size(lowest)) return;
    g_trafficFrom.store(lowest[level], std::memory_order_relaxed);
}

void InitLogSinks(const std::string& directory, uint32_t level) {
    DayFiles& files = Files();
    platform::MutexLock lock(files.lifecycle);
    SetSeverityFilter(level);
    const std::filesystem::path dir = platform::PathFromCp1251(directory);
    files.traffic.Open(dir);
    files.general.Open(dir);
    WatchTheEnd();
    if (!g_writeThrough.load(std::memory_order_acquire)) files.writer.Start();
    g_open.store(true, std::memory_order_release);
}

void RemoveAllSinks() {
    DayFiles& files = Files();
    platform::MutexLock lock(files.lifecycle);
    g_open.store(false, std::memory_order_release);
    files.writer.Stop();
    files.general.Close();
    files.traffic.Close();
}

void FlushLogs() noexcept { Files().DrainAll(); }

size_t QueuedLogBytes() noexcept {
    DayFiles& files = Files();
    return files.general.QueuedBytes() + files.traffic.QueuedBytes();
}

Record::Record(SeverityLevel level) : m_level(level) {
    if (!g_open.load(std::memory_order_acquire)) return;
    try {
        m_stream.emplace();
    } catch (...) {
        if (t_strictLogging > 0) throw;
    }
}

void Record::Commit() {
    m_done = true;
    WriteGeneral(m_level, m_stream->view());
}

int64_t LocalTodayDays() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const std::chrono::year_month_day ymd{std::chrono::year(local.tm_year + 1900),
                                          std::chrono::month(static_cast<unsigned>(local.tm_mon + 1)),
                                          std::chrono::day(static_cast<unsigned>(local.tm_mday))};
    return std::chrono::sys_days(ymd).time_since_epoch().count();
}

std::vector<CleanupFailure> CleanupLogFiles(const std::string& directory, uint16_t lifetimeDays) {
    return Cleanup(directory, lifetimeDays, &LocalTodayDays);
}

std::vector<CleanupFailure> CleanupLogFiles(const std::string& directory, uint16_t lifetimeDays, int64_t todayDays) {
    return Cleanup(directory, lifetimeDays, [todayDays] { return todayDays; });
}

}  // namespace xclog

}  // namespace qxa
