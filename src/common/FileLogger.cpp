/*
 * Turns each record into a prefixed line and hands it to a sink, a file, the console and the
 * debugger. Log, VPrintf and Dump first test the level against the file level, then build prefix
 * and text in a buffer of the calling thread, and Finish distributes them. File bytes are appended
 * directly under the file mutex or, in an asynchronous logger, copied into one of two buffers that
 * Drain empties on the writer thread. Locks are taken in one order, the process-wide writer lock
 * first and then the buffer or file mutex. At destruction the close line must be written before
 * the writer stops, and the file closes last.
 */
#include "common/FileLogger.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <thread>

#include "platform/Debugger.h"
#include "platform/TextCase.h"

namespace qxa {

namespace filelog {

namespace {

// A null entry in `names` means there is no further name, and LevelFromName skips it.
struct LevelName {
    const char* tag;
    const char* names[2];
};

// The row index is the level, so the order of the rows is part of the meaning: "err" and "error"
// both give 3, and "warn" gives 5.
constexpr LevelName kLevels[] = {
    {"Non", {"none", nullptr}},  {"Sys", {"system", nullptr}},   {"Stp", {"stop", "start"}},
    {"Err", {"error", nullptr}}, {"Aud", {"audit", nullptr}},    {"Wrn", {"warning", "warn"}},
    {"Inf", {"info", nullptr}},  {"Sta", {"stat", "statistic"}}, {"Log", {nullptr, nullptr}},
    {"Dmp", {"dump", nullptr}},  {"Dbg", {"debug", nullptr}},    {"All", {nullptr, nullptr}},
};

constexpr int32_t kTagLength = 3;
constexpr const char* kLineEnd = "\r\n";

// Serialises the asynchronous writes of every logger, the start of their writers too.
platform::Mutex g_writerLock;

// The constructor adds 1 to the value fetched, so serials start at 1 and 0 can mean an empty cache
// in ThreadBuffer.
std::atomic<uint64_t> g_loggerSerial{0};

platform::Mutex g_defaultMutex;
ILogger* g_default QXA_GUARDED_BY(g_defaultMutex) = nullptr;

}  // namespace

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::tm LocalParts(int64_t ms) {
    const time_t seconds = static_cast<time_t>(ms / 1000);
    std::tm parts{};
    if (!localtime_r(&seconds, &parts)) parts = std::tm{};
    return parts;
}

const char* LevelTag(uint32_t level) { return level < std::size(kLevels) ? kLevels[level].tag : "???"; }

// Null and unknown names also give 0, the level of "none", so the result alone does not tell a
// caller that the name was wrong.
uint32_t LevelFromName(const char* name) {
    if (!name) return 0;
    for (uint32_t level = 0; level < std::size(kLevels); ++level) {
        if (platform::CompareNoCase(name, kLevels[level].tag) == 0) return level;
        for (const char* n : kLevels[level].names)
            if (n && platform::CompareNoCase(name, n) == 0) return level;
    }
    return 0;
}

// One thread's line: its prefix is kept while the millisecond stays the same.
struct Logger::LineBuffer {
    std::thread::id owner;
    int32_t records = 0;
    // No prefix has been built yet. Prefix also checks `records`, so a clock that really returns
    // -1 still gets its first prefix built.
    int64_t prefixTick = -1;
    int32_t prefixLevel = -1;
    // Set while this thread is inside OnRecord, so that a sink which logs to the same logger is
    // not called again from within itself.
    bool insideSink = false;
    std::string prefix;
    std::string text;
};

// The writer gets Drain as its work and HasPending as its test for work. Its Start is called by
// the first asynchronous write, not here.
Logger::Logger(ILogSink* sink, bool asynchronous, bool shortPrefix)
    : m_processId(SysProcessId()),
      m_shortPrefix(shortPrefix),
      m_sink(sink),
      m_asynchronous(asynchronous),
      m_clock(NowMs),
      m_writer([this] { Drain(); }, [this] { return HasPending(); }, "<LogWr>"),
      m_serial(g_loggerSerial.fetch_add(1) + 1) {}

Logger::~Logger() {
    // This goes through the normal write path, so it has to come before StopWriter: once the state
    // is 0, asynchronous writes are dropped. A file level below 2 suppresses the line.
    if (m_fileOpen.load()) Printf(kOwnLineLevel, "close log: %s\r\n", m_path.c_str());
    StopWriter();
    {
        platform::MutexLock lock(m_fileMutex);
        m_file.Close();
    }
}

bool Logger::Open(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    const std::string full = ec ? path : absolute.string();
    {
        platform::MutexLock lock(m_fileMutex);
        // A result other than zero from the file's Open means failure; the logger then stays
        // without an open file and Finish skips the file step.
        if (m_file.Open(full)) return false;
    }
    // Only the remembered path is cut to 259 characters; the file itself was opened with the full
    // one.
    m_path = full.substr(0, 259);
    // Set before the "open log" line, because Finish writes to the file only when this flag is
    // set.
    m_fileOpen.store(true);
    Printf(kOwnLineLevel, "open log: %s", m_path.c_str());
    return true;
}

// Returns the level in force before the call. Since 99 means "read only", it cannot be set as a
// level.
int32_t Logger::SetFileLevel(int32_t level) {
    return level == kReadLevel ? m_fileLevel.load() : m_fileLevel.exchange(level);
}

int32_t Logger::SetConsoleLevel(int32_t level) {
    return level == kReadLevel ? m_consoleLevel.load() : m_consoleLevel.exchange(level);
}

// Finds the calling thread's line buffer, creating it on first use. The cache remembers one logger
// per thread, so a thread that alternates between two loggers takes the mutex and searches the
// list at each change. Buffers stay until the logger is destroyed, and a later thread that is
// given the same id takes over the old buffer.
Logger::LineBuffer& Logger::ThreadBuffer() {
    thread_local uint64_t cachedSerial = 0;
    thread_local LineBuffer* cachedLine = nullptr;
    // The cached pointer is followed without a lock. That works because the list holds the buffers
    // by unique_ptr, so their addresses survive its growth, and because a destroyed logger's
    // serial never matches a new one.
    if (cachedSerial == m_serial) return *cachedLine;
    const std::thread::id me = std::this_thread::get_id();
    platform::MutexLock lock(m_linesMutex);
    LineBuffer* line = nullptr;
    for (const auto& l : m_lines)
        if (l->owner == me) line = l.get();
    if (!line) {
        m_lines.push_back(std::make_unique<LineBuffer>());
        line = m_lines.back().get();
        line->owner = me;
    }
    cachedSerial = m_serial;
    cachedLine = line;
    return *line;
}

// Rebuilds the prefix only when the millisecond has changed. Within the same millisecond at most
// the tag is replaced, which saves the time conversion and the formatting.
void Logger::Prefix(LineBuffer& line, uint32_t level) {
    const int64_t now = m_clock();
    ++line.records;
    if (line.records > 1 && now == line.prefixTick) {
        if (static_cast<int32_t>(level) != line.prefixLevel) {
            // The prefix ends in the tag and one space. "093005.007 Err " has 15 characters, so
            // the tag starts at 15 - 1 - 3 = 11.
            const std::size_t at = line.prefix.size() - 1 - kTagLength;
            line.prefix.replace(at, kTagLength, LevelTag(level));
            line.prefixLevel = static_cast<int32_t>(level);
        }
        return;
    }
    const std::tm t = LocalParts(now);
    // The second remainder keeps the value within 0 to 999 for times before 1970 too: -1 gives
    // 999.
    const int ms = static_cast<int>(((now % 1000) + 1000) % 1000);
    char text[160];
    if (m_shortPrefix)
        std::snprintf(text, sizeof text, "%02d%02d%02d.%03d %s ", t.tm_hour, t.tm_min, t.tm_sec, ms, LevelTag(level));
    else
        std::snprintf(text, sizeof text, "%02d%02d%02d-%02d%02d%02d.%03d %u\t%s\t%s ", t.tm_year % 100, t.tm_mon + 1,
                      t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, ms, m_processId, SysGetThreadName(), LevelTag(level));
    line.prefix = text;
    line.prefixTick = now;
    line.prefixLevel = static_cast<int32_t>(level);
}

// Each destination has its own flag that turns it off. The result is true whatever became of the
// writes.
bool Logger::Finish(LineBuffer& line, uint32_t levelWord, bool fromPrintf) {
    const uint32_t level = levelWord & kLevelMask;
    ILogSink* sink = m_sink.load();
    if (!(levelWord & kNoSink) && sink && !line.insideSink) {
        line.insideSink = true;
        sink->OnRecord(level, line.prefix.data(), static_cast<int32_t>(line.prefix.size()), line.text.data(),
                       static_cast<int32_t>(line.text.size()));
        line.insideSink = false;
    }
    if (!(levelWord & kNoFile) && m_fileOpen.load()) {
        // A shorter record is joined and handed over in one WriteFile call, so lines of other
        // threads cannot land inside it. With a prefix of 40 bytes, a text of 65367 reaches the
        // limit (40 + 65367 + 2 = 65409) and goes out in three pieces without being copied
        // together.
        if (line.prefix.size() + line.text.size() + 2 >= static_cast<std::size_t>(kSplitWriteAt)) {
            WriteFile(line.prefix.data(), line.prefix.size());
            WriteFile(line.text.data(), line.text.size());
            WriteFile(kLineEnd, 2);
        } else {
            const std::string whole = line.prefix + line.text + kLineEnd;
            WriteFile(whole.data(), whole.size());
        }
    }
    // The console gets the text without its prefix. Records above the file level were refused
    // before this point, so a console level higher than the file level shows nothing more.
    if (!(levelWord & kNoConsole) && static_cast<int32_t>(level) <= m_consoleLevel.load()) {
        std::fwrite(line.text.data(), 1, line.text.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
    // Only errors (3) and warnings (5) that came through Printf or VPrintf go to the debugger; Log
    // and Dump pass false here.
    if (fromPrintf && !(levelWord & kNoDebugger) && (level == 3 || level == 5) && platform::IsDebuggerAttached())
        platform::DebuggerOutput(line.prefix + line.text + kLineEnd);
    return true;
}

bool Logger::Log(uint32_t levelWord, const char* text, int32_t length) {
    // Refused records return before the thread's buffer or the clock is touched, so a disabled
    // level costs little.
    if (static_cast<int32_t>(levelWord & kLevelMask) > m_fileLevel.load()) return false;
    LineBuffer& line = ThreadBuffer();
    Prefix(line, levelWord & kLevelMask);
    if (!text) text = "";
    line.text.assign(text, length < 0 ? std::strlen(text) : static_cast<std::size_t>(length));
    return Finish(line, levelWord, false);
}

bool Logger::Printf(uint32_t levelWord, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const bool written = VPrintf(levelWord, format, arguments);
    va_end(arguments);
    return written;
}

// Formats straight into the thread's buffer, whose storage is reused from record to record. A null
// format gives an empty text.
bool Logger::VPrintf(uint32_t levelWord, const char* format, va_list arguments) {
    if (static_cast<int32_t>(levelWord & kLevelMask) > m_fileLevel.load()) return false;
    LineBuffer& line = ThreadBuffer();
    Prefix(line, levelWord & kLevelMask);
    // The line holds at most kPrintfLimit bytes in all: longer output is cut.
    const std::size_t room = static_cast<std::size_t>(
        std::max<int64_t>(1, int64_t{kPrintfLimit} - static_cast<int64_t>(line.prefix.size()) + 1));
    // The room counts the terminator: a prefix of 40 bytes leaves 65405 - 40 + 1 = 65366, hence at
    // most 65365 characters of text.
    line.text.resize(room);
    const int n = format ? std::vsnprintf(line.text.data(), room, format, arguments) : 0;
    // vsnprintf returns the length it wanted, not the length it wrote, so the value is limited to
    // room - 1. A formatting error leaves the text empty.
    line.text.resize(n < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(n), room - 1));
    return Finish(line, levelWord, true);
}

// `offset` only changes the printed numbers; the bytes are read from the start of `data`. Each
// line covers 16 bytes in groups of four joined by dashes.
std::string HexDumpLines(const uint8_t* data, uint32_t offset, uint32_t size) {
    std::string out;
    for (uint32_t at = 0; at < size; at += 16) {
        char head[16];
        std::snprintf(head, sizeof head, "%04x: ", offset + at);
        out += head;
        const uint32_t n = std::min<uint32_t>(16, size - at);
        for (uint32_t i = 0; i < 16; ++i) {
            if (i < n) {
                char hex[3];
                std::snprintf(hex, sizeof hex, "%02x", data[at + i]);
                out += hex;
            } else {
                // Absent bytes of a short last line are padded, so the character column stays
                // aligned.
                out += "  ";
            }
            if (i % 4 == 3 && i != 15) out += '-';
        }
        out += ' ';
        // Only values below 32 become dots; 127 and above are copied as they are.
        for (uint32_t i = 0; i < n; ++i) out += data[at + i] < 32 ? '.' : static_cast<char>(data[at + i]);
        out += kLineEnd;
    }
    return out;
}

bool Logger::Dump(const char* title, const void* data, uint32_t size, uint32_t levelWord, uint32_t headBytes,
                  uint32_t tailBytes) {
    if (static_cast<int32_t>(levelWord & kLevelMask) > m_fileLevel.load()) return false;
    LineBuffer& line = ThreadBuffer();
    Prefix(line, levelWord & kLevelMask);
    const auto* bytes = static_cast<const uint8_t*>(data);
    line.text = title ? title : "";
    line.text += kLineEnd;
    if (bytes && size) {
        // The most bytes taken from either end, before rounding. A prefix of 40 bytes gives (32768
        // - 40) / 6 = 5454.
        const uint32_t n = static_cast<uint32_t>((32768 - static_cast<int64_t>(line.prefix.size())) / 6);
        // The head is rounded up to whole lines of 16, and the tail is extended backwards to start
        // at a multiple of 16. For size 105 with 20 bytes wanted at each end, the head is 32 and
        // the tail 20 + 85 % 16 = 25, starting at offset 80.
        const uint32_t head = (std::min(n, headBytes) + 15) / 16 * 16;
        const uint32_t tailTaken = std::min(n, tailBytes);
        const uint32_t tail = tailTaken + (size - std::min(size, tailTaken)) % 16;
        // When head and tail together would exceed the data, they would overlap, so everything is
        // dumped once instead.
        if (uint64_t{head} + tail > size) {
            line.text += HexDumpLines(bytes, 0, size);
        } else {
            line.text += HexDumpLines(bytes, 0, head);
            if (tail != 0) {
                line.text += "....  ...";
                line.text += kLineEnd;
                line.text += HexDumpLines(bytes + (size - tail), size - tail, tail);
            }
        }
    }
    return Finish(line, levelWord, false);
}

void Logger::WriteFile(const char* data, std::size_t size) {
    // State -2 means the writer could not be started; the logger then behaves like a synchronous
    // one.
    if (m_asynchronous && m_writerState.load() != -2) {
        WriteAsync(data, size);
        return;
    }
    platform::MutexLock lock(m_fileMutex);
    (void)m_file.Append(std::string_view(data, size));
}

// Runs under the writer lock held by WriteAsync, so two threads cannot start the same writer. On
// failure the state is left at -1, and the caller turns it into -2.
bool Logger::StartWriter() {
    {
        platform::MutexLock lock(m_bufferMutex);
        try {
            for (Buffer& b : m_buffers) b.data.resize(kAsyncBufferSize);
        } catch (const std::bad_alloc&) {
            // Swapping with an empty vector gives the memory back, which clear() would not do.
            for (Buffer& b : m_buffers) std::vector<char>().swap(b.data);
            return false;
        }
    }
    m_writerState.store(1);
    try {
        m_writer.Start();
    } catch (const std::system_error&) {
        m_writerState.store(-1);
        return false;
    }
    return true;
}

// Copies the bytes into the fill buffer and wakes the writer. The states are -1 not started, 1
// running, 0 stopping and -2 writing directly. The process-wide lock is kept throughout, even
// while waiting for room, so one logger with full buffers holds up the asynchronous writes of the
// others. Drain must therefore never take that lock, or the wait would not end.
void Logger::WriteAsync(const char* data, std::size_t size) {
    platform::MutexLock writerLock(g_writerLock);
    if (m_writerState.load() == -1 && !StartWriter()) {
        // Without a writer nothing would drain the buffers: this logger writes
        // directly from now on.
        m_writerState.store(-2);
    }
    const int32_t state = m_writerState.load();
    if (state == 0) return;  // being destroyed: dropped
    // A piece larger than a whole buffer would never find room in the loop below.
    if (state == -2 || size > kAsyncBufferSize) {
        platform::MutexLock lock(m_fileMutex);
        (void)m_file.Append(std::string_view(data, size));
        return;
    }
    for (;;) {
        {
            platform::MutexLock lock(m_bufferMutex);
            Buffer* target = &m_buffers[m_fill];
            if (target->write + size > kAsyncBufferSize) {
                const int other = 1 - m_fill;
                // The other buffer may be filled only when the writer is not draining it. This
                // keeps the bytes in order: whatever is in the drain buffer is older than what is
                // in the fill buffer.
                if (other != m_drain && m_buffers[other].write + size <= kAsyncBufferSize) {
                    m_fill = other;
                    target = &m_buffers[other];
                } else {
                    // Both buffers are occupied: the locks of this round are released and the
                    // caller tries again after yielding, so that nothing is lost.
                    target = nullptr;
                }
            }
            if (target) {
                std::memcpy(target->data.data() + target->write, data, size);
                target->write += size;
                m_handed += size;
                break;
            }
        }
        std::this_thread::yield();
    }
    m_writer.Notify();
}

bool Logger::HasPending() {
    platform::MutexLock lock(m_bufferMutex);
    // Both are running totals over the logger's life, not positions in a buffer, so they stay
    // comparable when the buffers are reset.
    return m_written != m_handed;
}

// Writes until both buffers are empty. It must not run on two threads at once, since it alone
// moves `read` and m_drain; StopWriter calls it only after stopping the writer.
void Logger::Drain() {
    for (;;) {
        const char* from = nullptr;
        std::size_t size = 0;
        {
            platform::MutexLock lock(m_bufferMutex);
            Buffer& b = m_buffers[m_drain];
            if (b.read == b.write) {
                // A drained buffer starts again at 0, which is what makes its whole size available
                // to WriteAsync.
                b.read = b.write = 0;
                if (m_fill == m_drain) {
                    m_writtenChanged.notify_all();
                    return;
                }
                if (m_buffers[1 - m_drain].write == 0) return;
                // The fill side has moved on and the older buffer is finished, so the writer
                // follows it.
                m_drain = 1 - m_drain;
                continue;
            }
            // The file is written without the buffer mutex, so loggers can go on appending
            // meanwhile. The bytes stay in place because appends only go behind `write`, and the
            // buffers are not resized while the writer runs.
            from = b.data.data() + b.read;
            size = b.write - b.read;
        }
        {
            platform::MutexLock lock(m_fileMutex);
            (void)m_file.Append(std::string_view(from, size));
        }
        platform::MutexLock lock(m_bufferMutex);
        // Bytes appended during the write wait for the next round: if 300 were taken and `write`
        // has grown to 450, `read` becomes 300 and 150 remain.
        m_buffers[m_drain].read += size;
        m_written += size;
        m_writtenChanged.notify_all();
    }
}

void Logger::WaitWritten() {
    if (m_writerState.load() != 1) return;
    platform::UniqueLock lock(m_bufferMutex);
    // The target is fixed here, so records handed over later do not prolong the wait.
    const uint64_t target = m_handed;
    while (m_written < target) m_writtenChanged.wait(lock.Native());
}

void Logger::StopWriter() {
    {
        platform::MutexLock writerLock(g_writerLock);
        if (m_writerState.load() != 1) return;
        // Changing the state under the writer lock means that a concurrent WriteAsync has either
        // finished its copy, which the last Drain writes, or sees 0 and drops its bytes.
        m_writerState.store(0);
    }
    m_writer.Stop();
    Drain();  // what was handed over before the stop is written too
}

std::unique_ptr<Logger> CreateFileLogger(const std::string& path, ILogSink* sink, bool asynchronous, bool shortPrefix) {
    auto logger = std::make_unique<Logger>(sink, asynchronous, shortPrefix);
    // A logger that failed to open is destroyed without a close line, as its file flag was never
    // set.
    if (!logger->Open(path)) {
        std::fprintf(stderr, "Can't initialize log-file: %s\n", path.c_str());
        return nullptr;
    }
    return logger;
}

std::unique_ptr<ILogger> CreateDummyLogger() { return std::make_unique<DummyLogger>(); }

// The mutex covers the pointer only. Callers use the logger after the lock is released, so its
// owner must keep it alive until no thread can still be logging through it.
ILogger* GetDefaultLogger() {
    platform::MutexLock lock(g_defaultMutex);
    return g_default;
}

// Returns the previous logger, so a caller can put it back later. Null leaves the process without
// a default, and the two functions below then return false.
ILogger* SetDefaultLogger(ILogger* logger) {
    platform::MutexLock lock(g_defaultMutex);
    ILogger* previous = g_default;
    g_default = logger;
    return previous;
}

bool DefaultLoggerPrintf(uint32_t levelWord, const char* format, ...) {
    ILogger* logger = GetDefaultLogger();
    if (!logger) return false;
    va_list arguments;
    va_start(arguments, format);
    const bool written = logger->VPrintf(levelWord, format, arguments);
    va_end(arguments);
    return written;
}

bool DefaultLoggerDump(const char* title, const void* data, uint32_t size, uint32_t levelWord, uint32_t headBytes,
                       uint32_t tailBytes) {
    ILogger* logger = GetDefaultLogger();
    return logger && logger->Dump(title, data, size, levelWord, headBytes, tailBytes);
}

std::string BuildVersionText(const char* version, const char* date, const char* repository, const char* marker,
                             std::string* out) {
    const std::string v = version ? version : "";
    const std::string d = date ? date : "";
    const std::string r = repository ? repository : "";
    std::string line;
    // The date must hold the 8 characters skipped and the 19 taken, 27 in all.
    if (d.size() >= 8 + 19) {
        std::string revision;
        const std::size_t rev = v.find("$Rev: ");
        if (rev != std::string::npos)
            for (std::size_t i = rev + 6; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i) revision += v[i];
        std::string repo = r.size() > 6 ? r.substr(6) : std::string();
        // The text is cut where the marker begins, so the marker itself is dropped too.
        if (marker && *marker) {
            const std::size_t end = repo.find(marker);
            if (end != std::string::npos) repo.resize(end);
        }
        const std::size_t scheme = repo.find("://");
        if (scheme != std::string::npos) {
            const std::size_t hostEnd = repo.find(":/", scheme + 3);
            if (hostEnd != std::string::npos) repo.replace(scheme + 3, hostEnd - scheme - 3, "vsvn");
        }
        line = revision + " " + d.substr(8, 19) + " " + repo;
    } else {
        line = v + " \\ " + d + " \\ " + r;
    }
    if (out)
        *out = line;
    else
        DefaultLoggerPrintf(8, "%s", line.c_str());
    return line;
}

}  // namespace filelog

}  // namespace qxa
