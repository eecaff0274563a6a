// A disconnect waits for the end of the connection it ended: a connect on another
// thread that starts the next connection in between does not make it wait for that one.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "LiveServer.h"
#include "support/WaitFor.h"

namespace {

class DisconnectRace : public dsptest::LiveServerTest {};

TEST_F(DisconnectRace, TheWaitOfADisconnectIsForTheConnectionItEnded) {
    std::string result;
    ASSERT_TRUE(dsp.Connect(ConnectCommand().Element(), result)) << result;
    ASSERT_TRUE(WaitFor([&] { return dsp.IsReady(); }));
    // As the disconnect command does: the request, then (outside the state mutex) the wait.
    ASSERT_TRUE(dsp.Disconnect(result)) << result;
    ASSERT_TRUE(WaitFor([&] { return !dsp.IsConnected(); }));
    // Before this thread waits, another one connects again: it joins the ended thread
    // and starts the next connection's.
    std::thread other([&] {
        std::string answer;
        EXPECT_TRUE(dsp.Connect(ConnectCommand().Element(), answer)) << answer;
    });
    other.join();
    ASSERT_TRUE(dsp.IsConnected());
    // The connection it ended is over: the wait ends at once, with the next one still up.
    EXPECT_TRUE(dsp.WaitWorkUpEnd(std::chrono::milliseconds(10000)));
    EXPECT_TRUE(dsp.IsConnected());
    // And a shutdown's own wait ends the next one.
    EXPECT_TRUE(dsp.EndSession(std::chrono::milliseconds(10000)));
    EXPECT_FALSE(dsp.IsConnected());
    EXPECT_FALSE(dsp.HasWorkUpThread());
}

}  // namespace
