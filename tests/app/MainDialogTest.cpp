/*
 * Runs the program through its main window, from the command line to the exit code, on a temporary
 * drive. StartProgram creates the working directory, starts a driver and hands it to the test,
 * which then clicks controls, reads the dialog's fields and inspects files and message boxes. The
 * window begins in a selection view; Begin moves it to a result view, from which Close ends the
 * program. Unattended starts get from start to exit without a click, so hooks and files they
 * depend on must be in place before Start. Exit codes, the lock on the working directory and the
 * choice of start directory are covered as well.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/TTestDialog.h"
#include "app/TTestWindow.h"
#include "platform/ui/WindowConstants.h"
#include "report/ResultLists.h"
#include "resources/ControlIds.h"
#include "tests/support/ProgramDriver.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

// Controls of each view, as the template and the view switch define them.
const std::vector<int> kSelectionControls = {
    kIdAboutButton, kIdIcon,         kIdAddPath,        kIdBegin,       kIdHelp,
    kIdQuit,        kIdPathList,     kIdDirectoryList,  kIdPathListLabel, kIdDriveSelector,
    kIdSavePaths,   kIdRecursive,    kIdBrowsePath,     kIdInformationLine, kIdStoreDataLabel,
    kIdEveryPath,   kIdOneFile,      kIdAdvancedOptions};
// The version line and Close are left out because they do not change together with either view:
// the version line is still shown in the selection view and gone after a run, while Close appears
// only once the run has ended. Abort is listed, yet a finished run hides it, so tests have to
// treat it separately.
const std::vector<int> kResultControls = {
    kIdNewLabelButton, kIdNewLabel,  kIdDeletedLabelButton, kIdDeletedLabel,
    kIdChangedLabelButton, kIdChangedLabel, kIdBadLabelButton, kIdBadLabel,
    kIdErrorsLabelButton, kIdErrorsLabel, kIdStatistics1, kIdStatistics2, kIdStatistics3,
    kIdStatistics4, kIdStatistics5, kIdNewList, kIdDeletedList, kIdChangedList, kIdBadList,
    kIdErrorsList, kIdAbort};

class MainDialogTest : public ::testing::Test {
 protected:
  // The returned driver may already have ended, as with a refused profile or an unattended run, so
  // a test that goes on to use the window should check Running first. An empty workingDirectory
  // stands for the drive root itself.
  std::unique_ptr<ProgramDriver> StartProgram(std::vector<std::string> arguments,
                                              std::string workingDirectory = "Work Dir") {
    std::filesystem::create_directories(root.Path() / workingDirectory);
    ProgramOptions options;
    options.arguments = std::move(arguments);
    options.driveRoot = root.Path();
    options.workingDirectory = workingDirectory;
    auto driver = std::make_unique<ProgramDriver>(options);
    driver->Start();
    return driver;
  }

  void ExpectVisible(ProgramDriver& program, const std::vector<int>& ids, bool visible) {
    for (int id : ids) EXPECT_EQ(program.Main().IsItemVisible(id), visible) << "control " << id;
  }

  // The drivers are locals of the test bodies, so they are gone before the fixture removes this
  // directory.
  TemporaryDirectory root;
};

TEST_F(MainDialogTest, StartsInTheSelectionViewWithTheWorkingDirectoryInLowerCase) {
  auto program = StartProgram({});
  ASSERT_TRUE(program->Running());
  TTestDialog& dialog = program->Main();
  EXPECT_EQ(program->Caption(), "Select Paths To Check");
  // The directory is "Work Dir" on disk; the program shows it with a drive letter, backslashes,
  // lower case and a closing backslash.
  EXPECT_STREQ(dialog.BrowsePath, "c:\\work dir\\");
  EXPECT_STREQ(dialog.process->WorkDirectory, "c:\\work dir\\");
  EXPECT_STREQ(dialog.process->ProfileName, "KORVELIN");
  EXPECT_STREQ(dialog.PathFileName, "KORVELIN.PTH");
  EXPECT_EQ(dialog.Busy, 0);
  EXPECT_EQ(dialog.Recursive, 1);
  EXPECT_EQ(dialog.SavePaths, 1);
  EXPECT_EQ(dialog.StorageMode, EveryPath);
  for (int enabled : dialog.listEnabled) EXPECT_EQ(enabled, 1);
  EXPECT_EQ(dialog.areaTop, 0);
  EXPECT_EQ(dialog.areaBottom, 219);
  EXPECT_EQ(dialog.GetCheck(kIdRecursive), 1);
  EXPECT_EQ(dialog.GetCheck(kIdSavePaths), 1);
  EXPECT_EQ(dialog.GetCheck(kIdEveryPath), 1);
  EXPECT_EQ(dialog.GetCheck(kIdOneFile), 0);
  EXPECT_EQ(dialog.ItemText(kIdVersion), "Korvelin Version 1.7");
  ExpectVisible(*program, kSelectionControls, true);
  ExpectVisible(*program, kResultControls, false);
  ExpectVisible(*program, {kIdVersion}, true);
  ExpectVisible(*program, {kIdClose}, false);
  // Waiting for the user, the loop no longer asks for idle calls.
  EXPECT_EQ(program->Waits(), 1);
}

TEST_F(MainDialogTest, WorkingDirectoryAtTheDriveRootIsTheRootAlone) {
  auto program = StartProgram({}, "");
  // The root already ends in a backslash, and no second one may be added.
  EXPECT_STREQ(program->Main().process->WorkDirectory, "c:\\");
}

// One command line argument and the view expected for it: whether the choice to store in every
// path is shown, and which storage mode is preset.
struct ProfileViewCase {
  const char* profile;
  bool everyPathShown;
  int storageMode;
};

class ProfileViewTest : public MainDialogTest,
                        public ::testing::WithParamInterface<ProfileViewCase> {};

// The default profile is recognised in whatever case it is typed, as the first three cases show,
// while ProfileName and the path file name keep the spelling given. "-a" as the first argument is
// taken as a profile name, not as the switch for an unattended run.
TEST_P(ProfileViewTest, OnlyTheDefaultProfileMayStoreDataInEveryPath) {
  auto program = StartProgram({GetParam().profile});
  TTestDialog& dialog = program->Main();
  EXPECT_STREQ(dialog.process->ProfileName, GetParam().profile);
  EXPECT_EQ(dialog.IsItemVisible(kIdEveryPath), GetParam().everyPathShown);
  EXPECT_EQ(dialog.StorageMode, GetParam().storageMode);
  // The two marks exclude each other, so exactly one of them has to be 1 for either storage mode.
  EXPECT_EQ(dialog.GetCheck(kIdOneFile), GetParam().storageMode == OneFile ? 1 : 0);
  EXPECT_EQ(dialog.GetCheck(kIdEveryPath), GetParam().storageMode == OneFile ? 0 : 1);
  EXPECT_EQ(dialog.PathFileName, std::string(GetParam().profile) + ".PTH");
}

INSTANTIATE_TEST_SUITE_P(Profiles, ProfileViewTest,
                         ::testing::Values(ProfileViewCase{"KORVELIN", true, EveryPath},
                                           ProfileViewCase{"korvelin", true, EveryPath},
                                           ProfileViewCase{"Korvelin", true, EveryPath},
                                           ProfileViewCase{"daily", false, OneFile},
                                           ProfileViewCase{"-a", false, OneFile}));

TEST_F(MainDialogTest, TheFrameIsCentredFixedInSizeAndHasNoCloseItem) {
  auto program = StartProgram({});
  TFrameWindow& frame = program->Frame();
  Rect rect = frame.GetWindowRect();
  Rect desktop = program->Renderer().DesktopRect();
  // Holds as written because the test desktop begins at 0,0; desktops with another origin are
  // covered by CentreOnDesktopTest.
  EXPECT_EQ(rect.left, (desktop.Width() - rect.Width()) / 2);
  EXPECT_EQ(rect.top, (desktop.Height() - rect.Height()) / 2);
  EXPECT_EQ(frame.LastPositionFlags(),
            SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
  // Both bits must be clear, so the test masks them together; the minimise box is checked apart
  // because it has to stay.
  EXPECT_EQ(frame.Attr.Style & (WS_THICKFRAME | WS_MAXIMIZEBOX), 0u);
  EXPECT_NE(frame.Attr.Style & WS_MINIMIZEBOX, 0u);
  EXPECT_EQ(frame.Icon(), "Korvelin");
  std::vector<unsigned> commands;
  for (const MenuItem& item : frame.GetSystemMenu(false)) commands.push_back(item.command);
  // The list is compared whole and in order: it ends with an entry whose command is 0, and
  // SC_CLOSE does not occur.
  EXPECT_EQ(commands, (std::vector<unsigned>{SC_RESTORE, SC_MOVE, SC_SIZE, SC_MINIMIZE,
                                              SC_MAXIMIZE, 0}));
}

// The offset is the desktop origin plus half the difference in size, with integer division
// rounding toward zero. In the second case (800 - 1001) / 2 is -100, not -101; in the third 100 +
// (800 - 201) / 2 is 399 and 50 + (600 - 101) / 2 is 299. The fourth has a negative origin: -1280
// + 340 is -940.
TEST(CentreOnDesktopTest, SplitsTheOverhangEvenlyAlsoWhenTheFrameIsLarger) {
  struct Case {
    Rect desktop;
    int width, height, x, y;
  } cases[] = {
      {{0, 0, 1280, 1024}, 600, 400, 340, 312},
      {{0, 0, 800, 600}, 1001, 700, -100, -50},
      {{100, 50, 900, 650}, 201, 101, 399, 299},
      {{-1280, 0, 0, 1024}, 600, 400, -940, 312},
  };
  for (const Case& c : cases) {
    int x = 0;
    int y = 0;
    CentreOnDesktop(c.desktop, c.width, c.height, &x, &y);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
  }
}

TEST_F(MainDialogTest, EnterAndEscapeDoNothingInTheSelectionView) {
  auto program = StartProgram({});
  program->Enter();
  program->Escape();
  // Tries Enter a second time with the focus on a check box, so the result does not hang on which
  // control has the focus at the start.
  program->Do([&] { program->Main().SetFocusItem(kIdRecursive); });
  program->Enter();
  EXPECT_TRUE(program->Running());
  EXPECT_EQ(program->Caption(), "Select Paths To Check");
  EXPECT_TRUE(program->Main().IsItemVisible(kIdBegin));
}

TEST_F(MainDialogTest, BeginSwitchesToTheResultViewForGood) {
  auto program = StartProgram({});
  program->Click(kIdAddPath);
  program->Click(kIdBegin);
  ASSERT_TRUE(program->Running());
  TTestDialog& dialog = program->Main();
  // Busy is still 1 although the run is over by now, for Click returns only after the run that
  // Begin started. It is therefore no sign that a run is still going on.
  EXPECT_EQ(dialog.Busy, 1);
  EXPECT_EQ(dialog.StopRequested, 0);
  ExpectVisible(*program, kSelectionControls, false);
  for (int id : kResultControls) {
    if (id != kIdAbort) {
      EXPECT_TRUE(dialog.IsItemVisible(id)) << id;
    }
  }
  // The run has ended: Abort and the version line have gone, Close has come with the focus.
  EXPECT_FALSE(dialog.IsItemVisible(kIdAbort));
  EXPECT_FALSE(dialog.IsItemVisible(kIdVersion));
  EXPECT_TRUE(dialog.IsItemVisible(kIdClose));
  EXPECT_EQ(dialog.FocusedItem(), kIdClose);
  // No control is disabled by the switch.
  for (const Control& control : dialog.Controls()) EXPECT_TRUE(control.enabled) << control.id;

  program->Escape();
  // With the focus on a list, Enter must not reach Close, although Close is visible by now.
  program->Do([&] { dialog.SetFocusItem(kIdNewList); });
  program->Enter();
  program->Click(kIdBegin);  // hidden: nothing happens
  EXPECT_TRUE(program->Running());
  EXPECT_TRUE(dialog.IsItemVisible(kIdClose));

  // The label buttons still work after the run.
  program->Click(kIdErrorsLabelButton);
  // The field holds the list index plus one, which leaves 0 free to mean that no list is enlarged.
  // A second click on the same button brings it back to 0.
  EXPECT_EQ(dialog.enlargedList, ResultErrors + 1);
  program->Click(kIdErrorsLabelButton);
  EXPECT_EQ(dialog.enlargedList, 0);

  // Enter on the focused Close button presses it.
  program->Do([&] { dialog.SetFocusItem(kIdClose); });
  program->Enter();
  EXPECT_FALSE(program->Running());
  EXPECT_EQ(program->ExitCode(), 0);
}

TEST_F(MainDialogTest, AbortStopsTheRunAndHidesItselfAtOnce) {
  auto program = StartProgram({});
  TTestDialog& dialog = program->Main();
  // No run is started here: Abort is shown by hand and pressed in the same call, so its handler is
  // tested alone.
  program->Do([&] {
    dialog.ShowItem(kIdAbort, true);
    program->ClickNow(kIdAbort);
  });
  EXPECT_EQ(dialog.StopRequested, 1);
  EXPECT_FALSE(dialog.IsItemVisible(kIdAbort));
  program->Click(kIdAbort);  // cannot be pressed twice
  EXPECT_EQ(dialog.StopRequested, 1);
}

// Abort at the first pump of a run: an unattended run that stopped early exits with 2, a start
// without -a with 0 whatever its run did.
TEST_F(MainDialogTest, AnAbortedAutoRunExitsWithTwoAndAWindowRunWithZero) {
  for (const bool autoRun : {true, false}) {
    std::filesystem::create_directories(root.Path() / "Work Dir");
    // Written anew in each pass, so both runs start from the same path list whatever the first one
    // left in the shared directory.
    std::ofstream(root.Path() / "Work Dir/daily.PTH") << "Recursive One\n1\nc:\\\n";
    ProgramOptions options;
    options.arguments = autoRun ? std::vector<std::string>{"daily", "-a"} : std::vector<std::string>{"daily"};
    options.driveRoot = root.Path();
    options.workingDirectory = "Work Dir";
    ProgramDriver program(options);
    // Has to be set before Start, because the unattended run takes place entirely inside that
    // call.
    program.OnPump([](ProgramDriver& driver) {
      // Abort becomes visible only with the run, so the hook does nothing until then. Pressing it
      // hides it again, which keeps later pumps from pressing it twice.
      if (driver.Main().IsItemVisible(kIdAbort)) driver.ClickNow(kIdAbort);
    });
    program.Start();
    // The window run has to be begun and closed by hand; the unattended one has already ended the
    // program when Start returns.
    if (!autoRun) {
      program.Click(kIdBegin);
      EXPECT_EQ(program.Caption(), "Done - Stopped early at user request.");
      program.Click(kIdClose);
    }
    EXPECT_FALSE(program.Running());
    EXPECT_EQ(program.ExitCode(), autoRun ? 2 : 0);
  }
}

// Another run holds the working directory: Begin says so and the run does not start.
TEST_F(MainDialogTest, BeginWhileAnotherRunHoldsTheWorkingDirectoryDoesNotStart) {
  auto program = StartProgram({"daily"});
  // A flock lock belongs to the open file description, so this separate open blocks the program
  // even though both live in one process. If open fails, flock gets -1 and the ASSERT below stops
  // the test.
  const int held = open((root.Path() / "Work Dir/korvelin.lck").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  program->Click(kIdAddPath);
  program->Click(kIdBegin);
  ASSERT_EQ(program->MessageBoxes().size(), 1u);
  EXPECT_EQ(program->MessageBoxes()[0].text, "Another run is in progress in this working directory");
  EXPECT_EQ(program->MessageBoxes()[0].title, "Korvelin Error");
  // The refusal leaves the selection view usable: Begin is still there and Busy is back at, or
  // still, 0.
  EXPECT_TRUE(program->Main().IsItemVisible(kIdBegin));
  EXPECT_EQ(program->Main().Busy, 0);
  // Neither the settings nor the path list may be written while the directory is held by another
  // run.
  EXPECT_FALSE(std::filesystem::exists(root.Path() / "Work Dir/korvelin.ini"));
  EXPECT_FALSE(std::filesystem::exists(root.Path() / "Work Dir/daily.PTH"));
  // Closing the only descriptor releases the lock, so the same window can begin on the second try,
  // without a restart.
  close(held);
  program->Click(kIdBegin);
  EXPECT_TRUE(program->Main().IsItemVisible(kIdClose));
  EXPECT_TRUE(std::filesystem::exists(root.Path() / "Work Dir/korvelin.ini"));
  program->Click(kIdClose);
  EXPECT_FALSE(program->Running());
}

// A path list that is there but cannot be read is said, and this start does not replace it.
TEST_F(MainDialogTest, AnUnreadablePathListIsToldAndSavePathsIsOffForThisStart) {
  // A directory under the file's name exists but cannot be read as a file. Unlike missing
  // permission bits, this also works when the tests run as root.
  std::filesystem::create_directories(root.Path() / "Work Dir/daily.PTH");
  auto program = StartProgram({"daily"});
  ASSERT_EQ(program->MessageBoxes().size(), 1u);
  EXPECT_EQ(program->MessageBoxes()[0].text, "Can't read daily.PTH");
  EXPECT_EQ(program->MessageBoxes()[0].title, "Korvelin Error");
  EXPECT_EQ(program->Main().SavePaths, 0);
  EXPECT_EQ(program->Main().GetCheck(kIdSavePaths), 0);
  program->Click(kIdAddPath);
  program->Click(kIdBegin);
  EXPECT_TRUE(program->Main().IsItemVisible(kIdClose));
  // Still a directory after a full run, so the path list was not replaced.
  EXPECT_TRUE(std::filesystem::is_directory(root.Path() / "Work Dir/daily.PTH"));
  program->Click(kIdClose);
  EXPECT_EQ(program->ExitCode(), 0);
}

TEST_F(MainDialogTest, QuitEndsTheProgramWithoutWritingAnything) {
  auto program = StartProgram({"daily"});
  program->Click(kIdQuit);
  EXPECT_FALSE(program->Running());
  EXPECT_EQ(program->ExitCode(), 0);
  // An empty directory rules out the lock file as well as the settings and the path list.
  EXPECT_TRUE(std::filesystem::is_empty(root.Path() / "Work Dir"));
}

TEST_F(MainDialogTest, OutsideCloseRequestsAreRefusedWhileALoopPumps) {
  auto program = StartProgram({});
  // Sets the counter by hand to imitate a loop that is pumping messages. The same request is
  // refused at 1 and accepted at 0, so the refusal depends on this field and is not remembered.
  program->Do([&] { program->Main().pumpingLoops = 1; });
  program->RequestCloseFromOutside();
  EXPECT_TRUE(program->Running());
  program->Do([&] { program->Main().pumpingLoops = 0; });
  program->RequestCloseFromOutside();
  EXPECT_FALSE(program->Running());
  EXPECT_EQ(program->ExitCode(), 0);
}

TEST_F(MainDialogTest, AutoRunStartsOnTheIdleCallAfterOneThousandAndClosesTheProgram) {
  auto program = StartProgram({"daily", "-a"});
  EXPECT_FALSE(program->Running());
  // The idle loop led straight into the run and the exit, without once waiting for input.
  EXPECT_EQ(program->Waits(), 0);
  // Begin ran and refused the profile, which has no path list: that start failed.
  EXPECT_EQ(program->ExitCode(), 2);
  ASSERT_EQ(program->MessageBoxes().size(), 1u);
  EXPECT_EQ(program->MessageBoxes()[0].text, "Can't find daily.PTH - no profile of that name here, nothing is checked");
}

// Calls the hook directly with chosen counts. At 1000 it starts nothing and asks for more calls;
// at 1001 it starts the run and clears PendingAutoRun, so a further call with the same count finds
// nothing to do and returns false.
TEST_F(MainDialogTest, TheIdleHookStartsAtMostOneRunAndOnlyAfterCount1000) {
  auto program = StartProgram({});
  TTestDialog& dialog = program->Main();
  // Begins as true so that the test fails if the lambda does not get to set it.
  bool startedEarly = true;
  bool more = true;
  // Gives the run a path before the hook starts it.
  program->Click(kIdAddPath);
  program->Do([&] {
    dialog.process->PendingAutoRun = 1;
    more = dialog.IdleAction(1000);
    startedEarly = dialog.Busy == 1;
    dialog.IdleAction(1001);
  });
  EXPECT_TRUE(more);
  EXPECT_FALSE(startedEarly);
  EXPECT_EQ(dialog.process->PendingAutoRun, 0);
  EXPECT_EQ(dialog.Busy, 1);
  EXPECT_FALSE(dialog.IsItemVisible(kIdBegin));
  EXPECT_FALSE(dialog.IdleAction(1001));
}

TEST_F(MainDialogTest, WithoutAutoRunTheProgramWaitsForTheUser) {
  // The switch is case-sensitive: "-A" does not ask for an unattended run.
  auto program = StartProgram({"daily", "-A"});
  EXPECT_TRUE(program->Running());
  EXPECT_TRUE(program->Main().IsItemVisible(kIdBegin));
  EXPECT_EQ(program->Main().process->PendingAutoRun, 0);
}

// The profile name becomes part of file names such as daily.PTH, and this one would point outside
// the working directory. It is refused with a message, and nothing is written.
TEST_F(MainDialogTest, AnInvalidProfileIsRefusedBeforeAnyWindowOpens) {
  auto program = StartProgram({"../elsewhere", "-a"});
  EXPECT_FALSE(program->Running());
  // An unattended start that could not begin.
  EXPECT_EQ(program->ExitCode(), 2);
  ASSERT_EQ(program->MessageBoxes().size(), 1u);
  EXPECT_EQ(program->MessageBoxes()[0].text, "Invalid profile name: ../elsewhere");
  EXPECT_EQ(program->MessageBoxes()[0].title, "Korvelin Error");
  EXPECT_TRUE(std::filesystem::is_empty(root.Path() / "Work Dir"));
}

// One start: the environment and directory it begins with, and the two paths expected in the
// dialog.
struct StartDirectoryCase {
  const char* xdgDataHome;        // relative to the drive root; nullptr: unset
  const char* workingDirectory;   // relative to the drive root
  const char* browsed;
  const char* working;
};

class StartDirectoryTest : public MainDialogTest,
                           public ::testing::WithParamInterface<StartDirectoryCase> {
 protected:
  // The environment belongs to the whole test process, so it is put back here, where it also
  // happens after a failed ASSERT.
  ~StartDirectoryTest() override {
    RestoreEnvironment("HOME", home_);
    RestoreEnvironment("XDG_DATA_HOME", dataHome_);
  }
  static void RestoreEnvironment(const char* name, const std::optional<std::string>& value) {
    // No value means that the variable was not set, which differs from being set to an empty
    // string, so it is removed again.
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  // Copies the text, since the pointer from getenv may no longer be valid after a later setenv.
  static std::optional<std::string> Saved(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
  }
  // Initialised while the fixture is built, before the test body changes either variable.
  std::optional<std::string> home_ = Saved("HOME");
  std::optional<std::string> dataHome_ = Saved("XDG_DATA_HOME");
};

// Started in its data directory, as the desktop menu starts it, the browser opens at the home
// directory; the data directory stays the working directory. Anywhere else nothing changes.
TEST_P(StartDirectoryTest, TheBrowserOpensAtHomeWhenTheProgramStartsInItsDataDirectory) {
  const StartDirectoryCase& start = GetParam();
  std::filesystem::create_directories(root.Path() / "Home/Alice/Documents");
  // Must come before StartProgram, because the start directory is chosen during the start.
  setenv("HOME", (root.Path() / "Home/Alice").c_str(), 1);
  if (start.xdgDataHome != nullptr) {
    setenv("XDG_DATA_HOME", (root.Path() / start.xdgDataHome).c_str(), 1);
  } else {
    unsetenv("XDG_DATA_HOME");
  }
  auto program = StartProgram({}, start.workingDirectory);
  ASSERT_TRUE(program->Running());
  EXPECT_STREQ(program->Main().BrowsePath, start.browsed);
  EXPECT_STREQ(program->Main().process->WorkDirectory, start.working);
  EXPECT_EQ(program->Main().ItemText(kIdBrowsePath), start.browsed);
  program->Click(kIdQuit);
}

// The data directory is korvelin under XDG_DATA_HOME, or under .local/share in the home directory
// when that is unset. In the first two cases the start matches it, so the browsed and working
// paths differ; in the last two they are equal.
INSTANTIATE_TEST_SUITE_P(
    Starts, StartDirectoryTest,
    ::testing::Values(
        StartDirectoryCase{nullptr, "Home/Alice/.local/share/korvelin", "c:\\home\\alice\\",
                           "c:\\home\\alice\\.local\\share\\korvelin\\"},
        StartDirectoryCase{"Data", "Data/korvelin", "c:\\home\\alice\\", "c:\\data\\korvelin\\"},
        // Another directory, or the default data directory while XDG_DATA_HOME names another.
        StartDirectoryCase{nullptr, "Home/Alice/Documents", "c:\\home\\alice\\documents\\",
                           "c:\\home\\alice\\documents\\"},
        StartDirectoryCase{"Data", "Home/Alice/.local/share/korvelin",
                           "c:\\home\\alice\\.local\\share\\korvelin\\",
                           "c:\\home\\alice\\.local\\share\\korvelin\\"}));

}  // namespace
