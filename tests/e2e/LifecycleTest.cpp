// Initialisation, shutdown and the log level through the exported functions; what a
// connect keeps of the messages waiting for the callback, and the poll that waits
// for a callback that lags behind.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "Session.h"
#include "Support.h"
#include "support/WaitFor.h"
#include "testserver/EventEncoders.h"

using namespace e2e;
using ::testing::Contains;
using ::testing::HasSubstr;

namespace {

// Drives the library through its exported functions and checks three things: the answers, the log
// files left in a temporary folder, and the messages that reach the callback. The library's state
// belongs to the process, so a test that opens it also closes it, or the next opening would be
// refused. The later tests block the callback in a shared Hold, let messages pile up behind it,
// and then look at what a new connect drops and when polling stops. There the test's thread and
// the thread that runs the callback meet only through that object and the message list.
struct InitCase {
    const char* name;
    // A plain function pointer: the lambdas can capture nothing, so the folder is handed to them
    // as an argument.
    std::string (*call)(const TempDir& dir);
    std::string expected;
};

// The rows share one process and rely on each other's failure: if one of them opened the library,
// the rows after it would answer that it is already initialised instead of their own text.
TEST(Lifecycle, EveryInitialisationFailureAnswersItsText) {
    TempDir dir;
    Touch(dir.path() / "plain_file");
    const std::string missing = (dir.path() / "missing").string();
    const InitCase cases[] = {
        {"null path", [](const TempDir&) { return Take(Initialize(nullptr, 2)); },
         InitError("Не указан путь к директории для хранения лог-файлов")},
        {"missing path", [](const TempDir& d) { return Take(Initialize((d.path() / "missing").c_str(), 2)); },
         InitError("Указанный путь не существует")},
        {"path to a file", [](const TempDir& d) { return Take(Initialize((d.path() / "plain_file").c_str(), 2)); },
         InitError("Указанный путь не является директорией")},
        {"level 0", [](const TempDir& d) { return Take(Initialize(d.str().c_str(), 0)); },
         InitError("Wrong log level.")},
        {"level 4", [](const TempDir& d) { return Take(Initialize(d.str().c_str(), 4)); },
         InitError("Wrong log level.")},
        {"null request", [](const TempDir&) { return Take(InitializeEx(nullptr)); },
         InitError("параметр функции равен нулю")},
        {"empty request", [](const TempDir&) { return Take(InitializeEx("")); }, InitError("Error document empty.")},
        {"no init element", [](const TempDir&) { return Take(InitializeEx("<start log_path=\"/tmp\"/>")); },
         InitError("не найден элемент &lt;init&gt;")},
        {"no log_path", [](const TempDir&) { return Take(InitializeEx("<init log_level=\"2\"/>")); },
         InitError("не найден обязательный атрибут &lt;log_path&gt;")},
        {"no log_level",
         [](const TempDir& d) { return Take(InitializeEx(("<init log_path=\"" + d.str() + "\"/>").c_str())); },
         InitError("не найден обязательный атрибут &lt;log_level&gt;")},
        {"InitializeEx missing path",
         [](const TempDir& d) {
             return Take(InitializeEx(
                 ("<init log_path=\"" + (d.path() / "missing").string() + "\" log_level=\"2\"/>").c_str()));
         },
         InitError("Указанный путь не существует")},
        {"InitializeEx level 4",
         [](const TempDir& d) {
             return Take(InitializeEx(("<init log_path=\"" + d.str() + "\" log_level=\"4\"/>").c_str()));
         },
         InitError("Wrong log level.")},
        {"InitializeEx level beyond 32 bits",
         [](const TempDir& d) {
             // 4294967297 is 2^32 + 1. Cut to 32 bits it would become 1, a valid level, so the
             // refusal shows that the number is judged before any such cut.
             return Take(InitializeEx(("<init log_path=\"" + d.str() + "\" log_level=\"4294967297\"/>").c_str()));
         },
         InitError("Wrong log level.")},
    };
    for (const InitCase& c : cases) EXPECT_EQ(c.call(dir), c.expected) << c.name;
    // A refused path is not created on the way.
    EXPECT_FALSE(fs::exists(missing));
    // A log file that cannot be opened is reported with the system's cause.
    const fs::path blocked = dir.path() / "blocked";
    // A directory standing where the log file belongs makes the opening fail for any user, which a
    // missing write permission would not do for root. The call also creates the folder above it,
    // so the path check passes and only the opening fails.
    fs::create_directories(DspLog(blocked));
    const std::string answer = Take(Initialize(blocked.c_str(), 2));
    // The quotes around the path come back as entities, because the text is escaped for the XML
    // answer.
    EXPECT_EQ(answer, InitError("Failed to open file for writing &quot;" + DspLog(blocked).string() +
                                "&quot;: Is a directory"));
    // Still not initialised after all of them.
    EXPECT_EQ(Take(UnInitialize()), "<error>Библиотека не инициализирована</error>");
}

TEST(Lifecycle, InitializeExReadsItsRequestAsWindows1251Text) {
    TempDir base;
    const fs::path dir = base.path() / "журнал";
    fs::create_directory(dir);
    // The request declares UTF-8 and carries the folder's name in the same bytes the file system
    // was given. The log has to appear in that very folder, so those bytes must come through the
    // reading unchanged.
    const std::string request =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><init log_path=\"" + dir.string() + "\" log_level=\"2\"/>";
    ASSERT_EQ(Take(InitializeEx(request.c_str())), "<null>");
    EXPECT_EQ(Take(UnInitialize()), "<null>");
    EXPECT_TRUE(fs::exists(DspLog(dir)));

    // None of these 200,000 elements is closed, yet the answer must name the depth and not the
    // missing end tags: the nesting is refused before the end of the text matters.
    std::string deep = "<init log_path=\"" + base.str() + "\" log_level=\"2\">";
    for (int i = 0; i < 200000; ++i) deep += "<a>";
    EXPECT_EQ(Take(InitializeEx(deep.c_str())), InitError("Error document too deeply nested."));
}

// Shows the order of the steps: the path is accepted, files past their lifetime are removed, and
// only then is the level checked. The 30-day-old file is therefore gone although the call failed,
// while today's log was not opened.
TEST(Lifecycle, WrongLevelFailsAfterTheCleanupHasRun) {
    TempDir dir;
    const fs::path old = dir.path() / (DateStamp(-30) + "_dsp.log");
    Touch(old);
    EXPECT_EQ(Take(Initialize(dir.str().c_str(), 4)), InitError("Wrong log level."));
    EXPECT_FALSE(fs::exists(old));
    EXPECT_FALSE(fs::exists(DspLog(dir.path())));
}

TEST(Lifecycle, SecondInitialisationIsRefusedAndChangesNothing) {
    // Two folders, so that a second opening that took effect would betray itself by files in the
    // other one.
    TempDir dir, other;
    ASSERT_EQ(Take(Initialize(dir.str().c_str(), 2)), "<null>");
    EXPECT_EQ(Take(Initialize(other.str().c_str(), 2)), InitError("Библиотека уже инициализирована"));
    EXPECT_EQ(Take(InitializeEx(("<init log_path=\"" + other.str() + "\" log_level=\"2\"/>").c_str())),
              InitError("Библиотека уже инициализирована"));
    // The order of the checks: only a missing argument comes before this refusal; the
    // request, the path and the level are not looked at.
    EXPECT_EQ(Take(InitializeEx(nullptr)), InitError("параметр функции равен нулю"));
    // This text and the arguments below each have a fault with an answer of its own on a closed
    // library: broken XML, a wrong element, a missing folder, a level out of range. Getting the
    // same refusal for all of them shows which check comes first.
    EXPECT_EQ(Take(InitializeEx("<init")), InitError("Библиотека уже инициализирована"));
    EXPECT_EQ(Take(InitializeEx("<start/>")), InitError("Библиотека уже инициализирована"));
    EXPECT_EQ(Take(Initialize(nullptr, 2)), InitError("Не указан путь к директории для хранения лог-файлов"));
    EXPECT_EQ(Take(Initialize((other.path() / "missing").c_str(), 2)), InitError("Библиотека уже инициализирована"));
    // The last of the refusals, with a level no other call here uses, so its log line marks the
    // end of the ones looked for below.
    EXPECT_EQ(Take(Initialize(other.str().c_str(), 9)), InitError("Библиотека уже инициализирована"));
    // Each refusal is logged at severity error: an invalid argument with its text, any
    // other failure with the request, or the path and the level, it refused.
    const auto dsp = TailsHaving(DspLog(dir.path()), ", Level: 9]");
    EXPECT_THAT(dsp, Contains("<error> Failed to initialize library [Path: " + other.str() +
                              ", Level: 2]: Библиотека уже инициализирована"));
    EXPECT_THAT(dsp, Contains("<error> Failed to initialize library [<init log_path=\"" + other.str() +
                              "\" log_level=\"2\"/>]: Библиотека уже инициализирована"));
    EXPECT_THAT(dsp, Contains("<error> Failed to initialize library: параметр функции равен нулю"));
    EXPECT_THAT(dsp,
                Contains("<error> Failed to initialize library: Не указан путь к директории для хранения лог-файлов"));
    // The first opening still writes.
    Take(SendCommand("<command id=\"after_second_init\"/>"));
    EXPECT_THAT(TailsHaving(XdfLog(dir.path()), "after_second_init"),
                Contains("<cmd> [I] <command id=\"after_second_init\"/>"));
    EXPECT_TRUE(fs::is_empty(other.path()));
    EXPECT_EQ(Take(UnInitialize()), "<null>");
}

TEST(Lifecycle, UnInitializeTwiceAndInitialiseAgain) {
    TempDir dir;
    ASSERT_EQ(Take(Initialize(dir.str().c_str(), 1)), "<null>");
    EXPECT_EQ(Take(UnInitialize()), "<null>");
    EXPECT_EQ(Take(UnInitialize()), "<error>Библиотека не инициализирована</error>");
    ASSERT_EQ(Take(Initialize(dir.str().c_str(), 1)), "<null>");
    EXPECT_EQ(Take(UnInitialize()), "<null>");
    // Closed: nothing after the shutdown reaches the files.
    const size_t before = Lines(XdfLog(dir.path())).size();
    // The answer is of no interest here, only that the command adds no line to the file counted
    // just before.
    Take(SendCommand("<command id=\"after_shutdown\"/>"));
    EXPECT_EQ(Lines(XdfLog(dir.path())).size(), before);
    const auto dsp = Tails(DspLog(dir.path()));
    // Both openings write to the file named after the day, and the second appends to it, so the
    // lines of both rounds are found together.
    EXPECT_EQ(std::count(dsp.begin(), dsp.end(), "<info> Initializing..."), 2);
    EXPECT_EQ(std::count(dsp.begin(), dsp.end(), "<info> Finalizing..."),
              2);  // the one refused after closing left no line
}

// Unlike the request with a declaration, this one states no encoding, and the name holds a space
// too. The path must also come out unchanged in the log's opening line.
TEST(Lifecycle, InitializeExWithACyrillicPath) {
    TempDir base;
    const fs::path dir = base.path() / "журнал торгов";
    fs::create_directory(dir);
    const std::string request = "<init log_path=\"" + dir.string() + "\" log_level=\"2\"/>";
    ASSERT_EQ(Take(InitializeEx(request.c_str())), "<null>");
    EXPECT_EQ(Take(UnInitialize()), "<null>");
    EXPECT_TRUE(fs::exists(DspLog(dir)));
    EXPECT_THAT(Tails(DspLog(dir)), Contains("<info> Open log " + dir.string() + ", level 2"));
    // Nothing was made under another spelling of the name.
    EXPECT_EQ(std::distance(fs::directory_iterator(base.path()), fs::directory_iterator()), 1);
}

TEST(Lifecycle, InitializeExCreatesNothingButTheFilesInAnExistingDirectory) {
    TempDir dir;
    ASSERT_EQ(Take(InitializeEx(("<init log_path=\"" + dir.str() + "\" log_level=\"3\"/>").c_str())), "<null>");
    EXPECT_EQ(Take(UnInitialize()), "<null>");
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
    // A directory is listed in no particular order, so the names are sorted before they are
    // compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{DateStamp(0) + "_dsp.log", DateStamp(0) + "_xdf.log"}));
}

struct LifetimeCase {
    const char* attribute;  // the logfile_lifetime attribute, or empty for none
    int kept;               // the oldest age that survives
};

// 65537 is 65536 + 1, so its low 16 bits give a lifetime of 1 day: yesterday's file stays and the
// one from two days ago goes. Without the attribute the limit is 7 days.
TEST(Lifecycle, LogfileLifetimeKeepsItsLow16Bits) {
    const LifetimeCase cases[] = {{"", 7}, {" logfile_lifetime=\"65537\"", 1}, {" logfile_lifetime=\"3\"", 3}};
    for (const LifetimeCase& c : cases) {
        TempDir dir;
        // The two files stand on either side of the limit. With a lifetime of 3, the one dated
        // three days ago must survive and the one dated four days ago must go, which catches a
        // limit that is off by one.
        const fs::path kept = dir.path() / (DateStamp(-c.kept) + "_ts.log");
        const fs::path removed = dir.path() / (DateStamp(-c.kept - 1) + "_xdf.log");
        Touch(kept);
        Touch(removed);
        const std::string request = "<init log_path=\"" + dir.str() + "\" log_level=\"1\"" + c.attribute + "/>";
        ASSERT_EQ(Take(InitializeEx(request.c_str())), "<null>") << c.attribute;
        EXPECT_EQ(Take(UnInitialize()), "<null>");
        EXPECT_TRUE(fs::exists(kept)) << c.attribute;
        EXPECT_FALSE(fs::exists(removed)) << c.attribute;
    }
}

// The refusal has to come before the cleanup. If a text such as abc were taken for 0, yesterday's
// file would already be too old and would be lost.
TEST(Lifecycle, ALifetimeWithoutANumberIsRefusedAndRemovesNoLogFile) {
    for (const char* value : {"abc", "", "-"}) {
        TempDir dir;
        const fs::path yesterday = dir.path() / (DateStamp(-1) + "_dsp.log");
        Touch(yesterday);
        const std::string request =
            "<init log_path=\"" + dir.str() + "\" log_level=\"1\" logfile_lifetime=\"" + value + "\"/>";
        EXPECT_EQ(Take(InitializeEx(request.c_str())),
                  InitError("значение атрибута &lt;logfile_lifetime&gt; не является числом"))
            << value;
        EXPECT_TRUE(fs::exists(yesterday)) << value;
    }
    // Asked once after the loop: had any of the three values opened the library, this would answer
    // success.
    EXPECT_EQ(Take(UnInitialize()), "<error>Библиотека не инициализирована</error>");
}

// The lifetime given to InitializeEx must not outlast its session. If the 1 were still in force at
// the second opening, the file from seven days ago would be removed; at the default of 7 it is
// just young enough to stay.
TEST(Lifecycle, InitializeResetsTheLifetimeToSevenDays) {
    TempDir dir;
    ASSERT_EQ(
        Take(InitializeEx(("<init log_path=\"" + dir.str() + "\" log_level=\"1\" logfile_lifetime=\"1\"/>").c_str())),
        "<null>");
    ASSERT_EQ(Take(UnInitialize()), "<null>");
    const fs::path sevenDays = dir.path() / (DateStamp(-7) + "_dsp.log");
    Touch(sevenDays);
    ASSERT_EQ(Take(Initialize(dir.str().c_str(), 1)), "<null>");
    EXPECT_EQ(Take(UnInitialize()), "<null>");
    EXPECT_TRUE(fs::exists(sevenDays));
}

// Both names have the shape of a log file's name, but 20241399 has month 13 and day 99, and
// 20230230 is the 30th of February. No age can be worked out from them, so the files stay and the
// opening goes on.
TEST(Lifecycle, AStrayNameThatIsNoDateDoesNotStopInitialisation) {
    TempDir dir;
    const fs::path stray = dir.path() / "20241399_dsp.log";
    const fs::path feb30 = dir.path() / "20230230_xdf.log";
    Touch(stray);
    Touch(feb30);
    ASSERT_EQ(Take(Initialize(dir.str().c_str(), 2)), "<null>");
    EXPECT_EQ(Take(UnInitialize()), "<null>");
    EXPECT_TRUE(fs::exists(stray));
    EXPECT_TRUE(fs::exists(feb30));
}

TEST(Lifecycle, SetLogLevelAcceptsOneToThree) {
    const std::string range = "<error>Invalid log level. Should be in range [1,3]</error>";
    EXPECT_EQ(Take(SetLogLevel(5)), range);  // before initialisation
    // A valid level is accepted with no library open, and this does not count as an
    // initialisation: the one below still succeeds.
    EXPECT_EQ(Take(SetLogLevel(3)), "<null>");
    TempDir dir;
    ASSERT_EQ(Take(Initialize(dir.str().c_str(), 1)), "<null>");
    EXPECT_EQ(Take(SetLogLevel(5)), range);
    EXPECT_EQ(Take(SetLogLevel(0)), range);
    EXPECT_EQ(Take(SetLogLevel(2)), "<null>");
    EXPECT_EQ(Take(UnInitialize()), "<null>");
    const auto dsp = Tails(DspLog(dir.path()));
    // The level was still 1 when this line was written, so info lines reach this log even at the
    // lowest level.
    EXPECT_THAT(dsp, Contains("<info> Changing log level. Requested level is 5"));
    EXPECT_THAT(dsp, Contains("<error> Log level change failed: Invalid log level. Should be in range [1,3]"));
    EXPECT_THAT(dsp, Contains("<info> Log level changed successfully. New level is 2"));
}

TEST(Lifecycle, CallbacksAndFreeMemoryAnswerTrue) {
    EXPECT_TRUE(FreeMemory(nullptr));
    EXPECT_TRUE(SetCallback(nullptr));
    int user = 0;
    // The callback owns the message it is given and releases it with FreeMemory.
    EXPECT_TRUE(SetCallbackEx([](const char* m, void*) { FreeMemory(const_cast<char*>(m)); }, &user));
    // Takes the callback back, so that no pointer to the local variable stays registered after the
    // test.
    EXPECT_TRUE(SetCallbackEx(nullptr, nullptr));
}

TEST(Lifecycle, InitialisationOpeningLines) {
    TempDir dir;
    ASSERT_EQ(Take(Initialize(dir.str().c_str(), 2)), "<null>");
    ASSERT_EQ(Take(UnInitialize()), "<null>");
    // The whole list is compared, so an added line or a changed order fails too. The last four
    // lines come from the shutdown, which is why the file is read after it.
    EXPECT_EQ(Tails(DspLog(dir.path())),
              (std::vector<std::string>{"<info> Open log " + dir.str() + ", level 2",
                                        "<info> System version 6.19. QXmlAccessor version 2.21.8",
                                        "<info> Initializing...", "<info> Finalizing...", "<info> Shutdown...",
                                        "<info> Waiting for callback thread...", "<info> Shutdown OK"}));
    EXPECT_EQ(Tails(XdfLog(dir.path())),
              (std::vector<std::string>{"<cmd> [V] System version 6.19. QXmlAccessor version 2.21.8"}));
}

}  // namespace

namespace {

// A callback that can be held: the message it is given while held waits in it until
// the hold ends (at most 30 s, so that a failing test ends); every message is kept.
class Hold {
public:
    // Affects the next message to enter the callback; one already past Pass is not stopped.
    void Begin() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_held = true;
    }
    void End() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_held = false;
        }
        // Notifies once the lock is released, so the woken thread can take the mutex at once.
        m_changed.notify_all();
    }
    // A message is waiting in the callback.
    bool WaitInside() {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(20), [this] { return m_inside; });
    }
    // Runs on the thread that delivers messages and blocks it while the hold lasts. The wait gives
    // up the mutex, which is what lets End take it and clear the flag.
    void Pass() {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_held) return;
        m_inside = true;
        // One condition variable serves both directions: this wakes WaitInside, and End wakes the
        // wait below. Each side checks its own flag, so a wake-up meant for the other does no
        // harm.
        m_changed.notify_all();
        m_changed.wait_for(lock, std::chrono::seconds(30), [this] { return !m_held; });
        m_inside = false;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    // Both flags are read and written under m_mutex only: m_held is set by the test, m_inside by
    // the callback.
    bool m_held = false;
    bool m_inside = false;
};

// Global because SetCallback passes the function nothing but the text, leaving no way to hand it
// an object.
Hold g_hold;

void OnHeldMessage(const char* message) {
    // The hold comes before the recording, so a held message is not yet in the list; the tests
    // count on this.
    g_hold.Pass();
    g_messages->Add(message);
}

class HeldDelivery : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        ASSERT_TRUE(SetCallback(&OnHeldMessage));
    }
    void TearDown() override {
        // The hold must end first. The shutdown waits for the callback's thread, which would
        // otherwise sit in Pass until its 30 seconds are over.
        g_hold.End();
        SessionTest::TearDown();
    }
    // Holds the next message in the callback, so that what follows stays queued.
    void HoldDelivery() {
        // Begin must come before the command, or its message could slip through before the hold.
        // The version command is used because it produces a message with or without a connection.
        g_hold.Begin();
        ASSERT_EQ(Send(kVersion), kSuccess);
        ASSERT_TRUE(g_hold.WaitInside());
    }
    // Counts what was delivered, not what still waits in the queue.
    int Count(const std::string& part) {
        int n = 0;
        for (const std::string& m : messages.All()) n += m.find(part) != std::string::npos;
        return n;
    }
    static constexpr const char* kVersion = "<command id=\"get_connector_version\"/>";
};

TEST_F(HeldDelivery, AConnectKeepsTheAnswersWaitingBeforeItAndARefusedOneDropsNothing) {
    HoldDelivery();
    ASSERT_EQ(Send(kVersion), kSuccess);  // its answer waits behind the held one
    // Refused: no login.
    EXPECT_NE(Send("<command id=\"connect\"><host>127.0.0.1</host><port>" + std::to_string(server.Port()) +
                   "</port></command>"),
              kSuccess);
    // Accepted while both version answers are undelivered, one in the callback and one queued. If
    // this connect or the refused one had emptied the queue, only the held answer would arrive and
    // the count below would be 1.
    ASSERT_EQ(Send(ConnectXml()), kSuccess);
    g_hold.End();
    ASSERT_GE(messages.WaitFor({"<server_status", kConnectedTrue}), 0) << Dump();
    EXPECT_EQ(Count("<connector_version>"), 2) << Dump();
}

TEST_F(HeldDelivery, AConnectDropsOnlyWhatTheLastConnectionLeftUndelivered) {
    ConnectReady();
    // Everything up to here belongs to the first connection, its own connected status included.
    // Searching from this position keeps that status from being taken for the second connection's.
    const size_t before = messages.Count();
    HoldDelivery();
    ASSERT_EQ(Send("<command id=\"disconnect\"/>"), kSuccess);  // its last status waits
    // Queued behind the disconnect's status. The connect must take out that status and leave this
    // answer, so with the held one two versions arrive.
    ASSERT_EQ(Send(kVersion), kSuccess);
    ASSERT_EQ(Send(ConnectXml()), kSuccess);
    g_hold.End();
    const int up = messages.WaitFor({"<server_status", kConnectedTrue}, before);
    ASSERT_GE(up, 0) << Dump();
    const std::vector<std::string> all = messages.All();
    int versions = 0;
    for (size_t i = before; i < all.size(); ++i) {
        versions += all[i].find("<connector_version>") != std::string::npos;
        // The last connection's final status was not delivered: a new one had begun.
        EXPECT_EQ(all[i].find(kConnectedFalse), std::string::npos) << i << ": " << all[i];
    }
    EXPECT_EQ(versions, 2) << Dump();
}

TEST_F(HeldDelivery, PollingWaitsWhileTheCallbackLagsAndTheServerKeepsTheRest) {
    ConnectReady();
    // Replies of a thousand news headers each: twice what the queue may hold.
    constexpr uint32_t kReplies = 20;
    // 20 replies of 1000 make 20,000 messages.
    constexpr uint32_t kPerReply = 1000;
    std::vector<std::vector<uint8_t>> replies(kReplies);
    for (uint32_t r = 0; r < kReplies; ++r)
        for (uint32_t i = 0; i < kPerReply; ++i) {
            // The ids run on across the replies: the first holds 1 to 1000, the last 19001 to
            // 20000. That lets the check at the end find a gap by counting.
            const auto header = qxa::testserver::EncodeNewsHeader({1 + r * kPerReply + i, 1709629507, "S", "T", 0});
            replies[r].insert(replies[r].end(), header.begin(), header.end());
        }
    // The hold starts before any reply is queued, so no header can be delivered ahead of the held
    // message.
    HoldDelivery();
    const size_t delivered = messages.Count() + 1;  // the held message comes once released
    // From here on each poll takes one reply.
    const uint32_t pollsAtStart = server.MainPolls();
    for (std::vector<uint8_t>& reply : replies) server.QueueMainReply(std::move(reply));
    // Looks for the library's own warning in its log, the sign that it stopped polling by itself
    // and not for want of replies.
    const auto held = [&] {
        for (const std::string& line : Tails(DspLog(dir.path())))
            if (line.rfind("<warning> Polling held: ", 0) == 0) return true;
        return false;
    };
    ASSERT_TRUE(::WaitFor(held, std::chrono::seconds(30))) << Dump();
    // Held at the high mark (10,000 messages): after about ten of the replies, not twenty.
    EXPECT_LT(server.MainPolls() - pollsAtStart, 15u);
    g_hold.End();
    // Nothing was lost: the server kept what was not polled, and it all comes, in order.
    ASSERT_TRUE(
        ::WaitFor([&] { return messages.Count() >= delivered + kReplies * kPerReply; }, std::chrono::seconds(120)));
    // The last header stands after every other one.
    const std::string last = "<news_header><id>" + std::to_string(kReplies * kPerReply) + "</id>";
    // Other messages may come in between, so the count alone does not prove that the last header
    // is there. The search starts one place before the earliest position it can have, which spares
    // going through the 20,000 before it.
    ASSERT_GE(messages.WaitFor({last}, delivered + kReplies * kPerReply - 2), 0);
    const std::vector<std::string> all = messages.All();
    uint32_t next = 1;
    for (const std::string& m : all)
        if (m.rfind("<news_header>", 0) == 0) {
            // Compares each header with the next expected id, so a lost, repeated or swapped one
            // fails at the first place it shows.
            ASSERT_EQ(m.rfind("<news_header><id>" + std::to_string(next) + "</id>", 0), 0u) << m;
            ++next;
        }
    // Ends at 20001 only if all the headers came; the loop alone would also pass with the tail
    // missing.
    EXPECT_EQ(next, kReplies * kPerReply + 1);
    EXPECT_THAT(TailsHaving(DspLog(dir.path()), "<info> Polling resumed: "),
                ::testing::Contains(::testing::StartsWith("<info> Polling resumed: ")));
}

}  // namespace
