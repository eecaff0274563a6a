// The posted commands drained from a queue, and the changed-positions and
// changed-limits sets with the posts they make.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "dispatcher/ChangedClients.h"
#include "dispatcher/PostedCommands.h"
#include "platform/ThreadId.h"
#include "platform/ThreadMessageQueue.h"
#include "RecordingTasks.h"
#include "Support.h"

using namespace qxa;

namespace {

// The queue of the test's own thread, the target of the posts.
struct QueueRig {
    // The tasks are registered and the posts are aimed at the thread that owns the queue, which is
    // the test's own. Without the target thread, Post would fail and nothing would reach the
    // queue.
    QueueRig() {
        recorder.AddTo(commands);
        commands.SetTargetThread(queue.OwnerThreadId());
    }
    // Posted commands wait until a test calls this, so it can look at the queue first. The result
    // counts the messages taken, including those with unknown ids and those whose task throws.
    std::size_t Process() {
        return commands.ProcessQueue(queue, [this] { ++traces; });
    }
    platform::ThreadMessageQueue queue;
    PostedCommands commands;
    dsptest::TaskRecorder recorder;
    int traces = 0;
};

TEST(PostedCommands, RunInTheOrderOfPostingWithTheirParameter) {
    QueueRig rig;
    EXPECT_TRUE(rig.commands.Post(GETMARKETS));
    EXPECT_TRUE(rig.commands.Post(GETCLIENTLIMITS, 123456));
    EXPECT_TRUE(rig.commands.Post(MYMSG_SERVSTATUS));
    EXPECT_TRUE(rig.commands.Post(GETSECS));
    EXPECT_TRUE(rig.commands.Post(GETFORTSPOS));
    EXPECT_TRUE(rig.commands.Post(GETMARKETS));
    // One signal stands for all six.
    EXPECT_TRUE(rig.commands.CommandEvent().Wait(0));
    // The first wait used up the signal although six commands are waiting. A woken thread must
    // therefore drain the whole queue, not run one command per signal.
    EXPECT_FALSE(rig.commands.CommandEvent().Wait(0));
    EXPECT_EQ(rig.Process(), 6u);
    // GETMARKETS was posted twice and runs twice, first and last: equal commands are not merged.
    EXPECT_EQ(rig.recorder.ran,
              (std::vector<std::string>{"markets", "limits 123456", "status", "secs", "positions", "markets"}));
    EXPECT_TRUE(rig.queue.IsEmpty());
}

TEST(PostedCommands, UnknownIdIsTakenCountedAndIgnored) {
    dsptest::OpenLogs logs;
    QueueRig rig;
    rig.commands.Post(1076);
    rig.commands.Post(5);
    EXPECT_EQ(rig.Process(), 2u);
    EXPECT_TRUE(rig.recorder.ran.empty());
    // The log line is about messages taken, not tasks run: two were taken here, so it must not
    // appear although nothing ran.
    EXPECT_FALSE(dsptest::Contains(logs.Dsp(), "Command queue is empty"));
}

TEST(PostedCommands, EmptyQueueIsLogged) {
    dsptest::OpenLogs logs;
    QueueRig rig;
    EXPECT_EQ(rig.Process(), 0u);
    EXPECT_TRUE(dsptest::Contains(logs.Dsp(), "Command queue is empty"));
}

TEST(PostedCommands, ThrowingCommandDoesNotStopTheOthers) {
    dsptest::OpenLogs logs;
    QueueRig rig;
    rig.recorder.throwing = {"secs", "markets"};
    rig.commands.Post(GETSECS);
    rig.commands.Post(GETMARKETS);
    rig.commands.Post(MYMSG_SERVSTATUS);
    EXPECT_EQ(rig.Process(), 3u);
    // The recorder lists a command even when it throws, so all three names show that the drain
    // went on past both failures.
    EXPECT_EQ(rig.recorder.ran, (std::vector<std::string>{"secs", "markets", "status"}));
    const auto lines = logs.Dsp();
    // The two throwing tasks cover both kinds of failure: one whose exception carries a message
    // that is logged, and one logged as non-standard, without a text.
    EXPECT_TRUE(dsptest::Contains(lines, "Exception in GETSECS: no data"));
    EXPECT_TRUE(dsptest::Contains(lines, "Non standard exception in GETMARKETS"));
}

TEST(PostedCommands, PostWithoutAThreadIsLostButStillSignals) {
    dsptest::OpenLogs logs;
    // No target thread is set here, so each Post returns false, and its log line is the only trace
    // of the command.
    PostedCommands commands;
    dsptest::TaskRecorder recorder;
    recorder.AddTo(commands);
    EXPECT_FALSE(commands.Post(GETMARKETS));
    EXPECT_TRUE(commands.CommandEvent().IsSet());
    EXPECT_TRUE(dsptest::Contains(logs.Dsp(), "Command not posted: GETMARKETS"));
    EXPECT_FALSE(commands.Post(1076));  // an id without a task goes by its number
    EXPECT_TRUE(dsptest::Contains(logs.Dsp(), "Command not posted: 1076"));
    // Clears the signal left by the failed posts, so it does not carry over into the next
    // connection.
    commands.ResetForConnect();
    EXPECT_FALSE(commands.CommandEvent().IsSet());
}

TEST(ChangedClients, SetsAreSwappedOutAndEmptiedPerConnect) {
    QueueRig rig;
    ChangedClients changed(rig.commands);
    changed.MarkLimitsChanged("C1");
    changed.MarkLimitsChanged("C2");
    // A client marked twice is held once, so the set taken below has two codes, not three.
    changed.MarkLimitsChanged("C1");
    EXPECT_EQ(changed.Limits().TakeAll(), (std::set<std::string>{"C1", "C2"}));
    EXPECT_EQ(changed.Limits().Size(), 0u);
    // While positions are disabled a mark is not recorded at all, so without this line the check
    // after the reset would prove nothing. The rights of 0 below record the client without posting
    // a command.
    changed.SetPositionsEnabled(true);
    changed.MarkPositionsChanged("C3", 0);
    changed.MarkLimitsChanged("C4");
    changed.ResetForConnect();
    EXPECT_EQ(changed.Positions().Size(), 0u);
    EXPECT_EQ(changed.Limits().Size(), 0u);
}

TEST(ChangedClients, PositionChangePostsOnlyWithPositionRights) {
    struct Row {
        bool enabled;
        uint32_t rights;
        bool recorded;
        bool posted;
    };
    // A post needs the bit 1 or the bit 4 in the rights: 5 and 0xFF contain them, while 2 and 8 do
    // not. Rights decide only about the post; whether the client is recorded depends on the
    // enabled flag alone, as the first two rows show.
    const Row rows[] = {
        {false, 5, false, false}, {true, 0, true, false}, {true, 1, true, true},  {true, 2, true, false},
        {true, 4, true, true},    {true, 5, true, true},  {true, 8, true, false}, {true, 0xFF, true, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "enabled=" << row.enabled << " rights=" << row.rights);
        QueueRig rig;
        ChangedClients changed(rig.commands);
        changed.SetPositionsEnabled(row.enabled);
        changed.MarkPositionsChanged("C1", row.rights);
        EXPECT_EQ(changed.Positions().Contains("C1"), row.recorded);
        // Must be read before Process, which empties the queue.
        EXPECT_EQ(!rig.queue.IsEmpty(), row.posted);
        rig.Process();
        EXPECT_EQ(rig.recorder.ran, row.posted ? std::vector<std::string>{"positions"} : std::vector<std::string>{});
    }
}

TEST(ChangedClients, SnapshotDonePostsTheFirstStatusAndEnablesPositions) {
    struct Row {
        const char* name;
        bool posAtStartup;
        bool shuttingDown;
        std::vector<std::string> ran;
        bool allClients;
        bool enabledAfter;
    };
    // Positions enabled from the start make the snapshot mark the empty code, meaning all clients,
    // and post the positions command ahead of the status, even during shutdown. The status is
    // posted only when not shutting down, and then positions are enabled too. In the second row
    // they become enabled without any client marked, so no positions command runs.
    const Row rows[] = {
        {"positions from the start", true, false, {"positions", "status"}, true, true},
        {"positions after the snapshot", false, false, {"status"}, false, true},
        {"shutting down", false, true, {}, false, false},
        {"shutting down, positions from the start", true, true, {"positions"}, true, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QueueRig rig;
        ChangedClients changed(rig.commands);
        changed.SetPositionsEnabled(row.posAtStartup);
        // Manual reset keeps the event in its starting state however often it is tested.
        platform::Event shutdown(platform::EventMode::ManualReset, row.shuttingDown);
        changed.OnSnapshotDone(shutdown, 1);
        rig.Process();
        EXPECT_EQ(rig.recorder.ran, row.ran);
        EXPECT_EQ(changed.Positions().Contains(""), row.allClients);
        EXPECT_EQ(changed.IsPositionsEnabled(), row.enabledAfter);
    }
}

}  // namespace
