#include "app/WorkAreas.h"

#include <new>

bool AllocateWorkAreas(ProcessValues& process) {
  process.ReadBuffer = new (std::nothrow) unsigned char[kReadBufferSize];
  if (process.ReadBuffer == nullptr) return false;
  return true;
}

void FreeWorkAreas(ProcessValues& process) {
  delete[] process.ReadBuffer;
  process.ReadBuffer = nullptr;
}
