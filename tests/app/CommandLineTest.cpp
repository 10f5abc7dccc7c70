/*
 * Checks how the command line becomes a profile name and an auto-run flag, and which profile names
 * are refused. Both parts are tables of cases run through one test body each: the first reads a
 * whole argument list into process values, the second passes a single name together with a working
 * directory, because the length of that directory also decides whether the name is accepted.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct CommandLineCase {
  std::vector<std::string> arguments;
  const char* profile;
  int autoRun;
};

class CommandLineTest : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineTest, ReadsProfileAndAutoRun) {
  std::vector<std::string> arguments{"korvelin"};
  arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  ProcessValues process;
  // A value that is neither 0 nor 1, so that an expected 0 proves the flag was written and not
  // merely left alone.
  process.AutoRun = 7;
  ReadCommandLine(static_cast<int>(argv.size()), argv.data(), process);
  EXPECT_STREQ(process.ProfileName, GetParam().profile);
  EXPECT_EQ(process.AutoRun, GetParam().autoRun);
}

// The first argument is the profile whatever it looks like, so a lone "-a" names a profile and
// starts no auto run. The flag counts only as the exact second argument: "-A", "-a " and an "-a"
// in third place all leave it 0.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineTest,
    ::testing::Values(CommandLineCase{{}, "KORVELIN", 0}, CommandLineCase{{"daily"}, "daily", 0},
                      CommandLineCase{{"-a"}, "-a", 0}, CommandLineCase{{"daily", "-A"}, "daily", 0},
                      CommandLineCase{{"daily", "-a"}, "daily", 1},
                      CommandLineCase{{"daily", "-a", "extra"}, "daily", 1},
                      CommandLineCase{{"daily", "extra", "-a"}, "daily", 0},
                      CommandLineCase{{"korvelin", "-a"}, "korvelin", 1},
                      CommandLineCase{{"Daily Run", "-a "}, "Daily Run", 0}));

struct ProfileCheckCase {
  std::string profile;
  const char* workDirectory;
  bool accepted;
  std::string message;
};

class ProfileCheckTest : public ::testing::TestWithParam<ProfileCheckCase> {};

TEST_P(ProfileCheckTest, RefusesNamesThatCannotBecomeFileNames) {
  std::string program = "korvelin";
  std::string profile = GetParam().profile;
  char* argv[] = {program.data(), profile.data(), nullptr};
  char message[1024] = "";
  EXPECT_EQ(CheckProfileName(2, argv, GetParam().workDirectory, message, sizeof message),
            GetParam().accepted);
  // The message is compared only for refused names; what an accepted name leaves in the buffer is
  // not part of the check.
  if (!GetParam().accepted) {
    EXPECT_EQ(message, GetParam().message);
  }
}

const std::string k255(255, 'p');
const std::string k256(256, 'p');
// 249 characters: with "korvelin.ini" (12) a name would pass 259.
const std::string kDeepDirectory = "c:\\" + std::string(245, 'd') + "\\";
// 247 characters: the longest names just fit.
const std::string kFittingDirectory = "c:\\" + std::string(243, 'd') + "\\";

// The cases keep bare pointers from c_str(), so the directory strings have to stay alive at
// namespace scope. In the deep directory "daily.PTH" would still fit (249 + 9 = 258), but
// "korvelin.ini" makes 261, so the name is refused; in the fitting one the sum is 247 + 12 = 259.
// Control characters appear as "?" in the message, while the other refused characters are shown as
// they are.
INSTANTIATE_TEST_SUITE_P(
    Names, ProfileCheckTest,
    ::testing::Values(
        ProfileCheckCase{"daily", "c:\\work\\", true, ""},
        ProfileCheckCase{"Daily Run-2", "c:\\", true, ""},
        ProfileCheckCase{k255, "c:\\", false, "Invalid profile name: " + k255},
        ProfileCheckCase{k256, "c:\\", false, "Invalid profile name: " + k256},
        ProfileCheckCase{std::string(250, 'p'), "c:\\", true, ""},
        ProfileCheckCase{"a/b", "c:\\", false, "Invalid profile name: a/b"},
        ProfileCheckCase{"a\\b", "c:\\", false, "Invalid profile name: a\\b"},
        ProfileCheckCase{"c:x", "c:\\", false, "Invalid profile name: c:x"},
        ProfileCheckCase{"tab\there", "c:\\", false, "Invalid profile name: tab?here"},
        ProfileCheckCase{"line\nbreak", "c:\\", false, "Invalid profile name: line?break"},
        ProfileCheckCase{".", "c:\\", false, "Invalid profile name: ."},
        ProfileCheckCase{"..", "c:\\", false, "Invalid profile name: .."},
        ProfileCheckCase{"...", "c:\\", true, ""},
        // Blanks at the ends are lost from a settings section name, "]" ends it, and an empty
        // name gives the hidden file ".PTH".
        ProfileCheckCase{"", "c:\\", false, "Invalid profile name: "},
        ProfileCheckCase{" daily", "c:\\", false, "Invalid profile name:  daily"},
        ProfileCheckCase{"daily ", "c:\\", false, "Invalid profile name: daily "},
        ProfileCheckCase{" ", "c:\\", false, "Invalid profile name:  "},
        ProfileCheckCase{"da]ly", "c:\\", false, "Invalid profile name: da]ly"},
        ProfileCheckCase{"[daily", "c:\\", true, ""},
        ProfileCheckCase{"d a i l y", "c:\\", true, ""},
        ProfileCheckCase{"daily", kDeepDirectory.c_str(), false, "Invalid profile name: daily"},
        ProfileCheckCase{"x", kFittingDirectory.c_str(), true, ""}));

}  // namespace
