#pragma once

#include <string>
#include <vector>

#include "platform/files/MountInfo.h"

/// Fills in the labels of mounts from labelDirectory, whose symbolic links are named after the
/// labels and point at the devices (as /dev/disk/by-label); a mount matches a link by its device
/// number or by its source device. A mount whose label is found gets labelReadable.
void ReadVolumeLabels(std::vector<MountInfoLine>* mounts, const std::string& labelDirectory);

/// Parses the text of a mountinfo file and takes each mount's label from labelDirectory (see
/// ReadVolumeLabels).
std::vector<MountEntry> ReadMountsWithLabels(const std::string& mountInfoText,
                                             const std::string& labelDirectory);
