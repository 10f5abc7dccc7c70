/*
 * Opens the options, help and description dialogs on top of the main window and checks their
 * contents, how they close and what they leave behind. A test calls Start first, since the other
 * helpers read through the driver it creates, then clicks by control id and looks at the open
 * modal. Option marks are compared with the flags in the process settings, and after a run with
 * the settings file on the temporary drive. The dialogs close by command, by Escape or by a close
 * request, and the main window has to stay alive after each.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/TTestDialog.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Input.h"
#include "resources/ControlIds.h"
#include "resources/OptionsDialogTemplate.h"
#include "tests/support/ProgramDriver.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

constexpr int kOkCommand = 1;

// The real program over a temporary drive c:, started in c:\work\.
class DialogsTest : public ::testing::Test {
 protected:
  // May be called twice in one test: the second call replaces the driver but keeps the temporary
  // drive, so files of the earlier start are still there. The ASSERT inside leaves only this
  // helper, not the calling test.
  void Start(const std::string& settings = "") {
    std::filesystem::create_directories(root.Path() / "work");
    // Empty settings write nothing, so an existing settings file is kept, not emptied.
    if (!settings.empty()) root.WriteFile("work/korvelin.ini", settings);
    ProgramOptions options;
    options.driveRoot = root.Path();
    options.workingDirectory = "work";
    program = std::make_unique<ProgramDriver>(options);
    program->Start();
    ASSERT_TRUE(program->Running());
  }

  // Needs an open modal dialog. The ids stand in the same order as the fields in Flags, which is
  // what lets a test compare the two vectors directly; a new option has to go into both at the
  // same position.
  std::vector<int> Marks() {
    std::vector<int> marks;
    for (int id : {kIdOptionCrc32, kIdOptionTextOut, kIdOptionTimeIgnore, kIdOptionBadIgnore,
                   kIdOptionLogFile}) {
      marks.push_back(program->Modal()->GetCheck(id));
    }
    return marks;
  }
  std::vector<int> Flags() {
    const Settings& settings = program->Main().process->settings;
    return {settings.crc32, settings.textout, settings.timeignore, settings.badignore,
            settings.logfile};
  }
  // The static texts of the open modal dialog, in template order.
  std::vector<std::string> StaticTexts() {
    std::vector<std::string> texts;
    for (const Control& control : program->Modal()->Controls()) {
      if (control.kind == ControlKind::StaticText) texts.push_back(control.text);
    }
    return texts;
  }

  // Declared before the driver, so it is destroyed after it and the drive outlives the program
  // that works on it.
  TemporaryDirectory root;
  std::unique_ptr<ProgramDriver> program;
};

TEST_F(DialogsTest, OptionsShowTheSettingsAndSwitchThemAtOnce) {
  Start("[KORVELIN]\r\ncrc32=Y\r\nlogfile=Yes\r\n");
  program->Click(kIdAdvancedOptions);
  ASSERT_NE(program->Modal(), nullptr);
  EXPECT_EQ(program->Modal()->Caption(), "Advanced Options");
  EXPECT_EQ(program->Modal()->Parent(), &program->Main());
  // Both "Y" and "Yes" count as on, and the three keys missing from the file read as off.
  EXPECT_EQ(Marks(), (std::vector<int>{1, 0, 0, 0, 1}));

  program->Click(kIdOptionTextOut);
  program->Click(kIdOptionCrc32);
  program->Click(kIdOptionBadIgnore);
  // From {1,0,0,0,1} the clicks set the second flag, clear the first and set the fourth, giving
  // {0,1,0,1,1} while the dialog is still open.
  EXPECT_EQ(Flags(), (std::vector<int>{0, 1, 0, 1, 1}));
  EXPECT_EQ(Marks(), Flags());
  // Ticked and unticked again: as it was.
  program->Click(kIdOptionTimeIgnore);
  program->Click(kIdOptionTimeIgnore);
  EXPECT_EQ(Flags(), (std::vector<int>{0, 1, 0, 1, 1}));
  EXPECT_EQ(Marks(), Flags());
  for (const Control& control : program->Modal()->Controls()) EXPECT_TRUE(control.enabled);

  program->Click(kOkCommand);
  EXPECT_EQ(program->Modal(), nullptr);
  EXPECT_EQ(Flags(), (std::vector<int>{0, 1, 0, 1, 1}));
  // Opened again, the dialog shows the flags as they are now.
  program->Click(kIdAdvancedOptions);
  EXPECT_EQ(Marks(), (std::vector<int>{0, 1, 0, 1, 1}));
}

TEST_F(DialogsTest, EscapeAndTheSystemMenuCloseTheOptionsAndKeepTheChanges) {
  Start();
  program->Click(kIdAdvancedOptions);
  program->Click(kIdOptionLogFile);
  program->Escape();
  EXPECT_EQ(program->Modal(), nullptr);
  program->Click(kIdAdvancedOptions);
  program->Click(kIdOptionTimeIgnore);
  program->Do([&] { RequestClose(*program->Modal()); });
  EXPECT_EQ(program->Modal(), nullptr);
  // The last flag was set in the dialog closed by Escape, the third in the one closed by request;
  // neither way of closing rolls anything back.
  EXPECT_EQ(Flags(), (std::vector<int>{0, 0, 1, 0, 1}));
  EXPECT_TRUE(program->Running());
  EXPECT_EQ(program->Caption(), "Select Paths To Check");
}

TEST_F(DialogsTest, ChangedOptionsReachTheSettingsFileOnlyWithBegin) {
  Start("[KORVELIN]\r\ncrc32=N\r\n");
  program->Click(kIdAdvancedOptions);
  program->Click(kIdOptionCrc32);
  program->Escape();
  program->Click(kIdQuit);
  EXPECT_FALSE(program->Running());
  // The flag was switched in memory, yet the file must be the same to the byte after Quit.
  EXPECT_EQ(root.ReadFile("work/korvelin.ini"), "[KORVELIN]\r\ncrc32=N\r\n");

  // Without an argument this start reads the file left above, where crc32 is still N, so one click
  // turns it on.
  Start();
  program->Click(kIdAdvancedOptions);
  program->Click(kIdOptionCrc32);
  program->Click(kIdOptionTextOut);
  program->Escape();
  // The run needs a path to check, but an empty directory gives it nothing to report.
  std::filesystem::create_directories(root.Path() / "empty");
  program->Do([&] { program->Main().AddString(kIdPathList, "c:\\empty\\"); });
  program->Click(kIdBegin);
  EXPECT_EQ(program->Caption(), "Done");
  const std::string settings = root.ReadFile("work/korvelin.ini");
  EXPECT_NE(settings.find("crc32=Y"), std::string::npos) << settings;
  EXPECT_NE(settings.find("textout=Y"), std::string::npos) << settings;
  EXPECT_NE(settings.find("logfile=N"), std::string::npos) << settings;
  // textout was on for this run: the five report files exist.
  for (const char* extension : {"NEW", "DEL", "CHG", "BAD", "ERR"}) {
    // Existence is checked on its own line, so the result does not depend on what ReadFile gives
    // for a missing file.
    EXPECT_EQ(root.ReadFile(std::string("work/KORVELIN.") + extension), "") << extension;
    EXPECT_TRUE(root.Exists(std::string("work/KORVELIN.") + extension)) << extension;
  }
}

TEST_F(DialogsTest, HelpShowsItsTwentyEightLinesAndClosesWithOkOrEscape) {
  Start();
  program->Click(kIdHelp);
  ASSERT_NE(program->Modal(), nullptr);
  EXPECT_EQ(program->Modal()->Caption(), "INFO");
  const std::vector<std::string> texts = StaticTexts();
  // Must stop the test on a mismatch, because fixed indexes up to 23 are read below.
  ASSERT_EQ(texts.size(), 28u);
  EXPECT_EQ(texts.front(),
            "The main box contains the list of paths to check.  Clicking on one of the paths "
            "will delete the");
  EXPECT_EQ(texts[3],
            " the path in the directory list box.  The current path is shown on the top line.  "
            "Click the 'AddPath'");
  EXPECT_EQ(texts[23],
            " checked, but which do not have the same checksum, will be listed in the 'Bad "
            "Files' catagory.");
  EXPECT_EQ(texts.back(), " it will not be updated.");
  int previousBottom = 0;
  for (const Control& control : program->Modal()->Controls()) {
    if (control.kind != ControlKind::StaticText) continue;
    EXPECT_EQ(control.placement.left, 2);
    EXPECT_EQ(control.placement.Width(), 314);
    EXPECT_EQ(control.placement.Height(), 8);
    // Lines may touch but not overlap: a top edge has to be at or below the bottom edge of the
    // line before it.
    EXPECT_GE(control.placement.top, previousBottom) << control.text;
    previousBottom = control.placement.bottom;
  }
  // The 28 lines of height 8 take 224 units, so 20 units are left for the top margin and the gaps.
  EXPECT_EQ(previousBottom, 244);
  program->Click(kOkCommand);
  EXPECT_EQ(program->Modal(), nullptr);
  program->Click(kIdHelp);
  program->Escape();
  EXPECT_EQ(program->Modal(), nullptr);
  EXPECT_TRUE(program->Running());
}

TEST_F(DialogsTest, TheIconAndItsMnemonicOpenTheDescription) {
  Start();
  ASSERT_TRUE(program->Mnemonic('c'));
  ASSERT_NE(program->Modal(), nullptr);
  EXPECT_EQ(program->Modal()->Caption(), "Korvelin Version 1.7");
  const std::vector<std::string> texts = StaticTexts();
  ASSERT_EQ(texts.size(), 1u);
  for (const char* point : {"name, time, date, size and checksum", "KORVELIN.CHK", "KORVELIN.ALL",
                            "moved", "deleted", "CD-ROM", "ASCII"}) {
    // Looks for key phrases only, so the rest of the description can be reworded without breaking
    // the test.
    EXPECT_NE(texts[0].find(point), std::string::npos) << point;
  }
  program->Click(kOkCommand);
  EXPECT_EQ(program->Modal(), nullptr);
  program->Click(kIdAboutButton);
  ASSERT_NE(program->Modal(), nullptr);
  program->Do([&] { RequestClose(*program->Modal()); });
  EXPECT_EQ(program->Modal(), nullptr);
  EXPECT_TRUE(program->Running());
}

}  // namespace
