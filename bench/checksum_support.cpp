/*
 * Sets up what the benchmarks share: a temporary directory mounted as the drive, a headless dialog
 * with its run state, a vectorized byte sum, and helpers for timing and flags. A BenchDirectory
 * installs the drive table, so it must exist before drive paths are used. A BenchRun then ties one
 * process record, read buffer and file table to one dialog state. BestTimes collects seconds per
 * iteration while the library runs, for the caller to turn into ratios afterwards.
 */
#include "bench/checksum_support.h"

#include <emmintrin.h>
#include <sched.h>
#include <unistd.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/FileTable.h"
#include "platform/files/InstalledDrives.h"
#include "platform/files/PathMapping.h"
#include "platform/renderers/headless/HeadlessRenderer.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Renderer.h"
#include "resources/MainDialogTemplate.h"
#include "resources/ProgramTemplates.h"

BenchDirectory::BenchDirectory(const char* tag) {
  const char* base = std::getenv("KORVELIN_BENCH_DIR");
  // The name must end in six X characters: mkdtemp replaces them in place, so after the call
  // pattern holds the directory really made.
  std::string pattern = (base != nullptr ? std::filesystem::path(base) : std::filesystem::temp_directory_path()) /
                        (std::string("korvelin-") + tag + "-XXXXXX");
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    std::exit(1);
  }
  real_ = pattern;
  InstallDriveTable(DriveTable::FromMounts({MountEntry{real_, "ext4", "", false}}, real_));
  ClearPathMappingCache();
}

BenchDirectory::~BenchDirectory() {
  std::error_code ignored;
  std::filesystem::remove_all(real_, ignored);
}

struct BenchRun::Parts {
  HeadlessRenderer renderer;
  TDialog* dialog = nullptr;
};

BenchRun::BenchRun() : parts_(new Parts) {
  parts_->renderer.SetEchoMessageBoxes(true);
  SetRenderer(&parts_->renderer);
  InstallDialogTemplates(ProgramDialogTemplates());
  parts_->dialog = new TDialog(nullptr, kMainDialogName);
  parts_->dialog->Create();
  process_.ReadBuffer = new unsigned char[kReadBufferSize];
  process_.fileTable = AllocateFileTable();
  process_.settings.crc32 = 1;
  std::snprintf(process_.WorkDirectory, sizeof process_.WorkDirectory, "c:\\");
  state_.window = parts_->dialog;
  state_.process = &process_;
  state_.StorageMode = EveryPath;
  for (int& enabled : state_.listEnabled) enabled = 1;
}

BenchRun::~BenchRun() {
  FreeFileTable(process_.fileTable);
  delete[] process_.ReadBuffer;
  // The dialog goes while its renderer is still installed. The global pointer is cleared next,
  // because deleting parts_ destroys the renderer it points to.
  delete parts_->dialog;
  SetRenderer(nullptr);
  delete parts_;
}

uint32_t ReferenceByteSum(uint32_t sum, const unsigned char* data, size_t length) {
  const __m128i zero = _mm_setzero_si128();
  __m128i total = zero;
  size_t k = 0;
  for (; k + 16 <= length; k += 16) {
    total = _mm_add_epi64(total, _mm_sad_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + k)), zero));
  }
  // psadbw leaves one sum in each 64-bit half, so the high half is added to the low one. Sixteen
  // bytes of 255 give 2040 + 2040 = 4080. Keeping the low 32 bits makes the result modulo 2^32.
  total = _mm_add_epi64(total, _mm_unpackhi_epi64(total, total));
  sum += static_cast<uint32_t>(_mm_cvtsi128_si32(total));
  // With length 35 the vector loop stops at k = 32, and the last 3 bytes are added here.
  for (; k < length; ++k) sum += data[k];
  return sum;
}

void KeepValue(uint64_t value) {
  static volatile uint64_t sink;
  sink = sink + value;
}

void PinToOneProcessor() {
  cpu_set_t allowed;
  // Picking from the allowed set respects limits already placed on the process. If the set cannot
  // be read, the process stays unpinned.
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (!CPU_ISSET(cpu, &allowed)) continue;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    sched_setaffinity(0, sizeof one, &one);
    return;
  }
}

BestTimes::BestTimes() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

void BestTimes::ReportRuns(const std::vector<Run>& runs) {
  for (const Run& run : runs) {
    if (run.iterations == 0) continue;
    const double seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
    // function_name leaves out the suffixes that the library adds for minimum time and real time,
    // so callers can look up the name they registered.
    const std::string name = run.run_name.function_name;
    // The count test comes first because best[name] would insert 0, which no measured time could
    // beat.
    if (best.count(name) == 0 || seconds < best[name]) best[name] = seconds;
  }
  ConsoleReporter::ReportRuns(runs);
}

long FlagValue(int* argc, char** argv, const char* flag, long fallback) {
  const size_t length = std::strlen(flag);
  long value = fallback;
  int kept = 1;
  for (int k = 1; k < *argc; ++k) {
    // The '=' must follow the flag directly: "--files" matches "--files=8" but not
    // "--files_max=8". When a flag is repeated the last value wins, and text that is no number
    // gives 0.
    if (std::strncmp(argv[k], flag, length) == 0 && argv[k][length] == '=') {
      value = std::strtol(argv[k] + length + 1, nullptr, 10);
    } else {
      argv[kept++] = argv[k];
    }
  }
  *argc = kept;
  return value;
}
