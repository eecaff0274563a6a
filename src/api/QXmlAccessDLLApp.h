#pragma once
// The application object: one per process, from library load to unload. It holds the
// logger, the dispatcher, the log settings, the start-up status table and the command
// registry, and does the work behind each exported function. Every operation called
// from an export catches everything: no exception leaves it.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "api/CommandGate.h"
#include "api/CommandRegistry.h"
#include "api/InitStatusTable.h"
#include "common/CrashHandler.h"
#include "common/Log.h"
#include "common/LogPrinters.h"
#include "dispatcher/SrvDsp.h"
#include "platform/Mutex.h"

namespace qxa {

struct LogSettings {
    std::string logPath;                // Windows-1251; the directory of the last successful opening
    std::atomic<uint32_t> logLevel{1};  // the level last accepted by SetLogLevel, on any thread
    // Log files older than this are removed at initialisation. Set by every
    // initialisation call, also one refused on the callback thread, which runs
    // beside the lifecycle lock.
    std::atomic<uint16_t> lifetimeDays{7};
    // Kept from load to unload for logging XML as JSON.
    std::unique_ptr<XmlFormatter> formatter = std::make_unique<Xml2JsonFormatter>();
};

class CQXmlAccessDLLApp final : public Minidump::INotifier {
public:
    CQXmlAccessDLLApp();
    ~CQXmlAccessDLLApp() override;
    CQXmlAccessDLLApp(const CQXmlAccessDLLApp&) = delete;
    CQXmlAccessDLLApp& operator=(const CQXmlAccessDLLApp&) = delete;

    // Run once when the library is loaded and when it is unloaded.
    bool InitInstance();
    void ExitInstance() {}

    // The exports. Texts in and out are UTF-8; returned char* are client heap copies.
    // Initialisation and shutdown run one at a time. UnInitialize first refuses new
    // commands, waits for the running ones, delivers what is queued and then closes
    // the logs, so that senders on other threads cannot keep it from returning.
    char* Initialize(const char* logPath, uint32_t level) noexcept;
    char* InitializeEx(const char* request) noexcept;
    bool SetCallback(CSrvDsp::Callback callback) noexcept;
    bool SetCallbackEx(CSrvDsp::CallbackEx callback, void* userData) noexcept;
    char* SendCommand(const char* command) noexcept;
    static bool FreeMemory(char* buffer) noexcept;
    char* UnInitialize() noexcept;
    char* SetLogLevel(uint32_t level) noexcept;
    int GetServiceInfo(const unsigned char* request, unsigned char** answer) noexcept;

    // Installs the crash handler unless it is installed; a failed installation is
    // tried again at the next initialisation.
    void EnableMinidumps();
    // The crash handler's notifier: one report per faulting address within 30 s.
    // Both run inside the signal handler.
    bool ShouldWriteDump(uint64_t address) override;
    void OnDumpWritten(const char* path, int32_t status) override;
    void SetLogLifetime(uint16_t days) { m_logSettings.lifetimeDays = days; }
    uint16_t GetLogLifetime() const { return m_logSettings.lifetimeDays; }
    // The work of both initialisation exports: NULL on success, else an error element.
    char* InitLibrary(const char* logPathUtf8, uint32_t level);
    // Windows-1251 directory; empty on success, else the reason.
    std::string OpenLogs(const char* directory, uint32_t level);
    std::string Finalize();
    // Stores a level from 1 to 3, else throws std::invalid_argument.
    void CheckLogLevel(int32_t level);
    void RegisterCommands();

    bool IsInitialized() const { return m_initialized.load(); }
    uint32_t CrashDumpState() const { return m_crashDumpState.load(); }
    const LogSettings& GetLogSettings() const { return m_logSettings; }
    const InitStatusTable& StatusTable() const { return m_status; }
    const CommandRegistry& Registry() const { return *m_registry; }
    CommandRegistry& Registry() { return *m_registry; }
    CSrvDsp& Dispatcher() { return *m_dispatcher; }
    xclog::Logger& Logger() { return m_logger; }

private:
    char* InitFailure(const std::string& text);
    char* RunInitialize(const char* logPath, uint32_t level) noexcept;
    char* RunInitializeEx(const char* request) noexcept;

    xclog::Logger m_logger;
    std::atomic<uint32_t> m_crashDumpState{0};
    DumpThrottle m_dumpThrottle;
    // Held by each initialisation and shutdown, except on the callback thread: a
    // shutdown holds it while it waits for that thread's end, and while the thread
    // runs the library is initialised, so a call made there is refused anyway.
    platform::Mutex m_lifecycleMutex;
    // Open from the end of a successful initialisation to the start of the shutdown.
    // Before the dispatcher, so that both outlive a callback thread stopped at unload.
    CommandGate m_gate;
    std::unique_ptr<CSrvDsp> m_dispatcher;
    LogSettings m_logSettings;
    InitStatusTable m_status;
    std::atomic<bool> m_initialized{false};
    std::unique_ptr<CommandRegistry> m_registry;
};

// The library's one application object (created when the library is loaded).
CQXmlAccessDLLApp& GetApp();

// The process-wide start-up flag: set once the library's start-up has run.
bool IsStartupFlagSet();

}  // namespace qxa
