// Connect and set_csp commands from the client: any command text either fails
// with a text or leaves settings that fit the fields they travel in.
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "api/CommandRegistry.h"
#include "common/Log.h"
#include "common/ProcessSwitches.h"
#include "dispatcher/ConnectParameters.h"
#include "dispatcher/CryptoSelection.h"
#include "dispatcher/SrvDsp.h"
#include "model/ConnectionData.h"
#include "platform/CriticalSection.h"

using namespace qxa;

// One logger and one dispatcher serve every input, so the settings an accepted command stores are
// still there when the next input runs.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static xclog::Logger logger;
    static CSrvDsp dsp(logger);
    const std::string text(reinterpret_cast<const char*>(data), size);
    ParsedCommand parsed;
    try {
        parsed = ParseCommand(text);
    } catch (const std::invalid_argument&) {
        return 0;
    }
    std::string error;
    // The settings are guarded by the state mutex.
    platform::CriticalSectionLock lock(dsp.StateMutex());
    if (ParseConnectParams(dsp, *parsed.element, "/tmp/logs", error) == kConnectParamsOk) {
        const CConnectSettings& s = dsp.ConnectionSetup().settings;
        const uint32_t packetSize = dsp.SessionRecord().packetSize;
        // The service must be a usable port, 1 to 65535. The packet size must be a multiple of 8
        // that fits 16 bits: 65535 rounded down to a multiple of 8 gives 65528.
        if (s.login.size() > CConnectSettings::kLoginMax || s.password.size() > CConnectSettings::kPasswordMax ||
            s.host.size() > CConnectSettings::kTextMax || s.service == 0 || s.service > 65535 || packetSize < 8 ||
            packetSize > 65528 || packetSize % 8 != 0 || dsp.SessionRecord().sessionTimeout < 0 ||
            dsp.SessionRecord().requestTimeout < 0 || dsp.ConnectionSetup().options.refreshPeriod < 10)
            std::abort();
        if (dsp.SessionRecord().proxy.enabled && dsp.SessionRecord().proxy.port == 0) std::abort();
    } else if (error.empty()) {
        std::abort();
    }
    if (!dsp.SetCsp(*parsed.element, error) && error.empty()) std::abort();
    // Checked after a refusal too: a failed command must not leave a kind above 8 behind.
    if (dsp.ConnectionSetup().csp.kind > 8) std::abort();
    ClientMessage dropped;
    // The queue lives as long as the static dispatcher, so undrained messages would pile up from
    // input to input.
    while (dsp.Queue().Pop(dropped)) {
    }
    LanguageSwitch.store(0);
    MillisecondsInTimes.store(false);
    return 0;
}
