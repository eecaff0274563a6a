// The dispatcher's notes and task runner: the notes switch, the save at shutdown, the
// runner made stopped.
#include <gtest/gtest.h>

#include "Support.h"
#include "dispatcher/SrvDsp.h"

using namespace qxa;
using namespace dsptest;

namespace {

TEST(DispatcherNotes, ShutdownSavesTheNotesOnlyWhenSwitchedOn) {
    TempDir dir;
    const fs::path path = dir.path() / "notes.xml";
    {
        xclog::Logger logger;
        CSrvDsp dsp(logger);
        EXPECT_FALSE(dsp.Notes().IsOn());
        dsp.Notes().SetPath(path.string());
        dsp.Notes().AddNote("ref", 1);
        EXPECT_TRUE(dsp.Shutdown());
        EXPECT_FALSE(fs::exists(path));  // notes off: no file
    }
    xclog::Logger logger;
    CSrvDsp dsp(logger);
    dsp.SetNotesFileName(path.string());
    EXPECT_TRUE(dsp.Notes().IsOn());
    dsp.Notes().AddNote("ref", 1);
    EXPECT_TRUE(dsp.Shutdown());
    EXPECT_TRUE(fs::exists(path));
    EXPECT_TRUE(dsp.Notes().IsSaved());
}

TEST(DispatcherNotes, TheTaskRunnerIsMadeStopped) {
    xclog::Logger logger;
    CSrvDsp dsp(logger);
    EXPECT_EQ(dsp.TaskRunner().Name(), "task_runner");
    EXPECT_FALSE(dsp.TaskRunner().IsRunning());
    dsp.TaskRunner().Start();  // a running runner is stopped with the dispatcher
    EXPECT_TRUE(dsp.TaskRunner().IsRunning());
}

}  // namespace
