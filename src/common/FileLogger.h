#pragma once
// A self-contained logger of prefixed lines in one text file, echoed to the
// console up to its console level, handed to a sink, and, when asynchronous,
// written to the file from two large buffers by a writer thread of its own
// ("<LogWr>", the log writer the library's logs use too). The library's own logs
// (common/Log.h) do not go through it.
//
// A level word holds the level (0 most important .. 11) and flags above it.
#include <atomic>
#include <condition_variable>
#include <cstdarg>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "common/LogWriter.h"
#include "platform/LogFile.h"
#include "platform/Mutex.h"
#include "platform/SysLayer.h"
#include "platform/ThreadSafety.h"

namespace qxa {

namespace filelog {

inline constexpr uint32_t kLevelMask = 0xFF;
inline constexpr uint32_t kNoConsole = 0x100;
inline constexpr uint32_t kNoFile = 0x200;
inline constexpr uint32_t kNoDebugger = 0x400;
inline constexpr uint32_t kNoSink = 0x800;
// The logger's own open and close lines: level 2 on the file only.
inline constexpr uint32_t kOwnLineLevel = 2 | kNoConsole | kNoDebugger | kNoSink;
// A level operation given this only reads the level.
inline constexpr int32_t kReadLevel = 99;

// Milliseconds since 1970, and a time of them broken down as local time (all 0
// when it cannot be): the clock of the loggers' prefixes.
int64_t NowMs();
std::tm LocalParts(int64_t ms);

// The three-letter tag of a level ("Non" .. "All"), "???" beyond them.
const char* LevelTag(uint32_t level);
// The level whose tag or one of whose names equals the name, ignoring case; 0 when none.
uint32_t LevelFromName(const char* name);

class ILogSink {
public:
    virtual ~ILogSink() = default;
    virtual void OnRecord(uint32_t level, const char* prefix, int32_t prefixLength, const char* text,
                          int32_t textLength) = 0;
};

class ILogger {
public:
    virtual ~ILogger() = default;
    // The text's length, or -1 for a terminated text.
    virtual bool Log(uint32_t levelWord, const char* text, int32_t length = -1) = 0;
    [[gnu::format(printf, 3, 4)]] virtual bool Printf(uint32_t levelWord, const char* format, ...) = 0;
    virtual bool VPrintf(uint32_t levelWord, const char* format, va_list arguments) = 0;
    virtual int32_t SetFileLevel(int32_t level) = 0;
    virtual int32_t SetConsoleLevel(int32_t level) = 0;
    virtual bool Dump(const char* title, const void* data, uint32_t size, uint32_t levelWord, uint32_t headBytes,
                      uint32_t tailBytes) = 0;
    virtual void SetSink(ILogSink* sink) = 0;
};

class DummyLogger final : public ILogger {
public:
    bool Log(uint32_t, const char*, int32_t) override { return true; }
    bool Printf(uint32_t, const char*, ...) override { return true; }
    bool VPrintf(uint32_t, const char*, va_list) override { return true; }
    int32_t SetFileLevel(int32_t) override { return 0; }
    int32_t SetConsoleLevel(int32_t) override { return 0; }
    bool Dump(const char*, const void*, uint32_t, uint32_t, uint32_t, uint32_t) override { return true; }
    void SetSink(ILogSink*) override {}
};

class Logger final : public ILogger {
public:
    static constexpr int32_t kLineBufferSize = 65440;
    static constexpr int32_t kPrintfLimit = 65405;
    static constexpr int32_t kSplitWriteAt = 65409;
    static constexpr std::size_t kAsyncBufferSize = 8388608;

    Logger(ILogSink* sink, bool asynchronous, bool shortPrefix);
    ~Logger() override;
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    // Opens the file (made absolute) for appending, creating it and its folders,
    // and writes "open log: <path>" on it.
    bool Open(const std::string& path);

    bool Log(uint32_t levelWord, const char* text, int32_t length = -1) override;
    [[gnu::format(printf, 3, 4)]] bool Printf(uint32_t levelWord, const char* format, ...) override;
    bool VPrintf(uint32_t levelWord, const char* format, va_list arguments) override;
    int32_t SetFileLevel(int32_t level) override;
    int32_t SetConsoleLevel(int32_t level) override;
    bool Dump(const char* title, const void* data, uint32_t size, uint32_t levelWord, uint32_t headBytes,
              uint32_t tailBytes) override;
    void SetSink(ILogSink* sink) override { m_sink.store(sink); }

    const std::string& Path() const { return m_path; }
    // Whether the writer thread runs (for tests): -1 not started, 1 running, 0 stopped.
    int32_t WriterState() const { return m_writerState.load(); }
    // Waits until the writer thread has written everything handed to it so far.
    void WaitWritten();

    // The clock a prefix is made from (for tests): milliseconds since 1970.
    using Clock = int64_t (*)();
    void SetClock(Clock clock) { m_clock = clock; }

private:
    struct LineBuffer;
    struct Buffer {
        std::vector<char> data;
        std::size_t read = 0;
        std::size_t write = 0;
    };

    LineBuffer& ThreadBuffer();
    void Prefix(LineBuffer& line, uint32_t level);
    bool Finish(LineBuffer& line, uint32_t levelWord, bool fromPrintf);
    void WriteFile(const char* data, std::size_t size);
    void WriteAsync(const char* data, std::size_t size);
    bool StartWriter();
    bool HasPending();
    void Drain();
    void StopWriter();

    std::atomic<int32_t> m_fileLevel{8};
    std::atomic<int32_t> m_consoleLevel{6};
    std::string m_path;
    platform::Mutex m_fileMutex;  // a leaf: the file's writes, one at a time
    platform::LogFile m_file QXA_GUARDED_BY(m_fileMutex);
    std::atomic<bool> m_fileOpen{false};
    uint32_t m_processId;
    bool m_shortPrefix;
    std::atomic<ILogSink*> m_sink;
    bool m_asynchronous;
    Clock m_clock;

    std::atomic<int32_t> m_writerState{-1};
    platform::Mutex m_bufferMutex;  // a leaf; the writer lock (process-wide) may be held around it
    Buffer m_buffers[2] QXA_GUARDED_BY(m_bufferMutex);
    int m_fill QXA_GUARDED_BY(m_bufferMutex) = 0;
    int m_drain QXA_GUARDED_BY(m_bufferMutex) = 0;
    uint64_t m_handed QXA_GUARDED_BY(m_bufferMutex) = 0;
    uint64_t m_written QXA_GUARDED_BY(m_bufferMutex) = 0;
    std::condition_variable m_writtenChanged;
    xclog::LogWriter m_writer;

    // Each thread's line buffer, found again through a per-thread cache keyed by the
    // logger's serial (never reused, unlike a system slot of a destroyed logger).
    uint64_t m_serial;
    platform::Mutex m_linesMutex;
    std::vector<std::unique_ptr<LineBuffer>> m_lines QXA_GUARDED_BY(m_linesMutex);
};

// A logger for the file, or null (with "Can't initialize log-file: <path>" on
// the standard error) when the file cannot be opened.
std::unique_ptr<Logger> CreateFileLogger(const std::string& path, ILogSink* sink, bool asynchronous, bool shortPrefix);
std::unique_ptr<ILogger> CreateDummyLogger();

// One process-wide logger for those who have none of their own (not owned).
ILogger* GetDefaultLogger();
ILogger* SetDefaultLogger(ILogger* logger);
[[gnu::format(printf, 2, 3)]] bool DefaultLoggerPrintf(uint32_t levelWord, const char* format, ...);
bool DefaultLoggerDump(const char* title, const void* data, uint32_t size, uint32_t levelWord, uint32_t headBytes,
                       uint32_t tailBytes);

// A version line from revision-control keyword texts: the digits after "$Rev: ",
// 19 characters of the date from its ninth, the repository up to the marker with
// its host written "vsvn"; without a usable date the three texts joined by " \ ".
// Copied to `out`, or logged at level 8 through the default logger without one.
std::string BuildVersionText(const char* version, const char* date, const char* repository, const char* marker,
                             std::string* out);

// The hex lines of the bytes, with the offsets they have in the data.
std::string HexDumpLines(const uint8_t* data, uint32_t offset, uint32_t size);

}  // namespace filelog

}  // namespace qxa
