#pragma once

#include <cstdint>
#include <string>

/// Whether the first block of an open file is in the page cache: a read that takes cached data
/// only, without waiting for the disk, and without moving the file offset.
enum class CacheState {
  Cached,    ///< the first block came from the cache (or the file is empty)
  Uncached,  ///< reading it would wait for the device
  Unknown,   ///< the kernel or file system cannot tell
};

/// Probes the first block of the open file descriptor with a cached-only read into buffer
/// (size bytes, at least 1).
CacheState ProbeFirstBlockCached(int fd, void* buffer, unsigned long size);

/// What the kernel says of the block device that holds a file system.
enum class DeviceKind {
  Rotational,     ///< reported as a spinning disk (virtual disks often say so wrongly)
  NonRotational,  ///< reported as solid state
  Unknown,        ///< no block device (network, memory file systems) or no report
};

/// The rotational flag of the device with the given number (st_dev of a file on it), read from
/// the device's queue/rotational in sysfs, or from its parent disk's for a partition. Only a
/// starting point: the flag is often wrong on virtual machines.
DeviceKind DeviceKindOf(uint64_t device);

/// The same for the device that holds the open file descriptor.
DeviceKind DeviceKindOfOpenFile(int fd);

/// The number of the device that holds a path (followed through links); false when the path
/// cannot be looked at.
bool DeviceOfPath(const std::string& path, uint64_t* device);

/// The rotational flag from the text of a queue/rotational file ("0\n" or "1\n").
DeviceKind DeviceKindFromFlagText(const std::string& text);
