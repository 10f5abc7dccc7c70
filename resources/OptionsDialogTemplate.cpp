/*
 * Lays out the options dialog, with one check box for each advanced setting and a Close button
 * that sends the OK command. The template holds no check marks, so the current settings have to be
 * put into the boxes by other code.
 */
#include "resources/OptionsDialogTemplate.h"

namespace {
using K = ControlKind;
constexpr unsigned V = kStyleVisible;
constexpr unsigned T = kStyleTabStop;
// The OK command's id: the Close button sends it.
constexpr int kIdCloseButton = 1;

// The boxes stand 16 units apart, from 8 to 72; a sixth would start at 88, where the Close button
// is.
const ControlTemplate kControls[] = {
    {kIdCloseButton, K::PushButton, "Close", 184, 88, 50, 14,
     V | T | kStyleDefaultButton | kStyleAlignCenter},
    {kIdOptionCrc32, K::AutoCheckBox, "Use CRC-32 checking in addition to checksums", 4, 8, 228,
     9, V | T},
    {kIdOptionTextOut, K::AutoCheckBox, "Output text files of final report windows", 4, 24, 232,
     9, V | T},
    {kIdOptionTimeIgnore, K::AutoCheckBox,
     "Ignore date/time differences on otherwise unchanged files", 4, 40, 228, 9, V | T},
    {kIdOptionBadIgnore, K::AutoCheckBox,
     "Save checksums for \"Bad\" files so they check \"Good\" next run.", 4, 56, 228, 9, V | T},
    {kIdOptionLogFile, K::AutoCheckBox, "Append statistics from final screen into a log file.", 4,
     72, 228, 9, V | T},
};
}  // namespace

const DialogTemplate kOptionsDialogTemplate = {
    kOptionsDialogName, "Advanced Options", 0, 0, 240, 105,
    kDialogCaption | kDialogSystemMenu | kDialogModalFrame, "MS Sans Serif", 8, kControls};
