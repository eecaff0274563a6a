// The three log files of one recorded session, byte for byte: a connection to the
// test server, an order, local commands (one refused, one with secrets), the
// disconnection and UnInitialize. Only what changes from run to run is masked: time
// stamps, process and thread ids, the server's port and the byte counts of the
// close summary.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>

#include "Session.h"

using namespace e2e;

namespace {

std::string Masked(std::string text, int port, const std::string& directory) {
    static const std::regex stamp("(^|\n)[0-9]{6}\\.[0-9]{6} \\[[0-9]+\\] \\[[0-9]+\\]");
    static const std::regex named("(^|\n)[0-9]{6}\\.[0-9]{6} \\[[0-9]+\\] \\[");
    static const std::regex tsStamp("\n[0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3} \\{[0-9A-F]+\\}");
    static const std::regex start("Start logging [0-9/]+ [0-9:]+");
    static const std::regex summary("S:[0-9]+/[0-9]+, R:[0-9]+/[0-9]+");
    static const std::regex memory("Host RAM: .*");
    static const std::regex serverTime("Server time:[0-9/]+ [0-9:]+, RQL:[0-9]+, Diff\\*10:-?[0-9]+");
    // The trace of the last request before the disconnection: the order's, or a poll's
    // that came after it, which writes no body and may read the order's events (a line each).
    static const std::regex dailyName("[0-9]{8}_ts\\.log");
    static const std::regex trace("\nRQ: [0-9]+\nSG: [^\n]*\n(?:WR: [^\n]*\n)?RD: [^\n]*\n(?:[^\n]*\n)*?LFT: [0-9]+\n");
    text = std::regex_replace(text, stamp, "$1T [P] [N]");
    text = std::regex_replace(text, named, "$1T [P] [");
    text = std::regex_replace(text, tsStamp, "\nT {N}");
    text = std::regex_replace(text, start, "Start logging D");
    text = std::regex_replace(text, summary, "S:n/n, R:n/n");
    text = std::regex_replace(text, memory, "Host RAM: M");
    text = std::regex_replace(text, serverTime, "Server time:D, RQL:n, Diff*10:n");
    text = std::regex_replace(text, trace, "\nTRACE\n");
    text = std::regex_replace(text, dailyName, "YYYYMMDD_ts.log");
    for (size_t at = text.find(directory); at != std::string::npos; at = text.find(directory, at)) {
        text.replace(at, directory.size(), "DIR");
    }
    const std::string portText = std::to_string(port);
    for (size_t at = text.find(portText); at != std::string::npos; at = text.find(portText, at)) {
        text.replace(at, portText.size(), "PORT");
    }
    return text;
}

// The lines of each thread together, in their order: how two threads' lines
// interleave depends on the machine's load.
std::string ByThread(const std::string& text) {
    std::vector<std::string> lines = testsupport::SplitLines(text);
    const auto thread = [](const std::string& line) {
        const size_t at = line.find("] [");
        return at == std::string::npos ? std::string() : line.substr(at, line.find(']', at + 3) - at);
    };
    std::stable_sort(lines.begin(), lines.end(),
                     [&](const std::string& a, const std::string& b) { return thread(a) < thread(b); });
    std::string joined;
    for (const std::string& line : lines) joined += line + "\n";
    return joined;
}

std::string Recorded(const std::string& name) { return ReadRaw(fs::path(QXA_SOURCE_DIR "/tests/e2e/recorded") / name); }

class LogRecordingTest : public SessionTest {};

TEST_F(LogRecordingTest, ASessionsThreeFilesAreWrittenAsRecorded) {
    Take(UnInitialize());
    ASSERT_EQ(Take(Initialize(dir.str().c_str(), 1)), "<null>");
    ASSERT_EQ(Send(ConnectXml()), kSuccess);
    ASSERT_GE(messages.WaitFor({"<server_status", kConnectedTrue}), 0) << Dump();
    const std::string order = Send(
        "<command id=\"neworder\"><security><board>TQBR</board><seccode>ALFA</seccode></security>"
        "<client>C001</client><price>140.00</price><quantity>1</quantity><buysell>B</buysell></command>");
    ASSERT_NE(order.find("success=\"true\""), std::string::npos) << order;
    Send("<command id=\"get_connector_version\"/>");
    Send("<command id=\"no_such_command\"/>");
    Send("<command id=\"change_pass\" oldpass=\"SECRET1\" newpass=\"SECRET2\"/>");
    Send("<command id=\"bad\"");
    ASSERT_EQ(Send("<command id=\"disconnect\"/>"), kSuccess);
    ASSERT_GE(messages.WaitFor({"<server_status", kConnectedFalse}), 0) << Dump();
    ASSERT_EQ(Take(UnInitialize()), "<null>");

    const int port = server.Port();
    const struct {
        fs::path file;
        const char* recorded;
        bool byThread;
    } files[] = {{DspLog(dir.path()), "session_dsp.log", true},
                 {XdfLog(dir.path()), "session_xdf.log", true},
                 {dir.path() / (DateStamp() + "_ts.log"), "session_ts.log", false}};
    for (const auto& f : files) {
        std::string masked = Masked(ReadRaw(f.file), port, dir.str());
        if (f.byThread) masked = ByThread(masked);
        if (const char* record = std::getenv("QXA_RECORD_LOGS")) {
            std::ofstream(fs::path(record) / f.recorded, std::ios::binary) << masked;
            continue;
        }
        EXPECT_EQ(masked, Recorded(f.recorded)) << f.recorded;
    }
}

}  // namespace
