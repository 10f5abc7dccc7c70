/*
 * Answers command lines that ask for information or cannot be accepted, before any profile is
 * involved. ReadInformationRequest classifies the first argument, and CommandLineProblem builds on
 * that to describe the first thing wrong, or returns an empty string. A problem goes to
 * RefuseCommandLine, which puts it above the usage text; a Help or Version request goes to
 * PrintInformation. The functions share no state and hand back exit statuses instead of ending the
 * process.
 */
#include "app/CommandLineInformation.h"

#include <cstring>

#ifndef KORVELIN_VERSION
#error "KORVELIN_VERSION must be defined by the build"
#endif

// Looks at the first argument alone, so "PROFILE --help" yields None here and CommandLineProblem
// then refuses it as unknown option '--help'.
InformationRequest ReadInformationRequest(int argc, char* argv[]) {
  if (argc < 2 || argv[1] == nullptr) return InformationRequest::None;
  if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    return InformationRequest::Help;
  }
  if (std::strcmp(argv[1], "--version") == 0) return InformationRequest::Version;
  return InformationRequest::None;
}

namespace {
// An argument as it can be shown on a terminal: control characters become "?".
std::string Shown(const char* argument) {
  std::string text = "'";
  for (const char* c = argument; *c != '\0'; ++c) {
    // Where char is signed, bytes from 0x80 up are negative and would count as below 0x20; the
    // cast keeps UTF-8 letters from turning into "?".
    const auto byte = static_cast<unsigned char>(*c);
    text += byte < 0x20 || byte == 0x7f ? '?' : *c;
  }
  return text + "'";
}
}  // namespace

std::string CommandLineProblem(int argc, char* argv[]) {
  if (argc < 2) return "";
  const InformationRequest request = ReadInformationRequest(argc, argv);
  if (request != InformationRequest::None) {
    // For "--help -a" this gives: extra argument '-a' after --help. The first argument needs no
    // Shown, as it equals one of the known option texts.
    return argc > 2 ? "extra argument " + Shown(argv[2]) + " after " + argv[1] : "";
  }
  // A profile name never begins with "-": such a first argument is an option, and no other
  // option is known.
  if (argv[1][0] == '-') return "unknown option " + Shown(argv[1]);
  // From here the first argument counts as a profile name, whose own rules are not checked here.
  // An empty second argument is refused too, as extra argument ''.
  if (argc > 2 && std::strcmp(argv[2], "-a") != 0) {
    return (argv[2][0] == '-' ? "unknown option " : "extra argument ") + Shown(argv[2]);
  }
  // Reached with a fourth element only when the second argument was "-a", so "P -a x" is refused
  // for 'x'.
  if (argc > 3) return "extra argument " + Shown(argv[3]);
  return "";
}

int RefuseCommandLine(const std::string& problem, std::FILE* errors) {
  const std::string text = "korvelin: " + problem + "\n\n" + UsageText();
  // The write results are not looked at: the status is 2 whether or not the text could be shown.
  std::fwrite(text.data(), 1, text.size(), errors);
  std::fflush(errors);
  return 2;
}

// Printed both on request and below every refusal. The exit statuses described here are those
// UnattendedExitStatus returns, so a change there has to be made in this text as well.
std::string UsageText() {
  return "Usage: korvelin [PROFILE [-a]]\n"
         "       korvelin --help | -h | --version\n"
         "\n"
         "Records the name, date, time, size and checksum of every file in the chosen\n"
         "directories and lists on every later run what is New, Deleted, Changed and Bad.\n"
         "\n"
         "  PROFILE    the settings, path list and stored data to use (default KORVELIN);\n"
         "             its files are found under the name as typed, else under the one\n"
         "             name that differs from it only in the case of A-Z; it cannot\n"
         "             begin with \"-\"\n"
         "  -a         (only as the second argument) check the profile's saved path list\n"
         "             by itself and end: an unattended run; without a display nothing\n"
         "             but this is possible\n"
         "  -h, --help show this text and end\n"
         "  --version  show the version and end\n"
         "\n"
         "Exit status of a run with -a:\n"
         "  0  the run finished and its Errors list is empty\n"
         "  1  the run finished with entries in its Errors list, or a report file,\n"
         "     the log or another result file could not be written\n"
         "  2  the run stopped early or could not start (also: a missing or empty\n"
         "     path list, a command line that is refused)\n"
         "Findings (New, Deleted, Changed, Bad) do not change it. A start without -a\n"
         "ends with 0.\n"
         "\n"
         "Files, in the working directory (the directory Korvelin is started in):\n"
         "  korvelin.ini                      the options of every profile\n"
         "  PROFILE.PTH                       the saved path list\n"
         "  PROFILE.ALL, KORVELIN.TMP         the stored data in One File mode\n"
         "  PROFILE.log                       run statistics (option logfile)\n"
         "  PROFILE.NEW .DEL .CHG .BAD .ERR   the result lists (option textout)\n"
         "  korvelin.lck                      held by the run using the directory\n"
         "and in every checked directory in Every Path mode:\n"
         "  KORVELIN.CHK                      the stored data of that directory\n"
         "Started from the desktop menu or by the user's systemd timer, the working\n"
         "directory is ~/.local/share/korvelin; the system timer uses /var/lib/korvelin.\n"
         "\n"
         "Environment:\n"
         "  KORVELIN_METRICS_DIR  after every unattended start, korvelin_PROFILE.prom is\n"
         "                        written there in the Prometheus text format\n"
         "  KORVELIN_REPORT       an unattended run writes every finding to this file,\n"
         "                        one JSON object a line\n"
         "\n"
         "See korvelin(1) for more.\n";
}

std::string VersionText() {
  // The version is joined to its neighbours as an adjacent literal, so the build must define
  // KORVELIN_VERSION as a quoted string.
  return "korvelin " KORVELIN_VERSION "\n"
         "Copyright (c) the Korvelin authors.\n"
         "MIT License: this is free software, you may change and pass it on; there is\n"
         "NO WARRANTY, to the extent permitted by law.\n";
}

int PrintInformation(InformationRequest request, std::FILE* output) {
  // Every request other than Help gets the version text, None included, so callers sort out None
  // first.
  std::string text = request == InformationRequest::Help ? UsageText() : VersionText();
  bool written = std::fwrite(text.data(), 1, text.size(), output) == text.size();
  // fflush stands first so that it runs even after a short write. Its result counts because fwrite
  // may only have filled the buffer, and a full disk then shows up here.
  written = std::fflush(output) == 0 && written;
  if (written) return 0;
  std::fprintf(stderr, "korvelin: cannot write to standard output\n");
  return 1;
}
