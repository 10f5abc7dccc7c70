#include "engine/ReaderPolicy.h"

#include <algorithm>

#include "platform/files/PathMapping.h"
#include "platform/system/OpenFileLimit.h"
#include "platform/system/ProcessorCount.h"
#include "platform/system/StorageTraits.h"

bool UsesWorkerThreads(const ReaderPolicy& policy) {
  if (policy.mostReaders <= 1) return false;
  if (policy.fixedReaders != 0) return policy.fixedReaders > 1;
  return policy.processors > 1;
}

ReaderPolicy RunReaderPolicy(unsigned readersSetting, const std::string& firstPath) {
  ReaderPolicy policy;
  // One reader is the single stream: nothing about the machine matters to it.
  if (readersSetting == 1) {
    policy.fixedReaders = 1;
    return policy;
  }
  // The run keeps descriptors for its walk and its stored files; each reader holds one more,
  // and listing ahead of it takes as many again.
  const size_t limit = OpenFileLimit();
  const size_t left = limit > kDescriptorsKeptForTheRun ? limit - kDescriptorsKeptForTheRun : 0;
  policy.mostReaders = static_cast<unsigned>(std::min<size_t>(kMostReaders, left / 4));
  policy.fixedReaders = std::min({readersSetting, kMostReaders, std::max(policy.mostReaders, 1u)});
  policy.processors = std::min(UsableProcessorCount(), std::max(policy.mostReaders, 1u));
  std::string realPath;
  if (!firstPath.empty() && MapToRealPath(firstPath.c_str(), &realPath)) {
    if (DeviceOfPath(realPath, &policy.device)) policy.rotational = DeviceKindOf(policy.device) == DeviceKind::Rotational;
  }
  return policy;
}
