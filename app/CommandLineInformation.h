#pragma once

#include <cstdio>
#include <string>

/// What the first argument asks for instead of a start of the program.
enum class InformationRequest {
  None,     ///< a start with a profile (or the default one)
  Help,     ///< "--help": the usage text
  Version,  ///< "--version": the version text
};

/// Reads whether the first argument is exactly "--help" (or "-h") or "--version".
InformationRequest ReadInformationRequest(int argc, char* argv[]);

/// What is wrong with the command line, "" when nothing is: the accepted forms are none,
/// PROFILE, PROFILE -a, and --help, -h or --version alone. A first argument that begins with
/// "-" is an option, never a profile name; an unknown option, a second argument other than "-a"
/// and any further argument are refused.
std::string CommandLineProblem(int argc, char* argv[]);

/// Writes "korvelin: PROBLEM" and the usage text to errors and returns the exit status of a
/// refused command line, 2.
int RefuseCommandLine(const std::string& problem, std::FILE* errors);

/// The usage text: the command line, the exit statuses of an unattended run and where the
/// program keeps its files.
std::string UsageText();

/// The version text: the program's name and version, and its licence.
std::string VersionText();

/// Writes the text a request asks for to output and returns the exit status: 0 when all of it
/// was written, otherwise 1 after a message on standard error.
int PrintInformation(InformationRequest request, std::FILE* output);
