#include "api/QXmlAccessDLLApp.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include <boost/format.hpp>
#include <tinyxml.h>

#include "common/MsvcInt.h"
#include "common/TextBoundary.h"
#include "common/Version.h"
#include "crypto/CryptLibs.h"
#include "common/XmlText.h"
#include "platform/Cp1251Literal.h"
#include "platform/CrashReport.h"
#include "platform/CriticalSection.h"
#include "platform/FatalSignal.h"
#include "platform/FsPath.h"

namespace qxa {

using namespace platform::literals;

namespace {

std::atomic<int32_t> g_startupFlag{0};

constexpr uint32_t kMinLogLevel = 1;
constexpr uint32_t kMaxLogLevel = 3;
constexpr uint16_t kDefaultLifetimeDays = 7;

std::string W(std::string_view cp1251) { return std::string(cp1251); }

// The answer of last resort: a static text, so that giving it cannot throw.
constexpr std::string_view kUnknownInitFailure =
    u8"<error>Не удалось инициализировать библиотеку. Произошла неизвестная ошибка</error>"_w1251;

// Blanks, a sign, then at least one digit: what msvc::Atoi reads as a number.
bool StartsWithNumber(const char* text) {
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r' || *text == '\v' || *text == '\f') ++text;
    if (*text == '+' || *text == '-') ++text;
    return *text >= '0' && *text <= '9';
}

std::string Banner() {
    return std::string("System version ")
        .append(kSystemVersion)
        .append(". QXmlAccessor version ")
        .append(kLibraryVersion);
}

}  // namespace

void RecordCryptLibs(InitStatusTable& table, int index, uint32_t flag) {
    table.Set(index, InitStatusTable::kExpected, 0);
    const int32_t result = QCRYPTO::InitCryptLibs(flag);
    table.SetValue(index, result);
    if (result == 0)
        table.SetFlags(index, InitStatusTable::kStarted);
    else
        table.ClearFlags(index, InitStatusTable::kStarted);
}

bool IsStartupFlagSet() { return g_startupFlag.load() > 0; }

CQXmlAccessDLLApp::CQXmlAccessDLLApp()
    : m_dispatcher(std::make_unique<CSrvDsp>(m_logger)), m_registry(std::make_unique<CommandRegistry>(*m_dispatcher)) {}

CQXmlAccessDLLApp::~CQXmlAccessDLLApp() {
    // The library is being unloaded. Without UnInitialize first, the host may be gone
    // already (an interpreter finalised before the process exits): from now on no
    // message reaches its callback, neither what waits nor what the end of the
    // connection brings.
    m_dispatcher->EndCallbackDelivery();
    // Its handlers must not outlive its code, nor the report ask an object that is gone.
    Minidump::SetDumpNotifier(nullptr);
    platform::UninstallFatalSignals();
}

bool CQXmlAccessDLLApp::InitInstance() {
    // Sockets need no start-up on this platform, so loading cannot fail here.
    m_status.Set(0, InitStatusTable::kExpected | InitStatusTable::kStarted, 0);
    // Entries 1, 4 and 5: the loader's answers for provider kinds 1, 4 and 5.
    RecordCryptLibs(m_status, 1, QCRYPTO::QC_CRYPTLIBTYPE_COM);
    m_status.Set(2, InitStatusTable::kExpected, 0);
    m_status.SetFlags(2, InitStatusTable::kStarted);
    RecordCryptLibs(m_status, 4, QCRYPTO::QC_CRYPTLIBTYPE_MSGPRO);
    RecordCryptLibs(m_status, 5, QCRYPTO::QC_CRYPTLIBTYPE_SSLPRO);
    g_startupFlag.store(1);
    RegisterCommands();
    return true;
}

void CQXmlAccessDLLApp::RegisterCommands() { qxa::RegisterCommands(*m_registry, *m_dispatcher); }

void CQXmlAccessDLLApp::EnableMinidumps() {
    if (m_crashDumpState.load() == 1) return;
    // The notifier is in place before the installation: with it the handler
    // writes nothing into the host's standard output, its note included.
    Minidump::SetDumpNotifier(this);
    const int32_t result = Minidump::InitCrashHandler(nullptr, nullptr, true, 0);
    m_crashDumpState.store(static_cast<uint32_t>(result));
    if (result != 1) Minidump::SetDumpNotifier(nullptr);
}

bool CQXmlAccessDLLApp::ShouldWriteDump(uint64_t address) {
    return m_dumpThrottle.Allow(address, platform::SafeTickCount());
}

void CQXmlAccessDLLApp::OnDumpWritten(const char*, int32_t) {}

char* CQXmlAccessDLLApp::InitFailure(const std::string& text) {
    // Our texts show tag names as "&lt;init&gt;" for the client's XML reader; a
    // library's error text (with a path, say) must not add markup.
    return ToClientString(W(u8"<error>Не удалось инициализировать библиотеку. "_w1251) + XmlEscapeKeepEntities(text) +
                          "</error>");
}

char* CQXmlAccessDLLApp::Initialize(const char* logPath, uint32_t level) noexcept {
    if (m_dispatcher->IsCallbackThread()) return RunInitialize(logPath, level);
    platform::MutexLock lock(m_lifecycleMutex);
    return RunInitialize(logPath, level);
}

char* CQXmlAccessDLLApp::InitializeEx(const char* request) noexcept {
    if (m_dispatcher->IsCallbackThread()) return RunInitializeEx(request);
    platform::MutexLock lock(m_lifecycleMutex);
    return RunInitializeEx(request);
}

char* CQXmlAccessDLLApp::RunInitialize(const char* logPath, uint32_t level) noexcept {
    try {
        EnableMinidumps();
        SetLogLifetime(kDefaultLifetimeDays);
        return InitLibrary(logPath, level);
    } catch (...) {
        return ToClientString(kUnknownInitFailure);
    }
}

char* CQXmlAccessDLLApp::RunInitializeEx(const char* request) noexcept {
    std::string requestText;
    std::string logPathUtf8;
    uint32_t level = 0;
    try {
        try {
            if (!request) throw std::invalid_argument(W(u8"параметр функции равен нулю"_w1251));
            requestText = Utf8ToCp1251(request);
            if (m_initialized.load()) throw std::runtime_error(W(u8"Библиотека уже инициализирована"_w1251));

            TiXmlDocument doc;
            const std::string parseError = ParseCp1251Xml(doc, requestText);
            if (!parseError.empty()) throw std::invalid_argument(parseError);
            const TiXmlElement* init = doc.FirstChildElement("init");
            if (!init) throw std::invalid_argument(W(u8"не найден элемент &lt;init&gt;"_w1251));
            const char* path = init->Attribute("log_path");
            if (!path) throw std::invalid_argument(W(u8"не найден обязательный атрибут &lt;log_path&gt;"_w1251));
            const char* levelText = init->Attribute("log_level");
            if (!levelText) throw std::invalid_argument(W(u8"не найден обязательный атрибут &lt;log_level&gt;"_w1251));
            // Out of the 32-bit range clamps, so that it stays a wrong level.
            level = static_cast<uint32_t>(msvc::Atoi(levelText));
            uint16_t lifetimeDays = kDefaultLifetimeDays;
            if (const char* lifetime = init->Attribute("logfile_lifetime")) {
                // Read as 0 days, a text without a number would remove every earlier log file.
                if (!StartsWithNumber(lifetime))
                    throw std::invalid_argument(
                        W(u8"значение атрибута &lt;logfile_lifetime&gt; не является числом"_w1251));
                lifetimeDays = static_cast<uint16_t>(msvc::Atoi(lifetime));  // its low 16 bits
            }

            const char* useMinidump = init->Attribute("use_minidump");
            if (!useMinidump || std::strcmp(useMinidump, "false") != 0) EnableMinidumps();
            SetLogLifetime(lifetimeDays);
            // Back to the client's UTF-8: InitLibrary converts the path exactly once.
            logPathUtf8 = Cp1251ToUtf8(path);
        } catch (const std::invalid_argument& e) {
            xclog::WriteQuietly(m_logger, xclog::error, std::string("Failed to initialize library: ") + e.what());
            return InitFailure(e.what());
        } catch (const std::exception& e) {
            xclog::WriteQuietly(m_logger, xclog::error,
                                "Failed to initialize library [" + requestText + "]: " + e.what());
            return InitFailure(e.what());
        }
        return InitLibrary(logPathUtf8.c_str(), level);
    } catch (...) {
        try {
            xclog::WriteQuietly(m_logger, xclog::error,
                                "Failed to initialize library. Unknown error occurred. [" + requestText + "]");
        } catch (...) {
        }
        return ToClientString(kUnknownInitFailure);
    }
}

char* CQXmlAccessDLLApp::InitLibrary(const char* logPathUtf8, uint32_t level) {
    std::string description;
    try {
        if (!logPathUtf8) throw std::invalid_argument(W(u8"Не указан путь к директории для хранения лог-файлов"_w1251));
        const std::string path = Utf8ToCp1251(logPathUtf8);
        description = "Path: " + path + ", Level: " + std::to_string(level);
        if (m_initialized.load()) throw std::runtime_error(W(u8"Библиотека уже инициализирована"_w1251));

        xclog::RemoveAllSinks();
        // Logs that cannot be written fail the initialisation.
        const xclog::StrictLogging strict;
        const std::vector<xclog::CleanupFailure> failures = xclog::CleanupLogFiles(path, m_logSettings.lifetimeDays);
        const std::string openError = OpenLogs(path.c_str(), level);
        if (!openError.empty()) throw std::runtime_error(openError);

        xclog::Write(m_logger, xclog::info, Banner());
        xclog::Write(m_logger, xclog::info, "Initializing...");
        for (const xclog::CleanupFailure& f : failures)
            xclog::Write(m_logger, xclog::warning, "Log files cleanup: " + f.text + ". " + f.error.message());
        xclog::LogTraffic(xclog::cmd, 'V', Banner());
        if (!m_dispatcher->StartCallbackThread())
            throw std::runtime_error(W(u8"Ошибка при запуске callback-потока"_w1251));
        m_initialized.store(true);
        m_gate.Open();
        return nullptr;
    } catch (const std::invalid_argument& e) {
        xclog::WriteQuietly(m_logger, xclog::error, std::string("Failed to initialize library: ") + e.what());
        return InitFailure(e.what());
    } catch (const std::exception& e) {
        xclog::WriteQuietly(m_logger, xclog::error, "Failed to initialize library [" + description + "]: " + e.what());
        return InitFailure(e.what());
    } catch (...) {
        xclog::WriteQuietly(m_logger, xclog::error,
                            "Failed to initialize library. Unknown error occurred. [" + description + "]");
        return ToClientString(kUnknownInitFailure);
    }
}

std::string CQXmlAccessDLLApp::OpenLogs(const char* directory, uint32_t level) {
    if (!directory) return "Logpath is null.";
    if (level < kMinLogLevel || level > kMaxLogLevel) return "Wrong log level.";
    platform::CriticalSectionLock lock(m_dispatcher->StateMutex());
    if (m_dispatcher->IsConnected())
        return W(u8"Данная операция требует отключения от сервера. Необходимо выполнить команду Disconnect."_w1251);
    std::filesystem::create_directories(platform::PathFromCp1251(directory));
    xclog::InitLogSinks(directory, level);
    xclog::Write(m_logger, xclog::info, "Open log " + (boost::format("%1%, level %2%") % directory % level).str());
    m_logSettings.logPath = directory;
    m_dispatcher->SetLogDirectory(directory);
    return {};
}

std::string CQXmlAccessDLLApp::Finalize() {
    // A live connection ends first, as the disconnect command ends it: its last
    // server status is queued before the callback thread delivers what is left.
    if (m_dispatcher->IsConnected() || m_dispatcher->HasWorkUpThread()) {
        xclog::WriteQuietly(m_logger, xclog::info, "Disconnecting...");
        m_dispatcher->EndSession(std::chrono::milliseconds(-1));
        xclog::WriteQuietly(m_logger, xclog::info, "Disconnect OK");
    }
    // No command is admitted or running any more: the callback thread delivers what is
    // queued, then ends.
    m_dispatcher->Shutdown();
    xclog::RemoveAllSinks();
    return {};
}

char* CQXmlAccessDLLApp::UnInitialize() noexcept {
    try {
        xclog::WriteQuietly(m_logger, xclog::info, "Finalizing...");
        if (!m_initialized.load()) return ToClientString(W(u8"<error>Библиотека не инициализирована</error>"_w1251));
        // The callback thread cannot wait for its own end: refused, the library stays
        // initialised and the client may call again from another thread.
        if (m_dispatcher->IsCallbackThread()) {
            xclog::WriteQuietly(m_logger, xclog::error, "UnInitialize called from the callback function: refused");
            return ToClientString(W(u8"<error>Функцию UnInitialize нельзя вызывать из callback-функции</error>"_w1251));
        }
        platform::MutexLock lock(m_lifecycleMutex);
        // Another thread's shutdown may have come first.
        if (!m_initialized.load()) return ToClientString(W(u8"<error>Библиотека не инициализирована</error>"_w1251));
        // The connection is asked to end first: a command waiting on the server gives
        // up its wait rather than keep the shutdown waiting for its time-out.
        (void)m_dispatcher->EndSession(std::chrono::milliseconds(0));
        // A command that comes from now on is refused as before initialisation; the
        // running ones end, and their messages are queued before the drain begins.
        m_gate.CloseAndWait();
        const std::string text = Finalize();
        m_initialized.store(false);
        return text.empty() ? nullptr : ToClientString(text);
    } catch (const std::exception& e) {
        try {
            xclog::WriteQuietly(m_logger, xclog::error, std::string("Failed to finalize library: ") + e.what());
            return ToClientString("<error>" + XmlEscape(e.what()) + "</error>");
        } catch (...) {
            return nullptr;
        }
    } catch (...) {
        return nullptr;
    }
}

void CQXmlAccessDLLApp::CheckLogLevel(int32_t level) {
    if (level < static_cast<int32_t>(kMinLogLevel) || level > static_cast<int32_t>(kMaxLogLevel))
        throw std::invalid_argument(
            (boost::format("Invalid log level. Should be in range [%d,%d]") % kMinLogLevel % kMaxLogLevel).str());
    m_logSettings.logLevel = static_cast<uint32_t>(level);
}

char* CQXmlAccessDLLApp::SetLogLevel(uint32_t level) noexcept {
    try {
        xclog::Write(m_logger, xclog::info, "Changing log level. Requested level is " + std::to_string(level));
        try {
            CheckLogLevel(static_cast<int32_t>(level));
            xclog::SetSeverityFilter(level);
        } catch (const std::exception& e) {
            xclog::WriteQuietly(m_logger, xclog::error, std::string("Log level change failed: ") + e.what());
            return ToClientString("<error>" + XmlEscape(e.what()) + "</error>");
        }
        xclog::Write(m_logger, xclog::info, "Log level changed successfully. New level is " + std::to_string(level));
        return nullptr;
    } catch (...) {
        return ToClientString("<error>Log level change failed</error>");
    }
}

bool CQXmlAccessDLLApp::SetCallback(CSrvDsp::Callback callback) noexcept {
    try {
        m_dispatcher->UseCallback(callback);
        return true;
    } catch (...) {
        return false;
    }
}

bool CQXmlAccessDLLApp::SetCallbackEx(CSrvDsp::CallbackEx callback, void* userData) noexcept {
    try {
        m_dispatcher->UseCallbackEx(callback, userData);
        return true;
    } catch (...) {
        return false;
    }
}

bool CQXmlAccessDLLApp::FreeMemory(char* buffer) noexcept {
    FreeClientString(buffer);
    return true;
}

char* CQXmlAccessDLLApp::SendCommand(const char* command) noexcept {
    try {
        // The command's record and its result's reach the file in one write.
        const xclog::LogBatch batch;
        const CommandGate::Pass pass(m_gate);
        std::string built;        // the result, when it is not a fixed text
        std::string_view result;  // a fixed text or `built`
        std::string failure;
        bool success = false;
        try {
            std::string converted;  // unless the command is ASCII, read where it is
            TiXmlDocument document;
            const ParsedCommand parsed = ParseCommand(ClientTextToCp1251(command, converted), document);
            if (!pass.Admitted())
                throw std::runtime_error(
                    W(u8"Библиотека не инициализована. Необходимо выполнить функцию Initialize()"_w1251));
            m_registry->Dispatch(parsed.id, *parsed.element, built, result);
            success = true;
        } catch (const std::invalid_argument& e) {
            failure = e.what();
        } catch (const std::runtime_error& e) {
            failure = e.what();
        } catch (const std::exception& e) {
            failure = std::string("Exception in SendCommand: ") + e.what();
        } catch (...) {
            failure = "Exception in SendCommand: non-standard exception";
        }
        if (!success) {
            built = "<error>" + XmlEscape(failure) + "</error>";
            result = built;
        }
        // The command has run: a log that cannot be written must not change its answer.
        try {
            xclog::LogTraffic(success ? xclog::res : xclog::error, 'R', result);
        } catch (...) {
        }
        return ToClientString(result);
    } catch (...) {
        return ToClientString("<error>Exception in SendCommand: non-standard exception</error>");
    }
}

}  // namespace qxa
