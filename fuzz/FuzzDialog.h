#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/MainDialogState.h"
#include "core/RunCounters.h"
#include "platform/renderers/headless/HeadlessRenderer.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/ListEntries.h"

/// The names, lower-cased and in name order, of the files that MakeDataDirectory makes.
inline constexpr const char* kDataFiles[] = {"a", "b.txt", "zed"};
/// The drive-form path of that directory.
inline constexpr char kDataPath[] = "c:\\data\\";
/// The program's working directory (`WorkDirectory`), where it keeps its own files: its name in
/// the drive's root and its drive form.
inline constexpr char kWorkOnDrive[] = "work";
inline constexpr char kWorkPath[] = "c:\\work\\";

/// A scratch directory (in memory where the machine has /dev/shm) made drive c: for the whole
/// fuzzing process; every fuzz target reads and writes its files there. Its directory kWorkOnDrive
/// is the program's working directory, as if the program had been started in it: the program's
/// own files there are opened through the descriptor of the working directory, as they are when
/// the program runs.
class FuzzDrive {
 public:
  /// The drive, made on first use.
  static const FuzzDrive& Get();

  /// The real directory that is c:\.
  const std::string& Root() const { return root_; }
  /// Writes data as the whole content of the file name in the drive's root.
  void WriteFile(const char* name, const uint8_t* data, size_t size) const;
  /// The whole content of the file name in the drive's root; empty when it is missing. exists,
  /// when given, tells whether it could be opened.
  std::string ReadFile(const char* name, bool* exists = nullptr) const;
  /// Whether the file or directory name exists in the drive's root.
  bool Exists(const char* name) const;
  /// Removes the file name from the drive's root, when it is there.
  void RemoveFile(const char* name) const;
  /// Makes the directory name in the drive's root, when it is not there yet.
  void MakeDirectory(const char* name) const;
  /// Makes the directory c:\data\ with the plain files of kDataFiles, fixed contents and
  /// times, when it is not there yet.
  void MakeDataDirectory() const;

 private:
  FuzzDrive();
  std::string root_;
};

/// The main dialog's state over the real main dialog template with a silent headless front end,
/// `WorkDirectory` kWorkPath: what the readers of the stored files work with. A fresh one for every
/// input keeps the lists and the recorded message boxes from growing over a long run.
class FuzzDialog : public MainDialogState, public MainDialogView {
 public:
  FuzzDialog();
  ~FuzzDialog() override;

  // The view operations of a run change nothing here.
  void SetStatusText(const char*) override {}
  void ShowResultView() override {}
  void HideRunControls() override {}
  void ShowCloseButton() override {}
  void CloseMainDialog() override {}

  /// The dialog whose controls the readers fill.
  TDialog& Dialog() { return dialog_; }
  /// The entries of a list control (none for an id that is no list).
  const ListEntries& Entries(int id) const;
  /// The message boxes shown so far.
  const std::vector<MessageBoxRecord>& MessageBoxes() const { return renderer_.MessageBoxes(); }

  ProcessValues processValues;  ///< `WorkDirectory` kWorkPath, the file table and the read buffer
  RunCounters counters;         ///< the counters of what the input's run found

 private:
  HeadlessRenderer renderer_;
  TDialog dialog_;
};

/// Stops the fuzzer with a message when a property that must hold does not.
[[noreturn]] void FuzzFailure(const char* what, const std::string& detail);
