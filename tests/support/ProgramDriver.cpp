/*
 * Runs the program's own entry function on a second thread and feeds it input in lock-step with
 * the test thread. mutex_, changed_ and state_ pass the turn: HandOver, called from the renderer's
 * wait callback, announces Waiting and sleeps until Perform stores an action, and Perform sleeps
 * until the program waits again or has ended. Start must come first, since Perform drops its
 * action in any state but Waiting.
 */
#include "tests/support/ProgramDriver.h"

#include "app/ProgramEntry.h"
#include "app/TTestDialog.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/FrameWindow.h"
#include "platform/ui/Input.h"
#include "platform/ui/Renderer.h"

ProgramDriver::ProgramDriver(ProgramOptions options) : options_(std::move(options)) {
  renderer_.SetEchoMessageBoxes(false);
  renderer_.onWait = [this](TApplication&) { HandOver(); };
  renderer_.onPump = [this](TApplication&) {
    ++pumps_;
    if (pumpHook_) pumpHook_(*this);
  };
}

// A program still waiting is given one last action, which destroys the main window. The join comes
// before SetRenderer(nullptr) because the program thread uses renderer_ until it ends.
ProgramDriver::~ProgramDriver() {
  if (state_ == State::Waiting) {
    Perform([] {
      if (TApplication* application = TApplication::Current()) {
        if (TFrameWindow* frame = application->GetMainWindow()) frame->Destroy();
      }
    });
  }
  if (thread_.joinable()) thread_.join();
  SetRenderer(nullptr);
}

void ProgramDriver::Start() {
  std::vector<MountEntry> mounts;
  mounts.push_back(MountEntry{options_.driveRoot.string(), "ext4", "KORVELIN", true});
  for (const MountEntry& mount : options_.otherMounts) mounts.push_back(mount);
  std::filesystem::path working = options_.driveRoot;
  if (!options_.workingDirectory.empty()) working /= options_.workingDirectory;
  InstallDriveTable(DriveTable::FromMounts(mounts, working.string()));
  SetRenderer(&renderer_);
  std::unique_lock<std::mutex> lock(mutex_);
  state_ = State::Running;
  thread_ = std::thread([this] { ProgramThread(); });
  changed_.wait(lock, [this] { return state_ == State::Waiting || state_ == State::Ended; });
}

void ProgramDriver::ProgramThread() {
  std::vector<std::string> arguments{"korvelin"};
  arguments.insert(arguments.end(), options_.arguments.begin(), options_.arguments.end());
  std::vector<char*> argv;
  // argv points into the strings of arguments, so that vector must not change from here on; the
  // closing null is not counted in argc.
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  int code = OwlMain(static_cast<int>(arguments.size()), argv.data());
  std::lock_guard<std::mutex> lock(mutex_);
  exitCode_ = code;
  state_ = State::Ended;
  changed_.notify_all();
}

void ProgramDriver::HandOver() {
  std::unique_lock<std::mutex> lock(mutex_);
  ++waits_;
  state_ = State::Waiting;
  changed_.notify_all();
  changed_.wait(lock, [this] { return static_cast<bool>(action_); });
  std::function<void()> action = std::move(action_);
  action_ = nullptr;
  // Unlocked before the action runs: the action may bring the program to another wait, and the
  // nested HandOver then locks the same non-recursive mutex.
  lock.unlock();
  action();
}

void ProgramDriver::Perform(std::function<void()> action) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (state_ != State::Waiting) return;
  // Leaving Waiting here keeps the predicate below false until the program thread has taken the
  // action and reached its next wait; otherwise this call would return at once.
  state_ = State::Running;
  action_ = std::move(action);
  changed_.notify_all();
  changed_.wait(lock, [this] { return state_ == State::Waiting || state_ == State::Ended; });
}

void ProgramDriver::Click(int id) {
  Perform([this, id] { ClickControl(Target(), id); });
}

// Does not use Perform, because state_ is Running during a pump and Perform would return without
// clicking.
void ProgramDriver::ClickNow(int id) { ClickControl(Target(), id); }

void ProgramDriver::Choose(int id, int index) {
  Perform([this, id, index] { ChooseListEntry(Target(), id, index); });
}

void ProgramDriver::Enter() {
  Perform([this] { PressEnter(Target()); });
}

void ProgramDriver::Escape() {
  Perform([this] { PressEscape(Target()); });
}

bool ProgramDriver::Mnemonic(char letter) {
  bool found = false;
  Perform([this, letter, &found] { found = PressMnemonic(Target(), letter); });
  return found;
}

void ProgramDriver::RequestCloseFromOutside() {
  Perform([this] { RequestClose(Frame()); });
}

void ProgramDriver::Do(const std::function<void()>& action) { Perform(action); }

void ProgramDriver::OnPump(std::function<void(ProgramDriver&)> hook) {
  pumpHook_ = std::move(hook);
}

TFrameWindow& ProgramDriver::Frame() {
  return *TApplication::Current()->GetMainWindow();
}

TTestDialog& ProgramDriver::Main() { return *dynamic_cast<TTestDialog*>(Frame().Client()); }

TDialog* ProgramDriver::Modal() { return renderer_.ActiveModal(); }

TDialog& ProgramDriver::Target() {
  TDialog* modal = Modal();
  return modal != nullptr ? *modal : static_cast<TDialog&>(Main());
}

std::string ProgramDriver::Caption() { return Frame().Caption(); }
