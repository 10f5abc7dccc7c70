#include "app/CommandLineInformation.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct RequestCase {
  std::vector<std::string> arguments;
  InformationRequest request;
};

class InformationRequestTest : public ::testing::TestWithParam<RequestCase> {};

TEST_P(InformationRequestTest, OnlyTheExactFirstArgumentAsks) {
  std::vector<std::string> arguments{"korvelin"};
  arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
  std::vector<char*> argv;
  // The pointers lead into the strings of arguments, so that vector must not change after this
  // loop. The closing null belongs to argv but not to the count, hence the minus one below:
  // {"daily", "--help"} gives a count of 3.
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  EXPECT_EQ(ReadInformationRequest(static_cast<int>(argv.size()) - 1, argv.data()), GetParam().request);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, InformationRequestTest,
    ::testing::Values(RequestCase{{}, InformationRequest::None},
                      RequestCase{{"--help"}, InformationRequest::Help},
                      RequestCase{{"--version"}, InformationRequest::Version},
                      RequestCase{{"--version", "-a"}, InformationRequest::Version},
                      RequestCase{{"daily", "--help"}, InformationRequest::None},
                      RequestCase{{"--HELP"}, InformationRequest::None},
                      RequestCase{{"-h"}, InformationRequest::Help},
                      RequestCase{{"-H"}, InformationRequest::None},
                      RequestCase{{"--help "}, InformationRequest::None},
                      RequestCase{{"KORVELIN", "-a"}, InformationRequest::None}));

TEST(PrintInformation, WritesTheWholeTextAndEndsWithZero) {
  for (InformationRequest request : {InformationRequest::Help, InformationRequest::Version}) {
    std::FILE* output = std::tmpfile();
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(PrintInformation(request, output), 0);
    std::rewind(output);
    std::string written;
    for (int c = std::fgetc(output); c != EOF; c = std::fgetc(output)) written += static_cast<char>(c);
    std::fclose(output);
    EXPECT_EQ(written, request == InformationRequest::Help ? UsageText() : VersionText());
  }
}

// A text that cannot be written (a full disk, a closed pipe) must not end with success.
TEST(PrintInformation, UnwritableOutputEndsWithOne) {
  // /dev/full opens like any file and fails only when data reaches it, so with a buffered stream
  // the error may not show before a flush.
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PrintInformation(InformationRequest::Help, full), 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot write to standard output"),
            std::string::npos);
  std::fclose(full);
}

}  // namespace
