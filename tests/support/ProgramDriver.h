#pragma once

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/files/InstalledDrives.h"
#include "platform/renderers/headless/HeadlessRenderer.h"

class TDialog;
class TFrameWindow;
class TTestDialog;

/// How a test starts the program.
struct ProgramOptions {
  std::vector<std::string> arguments;  ///< after the program's own name
  std::filesystem::path driveRoot;     ///< the real directory that becomes drive c:
  std::string workingDirectory;        ///< below driveRoot, "" for the root itself
  std::vector<MountEntry> otherMounts; ///< further drives, d: onwards
};

/// Runs the real program with the headless front end on a thread of its own, one step at a time:
/// each call delivers one input and returns when the program waits for the next one again (or
/// has ended). State is read while the program waits, so the two threads never run at once.
class ProgramDriver {
 public:
  explicit ProgramDriver(ProgramOptions options);
  ~ProgramDriver();
  ProgramDriver(const ProgramDriver&) = delete;
  ProgramDriver& operator=(const ProgramDriver&) = delete;

  /// Starts the program and runs it until it first waits for input or ends.
  void Start();
  bool Running() const { return state_ != State::Ended; }
  int ExitCode() const { return exitCode_; }

  // Input to the innermost modal dialog, or to the main dialog when none is open.
  void Click(int id);
  void Choose(int id, int index);
  void Enter();
  void Escape();
  bool Mnemonic(char letter);
  /// A close request for the main window from outside the program.
  void RequestCloseFromOutside();
  /// Runs any action on the program's thread, then lets the program go on until it waits.
  void Do(const std::function<void()>& action);
  /// A click delivered at once on the calling thread: for use inside an OnPump hook.
  void ClickNow(int id);
  /// Called on the program's thread at every pump inside long work (a run, an expansion).
  void OnPump(std::function<void(ProgramDriver&)> hook);

  TFrameWindow& Frame();
  TTestDialog& Main();
  /// The innermost modal dialog, or the main dialog when none is open.
  TDialog& Target();
  TDialog* Modal();
  std::string Caption();
  const std::vector<MessageBoxRecord>& MessageBoxes() const { return renderer_.MessageBoxes(); }
  HeadlessRenderer& Renderer() { return renderer_; }
  /// How many times the loop has waited for input.
  int Waits() const { return waits_; }
  /// How many pumps ran inside long work.
  long Pumps() const { return pumps_; }

 private:
  enum class State { NotStarted, Running, Waiting, Ended };
  void ProgramThread();
  void HandOver();
  void Perform(std::function<void()> action);

  ProgramOptions options_;
  HeadlessRenderer renderer_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  State state_ = State::NotStarted;
  std::function<void()> action_;
  std::function<void(ProgramDriver&)> pumpHook_;
  int exitCode_ = -1;
  int waits_ = 0;
  long pumps_ = 0;
};
