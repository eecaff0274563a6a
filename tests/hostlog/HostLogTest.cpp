// A host program that logs with Boost.Log of its own: the library writes its logs
// without touching the host's logging, so the host's sink, filter and on/off switch
// stay as the host set them, and no record crosses from one side to the other.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <boost/log/core.hpp>
#include <boost/log/expressions.hpp>
#include <boost/log/sinks/sync_frontend.hpp>
#include <boost/log/sinks/text_ostream_backend.hpp>
#include <boost/log/trivial.hpp>
#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "qxmlaccessor.h"
#include "support/LogFiles.h"
#include "support/TakeText.h"

namespace {

namespace logging = boost::log;
namespace sinks = boost::log::sinks;
namespace expr = boost::log::expressions;

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;
using testsupport::DspLog;
using testsupport::Lines;
using testsupport::TempDir;
using testsupport::XdfLog;

std::string Take(char* answer) { return support::TakeText(answer, FreeMemory); }

// The host's own logging: one text sink into memory, messages only, a core filter
// that lets info and above through, and logging switched on or off.
class HostLogging {
public:
    explicit HostLogging(bool enabled) : m_enabled(enabled), m_text(boost::make_shared<std::ostringstream>()) {
        auto backend = boost::make_shared<sinks::text_ostream_backend>();
        backend->add_stream(m_text);
        backend->auto_flush(true);
        m_sink = boost::make_shared<Sink>(backend);
        m_sink->set_formatter(expr::stream << expr::smessage);
        logging::core::get()->add_sink(m_sink);
        logging::core::get()->set_filter(logging::trivial::severity >= logging::trivial::info);
        logging::core::get()->set_logging_enabled(enabled);
    }
    ~HostLogging() {
        logging::core::get()->remove_sink(m_sink);
        logging::core::get()->reset_filter();
        logging::core::get()->set_logging_enabled(true);
    }
    HostLogging(const HostLogging&) = delete;
    HostLogging& operator=(const HostLogging&) = delete;

    // Logs one line the sink must show, and one below the filter it must not.
    void Log(const std::string& text) {
        BOOST_LOG_TRIVIAL(info) << text;
        BOOST_LOG_TRIVIAL(debug) << "host filtered " << text;
        if (m_enabled) m_expected.push_back(text);
    }

    std::vector<std::string> Received() const {
        logging::core::get()->flush();
        return testsupport::SplitLines(m_text->str());
    }
    std::vector<std::string> Expected() const { return m_expected; }

private:
    using Sink = sinks::synchronous_sink<sinks::text_ostream_backend>;
    const bool m_enabled;
    boost::shared_ptr<std::ostringstream> m_text;
    boost::shared_ptr<Sink> m_sink;
    std::vector<std::string> m_expected;
};

std::vector<std::string> Sorted(std::vector<std::string> lines) {
    std::sort(lines.begin(), lines.end());
    return lines;
}

struct HostCase {
    const char* name;
    bool enabled;  // the host's logging switched on
};

TEST(HostLog, TheLibraryLeavesTheHostsLoggingAlone) {
    const HostCase cases[] = {{"logging on", true}, {"logging off", false}};
    for (const HostCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        HostLogging host(c.enabled);

        host.Log("host before Initialize");
        ASSERT_EQ(Take(Initialize(dir.str().c_str(), 3)), "<null>");
        host.Log("host after Initialize");
        // The host logs on a thread of its own while commands go through the library.
        std::thread hostThread([] {
            for (int i = 0; i < 50; ++i) BOOST_LOG_TRIVIAL(warning) << "host during " << i;
        });
        for (int i = 0; i < 20; ++i) {
            Take(SendCommand("<command id=\"get_connector_version\"/>"));
            Take(SendCommand("<command id=\"unknown_to_the_library\"/>"));
        }
        hostThread.join();
        EXPECT_EQ(Take(SetLogLevel(2)), "<null>");
        ASSERT_EQ(Take(UnInitialize()), "<null>");
        host.Log("host after UnInitialize");

        EXPECT_EQ(logging::core::get()->get_logging_enabled(), c.enabled);
        // Every host line and only those reached the host's sink, the filter held.
        std::vector<std::string> expected = host.Expected();
        if (c.enabled)
            for (int i = 0; i < 50; ++i) expected.push_back("host during " + std::to_string(i));
        EXPECT_EQ(Sorted(host.Received()), Sorted(expected));

        // The library wrote its own lines, and none of the host's.
        const auto dsp = Lines(DspLog(dir.path()));
        const auto xdf = Lines(XdfLog(dir.path()));
        EXPECT_THAT(dsp, Contains(HasSubstr("<info> Open log ")));
        EXPECT_THAT(xdf, Contains(HasSubstr("<cmd> [I] <command id=\"get_connector_version\"/>")));
        EXPECT_THAT(dsp, Not(Contains(HasSubstr("host "))));
        EXPECT_THAT(xdf, Not(Contains(HasSubstr("host "))));
    }
}

}  // namespace
