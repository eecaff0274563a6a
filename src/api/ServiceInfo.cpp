// GetServiceInfo: a few figures of the library's own state, without a command.
#include <atomic>
#include <optional>
#include <stdexcept>
#include <string>

#include <tinyxml.h>

#include "api/QXmlAccessDLLApp.h"
#include "api/TextBoundary.h"
#include "api/XmlText.h"
#include "platform/Tick.h"

namespace {

constexpr uint32_t kMinCallIntervalMs = 5000;

// The previous call's tick; also calls that fail count.
std::atomic<uint32_t> g_previousCallTick{0};

// A failed request with the code the export returns.
class InvalidArgument : public std::invalid_argument {
public:
    InvalidArgument(int code, const std::string& text) : std::invalid_argument(text), code(code) {}
    int code;
};

struct QueueFigures {
    size_t count = 0;
    size_t bytes = 0;
};

// The callback queue's figures; none until the queue exists, and then the answer
// is "N/A" as for a library without a dispatcher.
std::optional<QueueFigures> ReadQueueFigures(CSrvDsp& /*dispatcher*/) { return std::nullopt; }

}  // namespace

int CQXmlAccessDLLApp::GetServiceInfo(const unsigned char* request, unsigned char** answer) noexcept {
    const uint32_t now = platform::TickCount32();
    if (now - g_previousCallTick.load() < kMinCallIntervalMs) return 6;
    g_previousCallTick.store(now);
    if (!answer) return 5;
    *answer = nullptr;
    if (!request) return 4;

    try {
        std::string out;
        int code = 0;
        try {
            const std::string text = Utf8ToCp1251(reinterpret_cast<const char*>(request));
            TiXmlDocument doc;
            doc.Parse(text.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
            if (doc.Error()) throw InvalidArgument(2, doc.ErrorDesc());
            const TiXmlElement* req = doc.FirstChildElement("request");
            if (!req || !req->FirstChildElement("value")) throw InvalidArgument(3, "Empty request");
            out = "<service_info>";
            for (const TiXmlElement* v = req->FirstChildElement("value"); v; v = v->NextSiblingElement("value")) {
                const char* key = v->GetText();
                if (!key) throw InvalidArgument(3, "Empty value text");
                const std::string k = key;
                if (k == "queue_size") {
                    const auto figures = ReadQueueFigures(*m_dispatcher);
                    out += "<queue_size>" + (figures ? std::to_string(figures->count) : "N/A") + "</queue_size>";
                } else if (k == "queue_mem_used") {
                    const auto figures = ReadQueueFigures(*m_dispatcher);
                    out += "<queue_mem_used>" + (figures ? std::to_string(figures->bytes) : "N/A") +
                           "</queue_mem_used>";
                } else if (k == "version") {
                    out += std::string("<version>") + GetVersionText(true) + "</version>";
                } else {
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
