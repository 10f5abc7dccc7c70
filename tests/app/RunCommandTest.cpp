#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/TTestDialog.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/FrameWindow.h"
#include "platform/ui/Input.h"
#include "report/ResultLists.h"
#include "resources/ControlIds.h"
#include "tests/support/ProgramDriver.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

using Texts = std::vector<std::string>;

// Pump and byte counts in the abort tests are reckoned in this unit: the large file's 32 blocks
// are 1,048,576 bytes.
constexpr size_t kBlock = 32768;

// The real program over a temporary drive c:, started in c:\work\ with a saved path list.
class RunCommandTest : public ::testing::Test {
 protected:
  // Set profile and singleStream before calling this, since they decide the names and contents of
  // the files written here. Those files must be on the drive before the program launches. A
  // profile other than the default also has to be passed in arguments, so that the program looks
  // for the same names.
  void Start(const std::string& pathList, std::vector<std::string> arguments = {}) {
    std::filesystem::create_directories(root.Path() / "work");
    // The blocks of a file are counted as the single stream reads them: one reader.
    if (singleStream) root.WriteFile("work/korvelin.ini", "[" + profile + "]\r\nreaders=1\r\n");
    root.WriteFile("work/" + profile + ".PTH", pathList);
    ProgramOptions options;
    options.arguments = std::move(arguments);
    options.driveRoot = root.Path();
    options.workingDirectory = "work";
    program = std::make_unique<ProgramDriver>(options);
    program->Start();
  }
  Texts List(int category) {
    Texts entries;
    TDialog& dialog = program->Main();
    for (int i = 0; i < dialog.GetCount(ResultListIds[category]); ++i) {
      entries.push_back(dialog.GetText(ResultListIds[category], i));
    }
    return entries;
  }
  std::string Statistics(int line) { return program->Main().ItemText(kStatisticsIds[line]); }

  // c:\before\ and c:\data\, whose large file takes 32 blocks; c:\data\ sorts after c:\before\.
  void MakeTree() {
    root.WriteFile("before/b.txt", "b");
    // One small file sorts before the large one and one after it, so a byte total shows where a
    // run stopped.
    root.WriteFile("data/a.txt", "aaa");
    root.WriteFile("data/big.bin", std::string(32 * kBlock, 'x'));
    root.WriteFile("data/z.txt", "z");
  }
  // Presses Abort while the large file is being summed: at the pump after its fifth block.
  void AbortInsideTheLargeFile() {
    // Needs a started program, and singleStream set before Start, or the pumps would not match the
    // blocks.
    program->OnPump([this](ProgramDriver& driver) {
      if (driver.Caption() == "Processing New path c:\\data\\" && ++dataPumps == 1 + 5) {
        pumpsAtAbort = driver.Pumps();
        driver.ClickNow(kIdAbort);
      }
    });
  }

  // Declared ahead of program, so it is destroyed after it and the drive outlives the running
  // program.
  TemporaryDirectory root;
  std::string profile = "KORVELIN";
  std::unique_ptr<ProgramDriver> program;
  bool singleStream = false;
  int dataPumps = 0;
  long pumpsAtAbort = 0;
};

TEST_F(RunCommandTest, BeginSavesTakesTheModeFromTheRadioButtonsAndEndsWithTheResults) {
  root.WriteFile("data/a.txt", "abc");
  Start("Recursive\n1\nc:\\data\n");
  ASSERT_EQ(program->Main().StorageMode, EveryPath);
  program->Click(kIdOneFile);
  EXPECT_EQ(program->Main().StorageMode, EveryPath) << "read at the start of the run only";
  program->Click(kIdBegin);
  ASSERT_TRUE(program->Running());
  TTestDialog& dialog = program->Main();
  EXPECT_EQ(dialog.StorageMode, OneFile);
  EXPECT_EQ(program->Caption(), "Done");
  EXPECT_EQ(root.ReadFile("work/KORVELIN.PTH"), "Recursive One\r\n1\r\nc:\\data\r\n");
  // Start wrote no settings file here because singleStream is false, so the whole text comes from
  // the program.
  EXPECT_EQ(root.ReadFile("work/korvelin.ini"),
            "[KORVELIN]\r\ncrc32=N\r\ntextout=N\r\ntimeignore=N\r\nbadignore=N\r\nlogfile=N\r\n");
  EXPECT_TRUE(root.Exists("work/KORVELIN.ALL"));
  EXPECT_FALSE(root.Exists("data/KORVELIN.CHK"));
  // A path without stored records gives a single wildcard entry, not one entry per file.
  EXPECT_EQ(List(ResultNew), Texts{"c:\\data\\*.*"});
  EXPECT_EQ(Statistics(0),
            "Number of files compared correctly:0   Total number of current files:1");
  EXPECT_EQ(Statistics(1), "Number of New files added:1    Number of Old files deleted:0");
  EXPECT_FALSE(dialog.IsItemVisible(kIdAbort));
  EXPECT_FALSE(dialog.IsItemVisible(kIdVersion));
  EXPECT_TRUE(dialog.IsItemVisible(kIdClose));
  EXPECT_EQ(dialog.FocusedItem(), kIdClose);
  EXPECT_EQ(dialog.pumpingLoops, 0);
  EXPECT_TRUE(program->MessageBoxes().empty());
  program->Click(kIdClose);
  EXPECT_FALSE(program->Running());
}

TEST_F(RunCommandTest, WithSavePathsOffThePathListFileStaysAsItWas) {
  MakeTree();
  Start("Non-recursive\n1\nc:\\data\n");
  program->Click(kIdSavePaths);
  program->Click(kIdBegin);
  EXPECT_EQ(root.ReadFile("work/KORVELIN.PTH"), "Non-recursive\n1\nc:\\data\n");
  EXPECT_TRUE(root.Exists("work/korvelin.ini"));
  EXPECT_EQ(program->Caption(), "Done");
  EXPECT_EQ(Statistics(4).substr(0, Statistics(4).find("   ")), "Paths checked:1");
}

// Begin in the window with an empty path list would use up the program's one run with nothing
// checked; the user is told to add a path, and the window stays as it was. An unattended run
// never waits for that answer.
TEST_F(RunCommandTest, BeginWithAnEmptyPathListInTheWindowAsksForAPathFirst) {
  Start("Recursive\n0\n");
  program->Click(kIdBegin);
  ASSERT_TRUE(program->Running());
  ASSERT_EQ(program->MessageBoxes().size(), 1u);
  EXPECT_EQ(program->MessageBoxes()[0].text,
            "The list of paths to check is empty. Choose a directory and click Add Path first.");
  EXPECT_EQ(program->MessageBoxes()[0].title, "Korvelin Error");
  EXPECT_EQ(program->Caption(), "Select Paths To Check");
  EXPECT_EQ(program->Main().Busy, 0);
  EXPECT_TRUE(program->Main().IsItemVisible(kIdBegin));
  EXPECT_FALSE(root.Exists("work/korvelin.ini"));
  // A path added, Begin runs.
  program->Click(kIdAddPath);
  program->Click(kIdBegin);
  EXPECT_EQ(program->Caption(), "Done");
  EXPECT_TRUE(root.Exists("work/korvelin.ini"));

  // Unattended, the window's question is not asked: the run ends by itself.
  Start("Recursive\n0\n", {"KORVELIN", "-a"});
  EXPECT_FALSE(program->Running());
  for (const MessageBoxRecord& shown : program->MessageBoxes()) {
    EXPECT_EQ(shown.text.find("Choose a directory"), std::string::npos) << shown.text;
  }
}

TEST_F(RunCommandTest, AnAutoRunChecksByItselfAndClosesTheProgram) {
  profile = "Nightly";
  root.WriteFile("data/a.txt", "abc");
  Start("Recursive\n1\nc:\\data\n", {"Nightly", "-a"});
  // Start itself returns with the run over and the program closed; no click is needed.
  EXPECT_FALSE(program->Running());
  EXPECT_EQ(program->ExitCode(), 0);
  EXPECT_EQ(program->Waits(), 0) << "nothing waited for the user";
  EXPECT_EQ(root.ReadFile("work/Nightly.PTH"), "Recursive One\r\n1\r\nc:\\data\r\n");
  EXPECT_NE(root.ReadFile("work/Nightly.ALL").find("\t1\tc:\\data\\\r\n"), std::string::npos);
}

TEST_F(RunCommandTest, AbortInsideALargeFileFinishesItAndKeepsNoHalfWrittenCheckFile) {
  MakeTree();
  singleStream = true;
  Start("Recursive\n2\nc:\\before\nc:\\data\n");
  AbortInsideTheLargeFile();
  program->Click(kIdBegin);
  TTestDialog& dialog = program->Main();
  EXPECT_EQ(program->Caption(), "Done - Stopped early at user request.");
  EXPECT_EQ(dialog.StopRequested, 1);
  // The large file was read to its end after the click, and nothing after it.
  EXPECT_EQ(program->Pumps() - pumpsAtAbort, 32 - 5);
  // 1 for b.txt, 3 for a.txt and 1,048,576 for big.bin make 1,048,580; z.txt would have added one
  // more.
  EXPECT_EQ(Statistics(3).substr(Statistics(3).find("Number of bytes")),
            "Number of bytes checked:1,048,580");
  EXPECT_TRUE(root.Exists("before/KORVELIN.CHK"));
  EXPECT_FALSE(root.Exists("data/KORVELIN.CHK"));
  EXPECT_EQ(List(ResultNew), (Texts{"c:\\before\\*.*", "c:\\data\\*.*"}));
  EXPECT_FALSE(dialog.IsItemVisible(kIdAbort));
  EXPECT_TRUE(dialog.IsItemVisible(kIdClose));
}

TEST_F(RunCommandTest, AbortInAOneFileRunLeavesTheOldCombinedFileUntouched) {
  MakeTree();
  profile = "daily";
  // The record agrees with b.txt in size, 1, and in sum, 98 being the code of 'b'. Its date is
  // old, so the file lands in the changed list.
  const std::string old = "korvelin1.5\r\n\t1\tc:\\before\\\r\n1\t1/1/20\t12:00:00 AM\t98\t\tb.txt\r\n";
  root.WriteFile("work/daily.ALL", old);
  singleStream = true;
  Start("Recursive One\n2\nc:\\before\nc:\\data\n", {"daily"});
  AbortInsideTheLargeFile();
  program->Click(kIdBegin);
  EXPECT_EQ(program->Caption(), "Done - Stopped early at user request.");
  EXPECT_EQ(root.ReadFile("work/daily.ALL"), old);
  EXPECT_FALSE(root.Exists("work/KORVELIN.TMP"));
  EXPECT_EQ(List(ResultChanged), Texts{"c:\\before\\b.txt"});
  EXPECT_TRUE(List(ResultDeleted).empty()) << "the rest of the old file is not looked at";
}

TEST_F(RunCommandTest, ACloseFromOutsideDuringTheRunAsksAndIsRefusedWhenTheRunGoesOn) {
  MakeTree();
  Start("Recursive\n1\nc:\\data\n");
  program->Renderer().questionAnswer = false;
  program->OnPump([](ProgramDriver& driver) {
    if (driver.Pumps() == 3) RequestClose(driver.Frame());
  });
  program->Click(kIdBegin);
  ASSERT_TRUE(program->Running());
  ASSERT_EQ(program->MessageBoxes().size(), 1u);
  EXPECT_EQ(program->MessageBoxes()[0].text, "Stop the check?");
  EXPECT_EQ(program->Caption(), "Done");
  EXPECT_TRUE(root.Exists("data/KORVELIN.CHK"));
  // Once the run is over, a close from outside ends the program without a question.
  program->RequestCloseFromOutside();
  EXPECT_FALSE(program->Running());
  EXPECT_EQ(program->MessageBoxes().size(), 1u);
}

TEST_F(RunCommandTest, ACloseFromOutsideDuringTheRunStopsItWhenTheUserSaysYesAndClosesAtItsEnd) {
  MakeTree();
  root.WriteFile("data/KORVELIN.CHK", "");
  Start("Recursive\n1\nc:\\before\nc:\\data\n");
  program->OnPump([](ProgramDriver& driver) {
    if (driver.Pumps() == 2) RequestClose(driver.Frame());
  });
  program->Click(kIdBegin);
  // Stopped as by Abort: the path being checked keeps its old check file; the end-of-run steps
  // ran, and then the window closed by itself.
  EXPECT_FALSE(program->Running());
  ASSERT_EQ(program->MessageBoxes().size(), 1u);
  EXPECT_EQ(program->MessageBoxes()[0].title, "Korvelin");
  EXPECT_EQ(root.ReadFile("data/KORVELIN.CHK"), "");
  EXPECT_TRUE(root.Exists("work/korvelin.ini"));
}

}  // namespace
