/*
 * Answers a first argument that asks for information instead of a run. ReadInformationRequest
 * sorts the argument into a request, and PrintInformation picks the matching text, writes it in
 * one piece and turns the outcome into an exit status. The texts are built without reading any
 * program state.
 */
#include "app/CommandLineInformation.h"

#include <cstring>

#ifndef KORVELIN_VERSION
#error "KORVELIN_VERSION must be defined by the build"
#endif

// Looks at the first argument only, and at the whole word: "NIGHTLY --help" is a start with the
// profile NIGHTLY, and "--Help" gives None.
InformationRequest ReadInformationRequest(int argc, char* argv[]) {
  // The null check has to come before strcmp, which must not be given a null pointer.
  if (argc < 2 || argv[1] == nullptr) return InformationRequest::None;
  if (std::strcmp(argv[1], "--help") == 0) return InformationRequest::Help;
  if (std::strcmp(argv[1], "--version") == 0) return InformationRequest::Version;
  return InformationRequest::None;
}

// File names, options and exit statuses are typed out here, not taken from the constants the
// program uses, so a change to the statuses in ExitStatus.h or to the handling of "-a" must be
// repeated in this text.
std::string UsageText() {
  return "Usage: korvelin [PROFILE [-a]]\n"
         "       korvelin --help | --version\n"
         "\n"
         "Records the name, date, time, size and checksum of every file in the chosen\n"
         "directories and lists on every later run what is New, Deleted, Changed and Bad.\n"
         "\n"
         "  PROFILE    the settings, path list and stored data to use (default KORVELIN);\n"
         "             the name is used exactly as typed\n"
         "  -a         (only as the second argument) check the profile's saved path list\n"
         "             by itself and end: an unattended run; without a display nothing\n"
         "             but this is possible\n"
         "  --help     show this text and end\n"
         "  --version  show the version and end\n"
         "\n"
         "Exit status of a run with -a:\n"
         "  0  the run finished and its Errors list is empty\n"
         "  1  the run finished with entries in its Errors list\n"
         "  2  the run stopped early or could not start\n"
         "Findings (New, Deleted, Changed, Bad) do not change it. A start without -a\n"
         "ends with 0.\n"
         "\n"
         "Files, in the working directory (the directory Korvelin is started in):\n"
         "  korvelin.ini                      the options of every profile\n"
         "  PROFILE.PTH                       the saved path list\n"
         "  PROFILE.ALL, KORVELIN.TMP         the stored data in One File mode\n"
         "  PROFILE.log                       run statistics (option logfile)\n"
         "  PROFILE.NEW .DEL .CHG .BAD .ERR   the result lists (option textout)\n"
         "and in every checked directory in Every Path mode:\n"
         "  KORVELIN.CHK                      the stored data of that directory\n"
         "Started from the desktop menu or by the user's systemd timer, the working\n"
         "directory is ~/.local/share/korvelin; the system timer uses /var/lib/korvelin.\n"
         "\n"
         "Environment:\n"
         "  KORVELIN_METRICS_DIR  after every unattended run, korvelin_PROFILE.prom is\n"
         "                        written there in the Prometheus text format\n"
         "\n"
         "See korvelin(1) for more.\n";
}

std::string VersionText() {
  // The version is joined to its neighbours as adjacent string literals, so the build must define
  // it with quotes; a bare number would not compile.
  return "korvelin " KORVELIN_VERSION "\n"
         "Copyright (c) the Korvelin authors.\n"
         "MIT License: this is free software, you may change and pass it on; there is\n"
         "NO WARRANTY, to the extent permitted by law.\n";
}

int PrintInformation(InformationRequest request, std::FILE* output) {
  // Anything but Help gets the version text, None included, so a caller sorts out None beforehand.
  std::string text = request == InformationRequest::Help ? UsageText() : VersionText();
  bool written = std::fwrite(text.data(), 1, text.size(), output) == text.size();
  // fwrite may only have filled the buffer, so a full disk can show up first at this flush. The
  // call stands left of && so that it runs even after a short write.
  written = std::fflush(output) == 0 && written;
  if (written) return 0;
  std::fprintf(stderr, "korvelin: cannot write to standard output\n");
  return 1;
}
