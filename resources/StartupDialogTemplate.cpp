/*
 * Holds the product description and the dialog that shows it above an OK button.
 */
#include "resources/StartupDialogTemplate.h"

// The compiler joins the pieces into one string, so each needs its blank at the end to keep words
// apart. The header's extern declaration gives this constant external linkage; a const object
// would otherwise be local to this source file.
const char kDescriptionText[] =
    "Korvelin keeps a record of the name, time, date, size and checksum of every file in every "
    "path you choose, and on each later check it tells you which files are new, deleted, "
    "changed or bad. The record is kept either in a file called KORVELIN.CHK inside each path, "
    "or in one single file called KORVELIN.ALL in the path Korvelin was started from. With a "
    "KORVELIN.CHK file in each path, the data stays valid when a directory is moved somewhere "
    "else together with its files. With the single KORVELIN.ALL file, Korvelin can also tell "
    "when whole paths have been deleted, and it can check read-only devices such as CD-ROMs. "
    "Both kinds of file are plain ASCII text: you can print them, edit them or use them in any "
    "other way you like.";

namespace {
using K = ControlKind;
constexpr unsigned V = kStyleVisible;
// The OK command's id: the OK button sends it.
constexpr int kIdOkButton = 1;

// The whole description is one static text, 82 units high from 4 to 86. The button starts at 224,
// which leaves room to enlarge it.
const ControlTemplate kControls[] = {
    {kIdOkButton, K::PushButton, "OK", 76, 224, 50, 14,
     V | kStyleTabStop | kStyleDefaultButton},
    {kIdDescription, K::StaticText, kDescriptionText, 5, 4, 302, 82, V},
};
}  // namespace

const DialogTemplate kStartupDialogTemplate = {
    kStartupDialogName, "Korvelin Version 1.7", 4, 4, 310, 242,
    kDialogCaption | kDialogSystemMenu | kDialogModalFrame, "MS Sans Serif", 8, kControls};
