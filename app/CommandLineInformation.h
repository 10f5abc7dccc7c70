#pragma once

#include <cstdio>
#include <string>

/// What the first argument asks for instead of a start of the program.
enum class InformationRequest {
  None,     ///< a start with a profile (or the default one)
  Help,     ///< "--help": the usage text
  Version,  ///< "--version": the version text
};

/// Reads whether the first argument is exactly "--help" or "--version". These two words are
/// options, never profile names; every other first argument names a profile.
InformationRequest ReadInformationRequest(int argc, char* argv[]);

/// The usage text: the command line, the exit statuses of an unattended run and where the
/// program keeps its files.
std::string UsageText();

/// The version text: the program's name and version, and its licence.
std::string VersionText();

/// Writes the text a request asks for to output and returns the exit status: 0 when all of it
/// was written, otherwise 1 after a message on standard error.
int PrintInformation(InformationRequest request, std::FILE* output);
