#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/ChecksumResult.h"
#include "engine/ReaderPolicy.h"
#include "engine/ReaderTuner.h"
#include "engine/SecondLookThread.h"
#include "platform/files/DirectoryHandle.h"
#include "platform/files/FileAt.h"
#include "platform/system/WorkerThreads.h"

class OpenDirectory;
class Reporter;
class RunProgress;

/// One file to checksum: opened by its listed name in its directory (kept open while any read
/// needs it), or by its drive-form path when the directory could not be opened.
struct ReadJob {
  std::shared_ptr<const OpenDirectory> directory;
  std::string drivePath;
  std::string listedName;
  uint32_t listedSize = 0;
  FileIdentity listedIdentity;  ///< of a plain file: what the listing showed
  bool throughLink = false;
  /// The store's own file (a check file): when its descriptor is kept, its bytes are kept too,
  /// for the store to read once the run has come (ReaderPool::TakeKeptFile).
  bool keepBytes = false;
  /// Set once the run has come to the file's directory (told what it is doing there): a read
  /// begun before must be confirmed afterwards, since the file may have changed in between.
  std::shared_ptr<const std::atomic<bool>> arrived;
};

struct PendingRead;
struct PartResult;
class ReaderPool;

/// What a second look at a file read ahead found, once the run had come to its directory.
enum class Confirmation {
  NotYet,     ///< not looked at again (yet)
  Unchanged,  ///< its status is still the one it was read with
  Changed,    ///< it changed, or is gone, since it was read
};

/// How the result of a file handed to the readers came about.
struct ReadMoment {
  bool earlier = false;       ///< a worker read it before it was asked for (else the caller just did)
  bool steady = false;        ///< the worker's read was complete and the file did not change during it
  bool afterArrival = false;  ///< the worker began it after the run came to the directory
  /// The file's last change was too close to the read for its status to prove that no later
  /// change hid in the same step of the file times.
  bool racy = false;
  Confirmation confirmation = Confirmation::NotYet;
  FileVersion version;        ///< the file as the worker read it
};


/// The readers of a run under policy, or nullptr when the run reads on its own thread. The bytes
/// they read are told to progress.
std::unique_ptr<ReaderPool> StartReaders(const ReaderPolicy& policy, bool crcEnabled, RunProgress& progress);

/// Worker threads that checksum files ahead of the run, the way ComputeChecksum does on the run's
/// thread, and hand the results back in the order the run asks for them. A big file on storage
/// that does not seek is read in parts at once and the parts joined (sums add, CRCs combine).
/// Bounded: at most kMostReaders buffers of kWorkerBufferSize bytes are in use, and the caller
/// decides how many files it has waiting.
class ReaderPool {
 public:

  /// Size of each worker's read buffer.
  static constexpr unsigned long kWorkerBufferSize = 128 * 1024;

  ReaderPool(const ReaderPolicy& policy, bool crcEnabled, RunProgress& progress);
  /// Drops everything not yet read and waits for the workers to end.
  ~ReaderPool();
  ReaderPool(const ReaderPool&) = delete;
  ReaderPool& operator=(const ReaderPool&) = delete;

  /// A file handed to the workers.
  using Ticket = std::shared_ptr<PendingRead>;

  /// Queues jobs, in their order, behind the files queued before them, and appends their tickets
  /// to tickets; jobs is left empty.
  void Submit(std::vector<ReadJob>& jobs, std::deque<Ticket>& tickets);
  /// The result of ticket: read on the caller's thread when no worker has begun it (pumping
  /// through reporter after every block, as ComputeChecksum does), otherwise waited for while
  /// pumping; a stop by a signal abandons it. Without a reporter (tests) the wait is on the
  /// pool's progress.
  ChecksumResult Take(const Ticket& ticket, Reporter* reporter, ReadMoment* moment = nullptr);
  /// Reads the file of job on the calling thread, a worker thread of the caller's own (blocks of
  /// kWorkerBufferSize bytes into buffer, no pump), and gives its ticket, already done: for small
  /// files from the cache, whose hand-over to a reader would cost more than their read. The
  /// file may stay open for its second look (see LookAtKeptFile).
  Ticket ReadNow(ReadJob job, unsigned char* buffer);
  /// Drops a file not taken: not read when it has not started, abandoned when it has.
  void Drop(const Ticket& ticket);
  /// The run has come to the directory of these files: the workers look again at each one read
  /// before, ahead of the run taking it, whether it still is as it was read.
  void Confirm(std::vector<Ticket> tickets);
  /// A second look at the file of ticket, read ahead, through the descriptor its read kept
  /// open, without looking its name up: Unchanged when it is still as read and has its one name,
  /// Changed when it changed or lost its name; NotYet when no descriptor was kept or the file has
  /// several names (then it is to be looked at by its name). For a file whose directory was
  /// found unchanged since its listing, so that its name led to the file read when the run came.
  static Confirmation LookAtKeptFile(const Ticket& ticket);
  /// The second look at the file of ticket, done (its read complete and steady): through its
  /// kept descriptor when it has one (LookAtKeptFile), otherwise by its listed name in the
  /// directory it was read from. Unchanged or Changed.
  static Confirmation LookAgain(const Ticket& ticket);
  /// LookAgain made once for ticket, by whichever thread comes first (the run, a reader, the
  /// thread of the second looks); the others get its answer.
  static Confirmation SecondLook(const Ticket& ticket);
  /// Whether another thread is making the second look at ticket and has not answered yet.
  static bool SecondLookUnderWay(const Ticket& ticket);
  /// Makes the second look at ticket now when it is due and nobody has begun it; true when it
  /// did.
  static bool ConfirmIfDue(const Ticket& ticket);
  /// The kept descriptor of the file of ticket and the bytes read from it, taken over by the
  /// caller: only when they were kept (ReadJob::keepBytes), the read proves the file's state and
  /// the second look through the descriptor finds it unchanged (LookAtKeptFile), so that the
  /// bytes are the file's content now. For the run's thread, before the directory's files are
  /// handed to anyone else for their second looks (Confirm). The ticket's own second look is then
  /// made by name.
  static bool TakeKeptFile(const Ticket& ticket, int* fd, std::string* bytes);
  /// Drops the file of ticket for a signal stop and gives the abandoned result.
  ChecksumResult Abandon(const Ticket& ticket);
  /// The files submitted from now on lie on this device (a device number): while the pool
  /// chooses the readers, each file system gets its own count, kept from one visit to the next.
  void UseDevice(uint64_t device);
  /// Whether UseDevice matters (the pool chooses the readers).
  bool ChoosesReaders() const { return policy_.fixedReaders == 0; }
  /// Whether the files read lately came from the device rather than from the cache: then even
  /// small files are worth reading at once; from the cache, handing a small file to another thread
  /// costs more than reading it.
  bool ReadingFromDevice() const { return fromDevice_.load(std::memory_order_relaxed); }
  /// Tells the pool of a file the caller read itself, and whether it came from the device.
  void NoteOwnRead(bool fromDevice) { fromDevice_.store(fromDevice, std::memory_order_relaxed); }
  /// How many files may be waiting ahead of the one taken next.
  unsigned FilesAhead() const;
  /// The readers in use now.
  unsigned Readers() const;

 private:
  // What a worker does next: a whole file, one part of a file being read in parts, or the
  // second look at files read ahead.
  enum class TaskKind { WholeFile, Part, Confirm };
  struct Task {
    TaskKind kind = TaskKind::WholeFile;
    Ticket read;
    unsigned part = 0;                                   // Part: which one
    std::shared_ptr<const std::vector<Ticket>> confirm;  // Confirm: the files
  };
  static void ConfirmReads(const std::vector<Ticket>& tickets);
  // The second look at read, made here unless another thread has claimed it; true when made here.
  static bool ClaimAndLook(const Ticket& read);
  // Whether the file of read, read by ReadNow, stays open after its read for its second look:
  // when it is read before the run came to its directory, within the descriptors the pool may
  // keep.
  bool KeepsFileOpen(PendingRead& read);
  // After the read of a file kept open whose job asked for it: its bytes, read again from the
  // descriptor, when it was read whole and steady and is small.
  static void KeepBytes(PendingRead& read, const ChecksumResult& result);

  void Work();
  // Under the mutex: the next task, or the next few whole files, from the front of the queue.
  void TakeTasks(std::vector<Task>& taken);
  ChecksumResult ReadHere(const ReadJob& job, Reporter* reporter);
  // Each answers whether the file's result is complete (then in *result).
  bool Run(const Task& task, unsigned char* buffer, ChecksumResult* result);
  bool StartFile(const Ticket& read, unsigned char* buffer, ChecksumResult* result);
  bool ReadPart(const Ticket& read, unsigned part, unsigned char* buffer, ChecksumResult* result);
  // Hands over one part's result; the last part to end joins them all.
  bool JoinPart(const Ticket& read, unsigned part, const PartResult& result, ChecksumResult* joined);
  // Hands the result over; answers whether the run's thread waits for it.
  bool Publish(const Ticket& read, const ChecksumResult& result);
  // Whether the file of read stayed as it was opened while the worker read it, and whether that
  // can prove it unchanged later.
  static void NoteVersion(PendingRead& read, const ChecksumResult& result);
  bool MaySplit(PendingRead& read, uint64_t size, unsigned char* buffer);
  void Retune();

  const ReaderPolicy policy_;
  const bool crcEnabled_;
  RunProgress& progress_;  // told the bytes every worker reads
  std::vector<unsigned char> hereBuffer_;  // the run's thread's own reads
  const unsigned delayForTests_;
  // The files kept open after their reads, and how many may be.
  const std::shared_ptr<std::atomic<size_t>> keptFiles_ = std::make_shared<std::atomic<size_t>>(0);
  size_t keptFilesAllowed_ = 0;
  std::atomic<bool> fromDevice_{false};
  std::atomic<unsigned> active_{1};  // written under mutex_, read anywhere
  double lastTune_ = 0;              // the run's thread alone
  mutable std::mutex mutex_;
  std::condition_variable work_;
  // Guarded by mutex_:
  std::deque<Task> queue_;
  unsigned running_ = 0;
  unsigned idle_ = 0;                      // workers waiting for a task
  bool stopping_ = false;
  // One tuner per file system; tuner_ is the one of the files being read.
  std::map<uint64_t, ReaderTuner> tuners_;
  ReaderTuner* tuner_ = nullptr;
  uint64_t device_ = 0;
  // Not guarded: the read the run's thread waits for, and what is woken when it is in.
  std::atomic<const PendingRead*> awaited_{nullptr};
  std::atomic<RunProgress*> awaitedBy_{nullptr};
  // Measured since the last retune; not guarded.
  std::atomic<uint64_t> doneBytes_{0};
  std::atomic<uint64_t> doneFiles_{0};
  std::atomic<bool> doneFromDevice_{false};
  // Made after the readers and ended before them.
  std::unique_ptr<SecondLookThread> secondLooks_;
  // Last, so that the threads start when everything else is made and end before it goes.
  WorkerThreads workers_;
};
