/*
 * Turns the counters of a finished run into five lines of text, shows them in the dialog and, if
 * the setting asks for it, appends them to the log as one block. StatisticsLine does the wording
 * without touching the dialog or the log, while ShowRunStatistics sets the order. LogFile keeps
 * the log's state: after a failure its later calls do nothing, so the display carries on without
 * tests at each step. The log has to be opened before the first line and closed after the closing
 * line.
 */
#include "report/RunStatistics.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "core/ProgramFiles.h"
#include "core/ProgramTexts.h"
#include "core/RunCounters.h"
#include "platform/files/TextFile.h"
#include "platform/system/SystemTime.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"
#include "resources/ControlIds.h"

namespace {


// Declared apart from its definition because GCC does not accept the attribute on a definition. It
// makes the compiler check the arguments against the format.
std::string Printed(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Formats in two passes, first to measure and then to write, so no line is cut at a fixed buffer
// size. A formatting error gives an empty string.
std::string Printed(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  // The measuring pass uses up the argument list it is given, so it gets a copy and the original
  // is left for the writing pass.
  va_list copy;
  va_copy(copy, arguments);
  int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
  // The size passed includes the terminator, which lands on the string's own: a text of 5
  // characters is written with a limit of 6.
  if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, arguments);
  va_end(arguments);
  return text;
}

// The log file while `ShowRunStatistics` runs: on while it is open, off for good after the first
// failure.
class LogFile {
 public:
  explicit LogFile(MainDialogState& dialog) : dialog_(dialog) {}

  void Open() {
    ProcessValues& process = *dialog_.process;
    // Without the setting on_ stays false, which turns WriteLine and Close into no-ops.
    if (!process.settings.logfile) return;
    const std::string path = std::string(process.WorkDirectory) + LogFileName(process.ProfileName);
    if (!file_.Open(path.c_str(), TextMode::Append)) {
      Fail("Can't write to ");
      return;
    }
    on_ = true;
  }

  bool On() const { return on_; }

  // Each line is flushed at once, so that a failing write is told at the line it hit and the
  // lines before it stay in the file.
  void WriteLine(const std::string& text) {
    if (!on_) return;
    if (file_.Write(text.c_str()) && file_.Write("\n") && file_.Flush()) return;
    // The result is ignored because the failure is reported just below. With on_ cleared, the
    // final Close does not report it a second time.
    file_.Close();
    on_ = false;
    Fail("Error writing to ");
  }

  // A file system may tell a failed write only when the file is closed.
  void Close() {
    if (!on_) return;
    on_ = false;
    if (!file_.Close()) Fail("Error writing to ");
  }

 private:
  // Common end of the three failures. Callers leave on_ false, so a LogFile opened once shows at
  // most one message; outputFailed carries the failure into the run's outcome.
  void Fail(const char* message) {
    ProcessValues& process = *dialog_.process;
    const std::string text = std::string(message) + LogFileName(process.ProfileName);
    ShowMessageBox(dialog_.window, text.c_str(), kReportOutputTitle);
    process.settings.logfile = 0;
    dialog_.runOutcome.outputFailed = true;
  }

  MainDialogState& dialog_;
  TextFile file_;
  bool on_ = false;
};

// The header of a log block. A date read just before midnight and a time read just after it
// would not belong together, so a time in hour 0 has its date read again.
std::string LogHeader() {
  // If the date is read at 23:59:59 and the time at 00:00:00, the pair would name the old day with
  // the new day's hour. Hour 0 reveals this, and the second pair of reads then falls on the new
  // day.
  LocalDateTime date = GetLocalTime();
  LocalDateTime time = GetLocalTime();
  if (time.hour == 0) {
    date = GetLocalTime();
    time = GetLocalTime();
  }
  return Printed("Korvelin Run Finished: %04d.%02d.%02d %02d:%02d:%02d", date.year, date.month,
                 date.day, time.hour, time.minute, time.second);
}

void ShowLine(MainDialogState& dialog, int index, const std::string& text) {
  dialog.window->SetItemText(kStatisticsIds[index], text.c_str());
}

}  // namespace

// Takes off whole hours, then whole minutes: 3723500 ms is 1 hour with 123500 left, then 2 minutes
// with 3500 left, which gives 3.5 seconds. Hours have no upper wrap into days.
ElapsedTime SplitElapsedTime(uint32_t elapsed) {
  ElapsedTime split;
  split.hours = elapsed / 3600000u;
  uint32_t rest = elapsed % 3600000u;
  split.minutes = static_cast<int>(rest / 60000u);
  uint32_t milliseconds = rest % 60000u;
  split.seconds = static_cast<float>(static_cast<long double>(milliseconds) * 0.001L);
  return split;
}

std::string StatisticsLine(int index, const RunCounters& counters, uint32_t elapsed,
                           const LocaleNumberFormat& format) {
  switch (index) {
    case 0:
      return Printed("Number of files compared correctly:%s   Total number of current files:%s",
                     FormatCount(format, counters.correct).c_str(),
                     FormatCount(format, counters.current).c_str());
    case 1:
      return Printed("Number of New files added:%s    Number of Old files deleted:%s",
                     FormatCount(format, counters.added).c_str(),
                     FormatCount(format, counters.deleted).c_str());
    case 2:
      return Printed("Number of Changed files updated:%s    Number of bad files:%s",
                     FormatCount(format, counters.changed).c_str(),
                     FormatCount(format, counters.bad).c_str());
    case 3: {
      // The cast of the hours below matches %lu, as uint32_t need not be unsigned long. In "%0.Lf"
      // the point without digits means precision zero, so the bytes have no decimals.
      ElapsedTime split = SplitElapsedTime(elapsed);
      return Printed("Time elapsed:%lu hrs %d mins %s secs.  Number of bytes checked:%s",
                     static_cast<unsigned long>(split.hours), split.minutes,
                     FormatSeconds(format, split.seconds).c_str(),
                     FormatExtended(format, "%0.Lf", counters.bytesChecked).c_str());
    }
    case 4: {
      std::string paths =
          Printed("Paths checked:%s", FormatCount(format, counters.pathsChecked).c_str());
      // A run of zero milliseconds has no rate; the line ends after the paths and the division by
      // zero is avoided.
      if (elapsed == 0) return paths;
      // The factor 1000 turns bytes per millisecond into bytes per second: 5000000 bytes in 2500
      // ms give 2000000.
      long double rate = counters.bytesChecked * 1000.0L / static_cast<long double>(elapsed);
      return Printed("%s   Number of bytes per second:%s", paths.c_str(),
                     FormatExtended(format, "%Lf", rate).c_str());
    }
    default:
      return std::string();
  }
}

void ShowRunStatistics(MainDialogState& dialog, const RunCounters& counters) {
  LocaleNumberFormat format;
  LoadLocaleNumberFormat(format);
  ShowRunStatistics(dialog, counters, format);
}

void ShowRunStatistics(MainDialogState& dialog, const RunCounters& counters,
                       const LocaleNumberFormat& format) {
  LogFile log(dialog);
  log.Open();
  if (log.On()) log.WriteLine(LogHeader());

  for (int index = 0; index < 3; ++index) {
    // These three lines do not use the elapsed time, so 0 is passed.
    std::string line = StatisticsLine(index, counters, 0, format);
    log.WriteLine(line);
    ShowLine(dialog, index, line);
  }

  const uint32_t elapsed = GetTickCount() - counters.startTick;
  std::string line4 = StatisticsLine(3, counters, elapsed, format);
  ShowLine(dialog, 3, line4);
  log.WriteLine(line4);

  std::string line5 = StatisticsLine(4, counters, elapsed, format);
  log.WriteLine(line5);
  ShowLine(dialog, 4, line5);

  log.WriteLine(kLogClosingLine);
  log.Close();
}
