#include "app/DialogRun.h"

#include <new>
#include <string>

#include "core/ProgramFiles.h"
#include "engine/EveryPathStore.h"
#include "engine/OneFileStore.h"
#include "engine/RunDriver.h"

namespace {

std::unique_ptr<RecordStore> MakeStore(MainDialogState& dialog, Reporter& reporter) {
  const ProcessValues& process = *dialog.process;
  if (dialog.StorageMode == OneFile) {
    const std::string combinedName = CombinedFileName(process.ProfileName);
    return std::make_unique<OneFileStore>(reporter, process.WorkDirectory, combinedName.c_str());
  }
  return std::make_unique<EveryPathStore>(reporter);
}

}  // namespace

DialogRun::DialogRun(MainDialogState& dialog, RunCounters& counters)
    : dialog_(dialog),
      reporter_(dialog),
      paths_(dialog),
      store_(MakeStore(dialog, reporter_)),
      context_{reporter_, *store_, *dialog.process->fileTable, dialog.process->ReadBuffer, dialog.process->settings,
               counters} {}

DialogRun::~DialogRun() = default;

void DialogRun::Run() {
  try {
    RunCheck(context_, paths_, dialog_.Recursive != 0, dialog_.runOutcome);
  } catch (const std::bad_alloc&) {
    // Memory ran out where the run could not say so in its own way: it stops, and the store's
    // temporaries go with it, so that the old stored data stays as it was.
    store_.reset();
    dialog_.runOutcome.stoppedEarly = true;
    reporter_.ShowMessage("Out of memory - Aborting");
    reporter_.SetStatus(kStatusStoppedByError);
  }
}

void RunDialogCheck(MainDialogState& dialog, RunCounters& counters) {
  DialogRun run(dialog, counters);
  run.Run();
}
