// GetServiceInfo: a few figures of the library's own state, without a command.
#include "api/ServiceInfo.h"

#include <stdexcept>
#include <string>

#include <tinyxml.h>

#include "common/CallbackQueue.h"
#include "api/QXmlAccessDLLApp.h"
#include "common/TextBoundary.h"
#include "common/Version.h"
#include "common/XmlText.h"
#include "platform/Tick.h"

namespace qxa {

namespace {

constexpr uint32_t kMinCallIntervalMs = 5000;

// The previous call's tick; also calls that fail count.
std::atomic<uint32_t> g_previousCallTick{0};

// A failed request with the code the export returns.
class InvalidArgument : public std::invalid_argument {
public:
    InvalidArgument(int result, const std::string& text) : std::invalid_argument(text), code(result) {}
    int code;
};

std::string Figure(CallbackQueue* queue, bool bytes) {
    if (!queue) return "N/A";
    size_t count = 0;
    uint64_t size = 0;
    queue->GetStats(count, size);
    return bytes ? std::to_string(size) : std::to_string(count);
}

}  // namespace

int AnswerServiceInfo(const unsigned char* request, unsigned char** answer, uint32_t nowTick,
                      std::atomic<uint32_t>& previousTick, CallbackQueue* queue) noexcept {
    // Unsigned differences: the 32-bit tick wraps after about 49.7 days. Of calls
    // made at once, only the one that stores its tick is answered. A call's tick
    // may have been taken just before the stored one (it would seem 49 days on):
    // within the interval either way counts as at once, and so does finding
    // another call's tick stored since this one looked.
    uint32_t previous = previousTick.load();
    if (nowTick - previous < kMinCallIntervalMs || previous - nowTick < kMinCallIntervalMs) return 6;
    if (!previousTick.compare_exchange_strong(previous, nowTick)) return 6;
    if (!answer) return 5;
    *answer = nullptr;
    if (!request) return 4;

    try {
        std::string out;
        int code = 0;
        try {
            const std::string text = Utf8ToCp1251(reinterpret_cast<const char*>(request));
            TiXmlDocument doc;
            const std::string parseError = ParseCp1251Xml(doc, text);
            if (!parseError.empty()) throw InvalidArgument(2, parseError);
            const TiXmlElement* req = doc.FirstChildElement("request");
            if (!req || !req->FirstChildElement("value")) throw InvalidArgument(3, "Empty request");
            out = "<service_info>";
            for (const TiXmlElement* v = req->FirstChildElement("value"); v; v = v->NextSiblingElement("value")) {
                const char* key = v->GetText();
                if (!key) throw InvalidArgument(3, "Empty value text");
                const std::string k = key;
                if (k == "queue_size") {
                    out += "<queue_size>" + Figure(queue, false) + "</queue_size>";
                } else if (k == "queue_mem_used") {
                    out += "<queue_mem_used>" + Figure(queue, true) + "</queue_mem_used>";
                } else if (k == "version") {
                    out += std::string("<version>").append(kFullVersion).append("</version>");
                } else {
                    // The key is the client's text: escaped, it cannot break the answer.
                    throw InvalidArgument(3, "Unknown parameter \"" + XmlEscape(k) + "\"");
                }
            }
            out += "</service_info>";
        } catch (const InvalidArgument& e) {
            out = std::string("<error>") + e.what() + "</error>";
            code = e.code;
        }
        *answer = reinterpret_cast<unsigned char*>(ToClientString(out));
        return code;
    } catch (...) {
        // Out of memory or the like: no answer to free.
        *answer = nullptr;
        return 3;
    }
}

int CQXmlAccessDLLApp::GetServiceInfo(const unsigned char* request, unsigned char** answer) noexcept {
    return AnswerServiceInfo(request, answer, platform::TickCount32(), g_previousCallTick,
                             m_dispatcher ? &m_dispatcher->Queue() : nullptr);
}

}  // namespace qxa
