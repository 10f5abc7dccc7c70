/*
 * Checks that a run ends with a notification only when it took longer than ten seconds, and what
 * that notification says. The fixture runs the program twice over one tree, changes files in
 * between and swaps the tick source around the second run alone, so the outcome depends on the
 * clock given and not on the speed of the machine. The other tests call the counting and notifying
 * functions directly with counters of their own.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/RunNotification.h"
#include "platform/system/SystemTime.h"
#include "resources/ControlIds.h"
#include "tests/support/MainDialogFixture.h"
#include "tests/support/ProgramDriver.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

using Notes = std::vector<std::pair<std::string, std::string>>;

// A clock whose every reading is six seconds after the one before, so that every run is long.
uint32_t slowTicks = 0;
uint32_t SlowClock() { return slowTicks += 6000; }
uint32_t StoppedClock() { return 5000; }

// The real program over a temporary drive c:, started in c:\work\.
class RunNotificationTest : public ::testing::Test {
 protected:
  // Covers the case where RunWith is left between its two calls; otherwise the test's clock would
  // stay in place for the tests after it.
  ~RunNotificationTest() override { SetTickCountSource(nullptr); }

  // The first run has to finish before the files change, since the second compares against what it
  // stored. Then new.txt counts as new, gone.txt as deleted and edit.txt, from 1 to 22, as
  // changed, while old.txt adds to none of the counts.
  Notes RunWith(uint32_t (*clock)()) {
    root.WriteFile("data/old.txt", "old");
    root.WriteFile("data/gone.txt", "gone");
    root.WriteFile("data/edit.txt", "1");
    Start();
    program->Click(kIdBegin);  // the first run stores the data
    program->Click(kIdClose);
    root.WriteFile("data/new.txt", "new");
    root.WriteFile("data/edit.txt", "22");
    std::filesystem::remove(root.Path() / "data/gone.txt");
    Start();
    SetTickCountSource(clock);
    program->Click(kIdBegin);
    SetTickCountSource(nullptr);
    EXPECT_EQ(program->Caption(), "Done");
    Notes notes = program->Renderer().Notifications();
    program->Click(kIdClose);
    return notes;
  }
  void Start() {
    std::filesystem::create_directories(root.Path() / "work");
    root.WriteFile("work/KORVELIN.PTH", "Recursive\n1\nc:\\data\n");
    ProgramOptions options;
    options.driveRoot = root.Path();
    options.workingDirectory = "work";
    program = std::make_unique<ProgramDriver>(options);
    program->Start();
  }

  // Declared before program, so the directory is destroyed after the driver that works in it.
  TemporaryDirectory root;
  std::unique_ptr<ProgramDriver> program;
};

TEST_F(RunNotificationTest, ARunLongerThanTenSecondsEndsWithANotificationOfItsStatusAndCounts) {
  EXPECT_EQ(RunWith(&SlowClock),
            (Notes{{"Done", "Bad: 0   Changed: 1   New: 1   Deleted: 1   Errors: 0"}}));
}

TEST_F(RunNotificationTest, AShortRunNotifiesNothing) {
  EXPECT_EQ(RunWith(&StoppedClock), Notes{});
}

TEST(RunEndCountsTest, TheCountsAreInTheOrderBadChangedNewDeletedErrors) {
  RunCounters counters;
  counters.bad = 1;
  counters.changed = 2;
  counters.added = 3;
  counters.deleted = 4;
  char body[160];
  RunEndCounts(counters, 5, body, sizeof body);
  EXPECT_STREQ(body, "Bad: 1   Changed: 2   New: 3   Deleted: 4   Errors: 5");
  // A list that cannot be counted counts no errors.
  RunEndCounts(counters, -1, body, sizeof body);
  EXPECT_STREQ(body, "Bad: 1   Changed: 2   New: 3   Deleted: 4   Errors: 0");
}

TEST(NotifyRunEndTest, OnlyARunLongerThanTenSecondsIsNotified) {
  struct Case {
    uint32_t elapsed;
    bool notified;
  };
  // The limit itself is still short: 10000 gives no notification, 10001 does. The two entries of
  // the errors list supply the 2 in the expected text.
  const Case cases[] = {{0, false}, {9999, false}, {10000, false}, {10001, true}, {3600000, true}};
  for (const Case& c : cases) {
    MainDialogFixture main;
    main.window->SetCaption("Done");
    main.window->AddString(kIdErrorsList, "one error");
    main.window->AddString(kIdErrorsList, "another");
    RunCounters counters;
    counters.changed = 7;
    NotifyRunEnd(main, counters, c.elapsed);
    const Notes expected =
        c.notified ? Notes{{"Done", "Bad: 0   Changed: 7   New: 0   Deleted: 0   Errors: 2"}} : Notes{};
    EXPECT_EQ(main.renderer.Notifications(), expected) << c.elapsed;
  }
}

}  // namespace
