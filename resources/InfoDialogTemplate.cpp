/*
 * Holds the help text as a table of lines and builds from it a dialog with one static text for
 * each line and an OK button. The text and the vertical position of a line come from kHelpLines,
 * while kControls adds the left edge, width, height and style that the lines share. A changed
 * wording therefore needs an edit in the table only, but a line added or removed needs the size of
 * the table, its declaration in the header and the rows of kControls changed as well.
 */
#include "resources/InfoDialogTemplate.h"

// The tops are spaced by hand: 8 units, the height of a text, to the next line of a paragraph, and
// 10 to the first line of a new one, as in 0, 8, 18. A line inserted in the middle moves the tops
// of all lines below it. Continuation lines start with a blank, which indents them a little. The
// table stands before kControls because that array copies its values, and objects in one source
// file are initialized in the order of their definition.
const HelpLine kHelpLines[28] = {
    {0, "The main box contains the list of paths to check.  Clicking on one of the paths will delete the"},
    {8, " path from the list."},
    {18, "Select the path you want to add to the list by selecting the drive in the drive selector box and"},
    {26, " the path in the directory list box.  The current path is shown on the top line.  Click the 'AddPath'"},
    {34, " button to add the current path to the path list box."},
    {44, "The path list box is automatically sorted.  If the recursive box is checked, all lower level paths"},
    {52, " will be included automatically.  Duplicate paths are removed automatically, including paths"},
    {60, " included recursively.  Turning on the Recursive box will cause redundant paths to be removed."},
    {68, " Turning the Recursive box off will cause all paths to expand to show the previously implicit"},
    {76, " paths.  This could take a few seconds."},
    {86, "The 'Save Paths' box, when turned on, will cause the paths to be saved when you press 'Begin'."},
    {96, "The 'Quit' button quits the program without updating anything."},
    {106, "The 'Begin' button will restructure the screen and then go through all the files in all the paths."},
    {114, " If the Recursive box is checked, paths will be expanded as they are checked."},
    {124, "If the 'Every Path' box is checked, every path will contain a file called KORVELIN.CHK."},
    {132, " A path without a KORVELIN.CHK file will have one created for it.  A path with a KORVELIN.CHK"},
    {140, " file will have its current files compared with the data stored in KORVELIN.CHK."},
    {150, "If the 'One File' box is checked, all the information will be stored in one file called"},
    {158, " KORVELIN.ALL.  This file will be stored in the same path the program was run from.  If a"},
    {166, " KORVELIN.ALL file already exists, its contents will be compared with the current paths being"},
    {174, " checked.  Using the 'One File' method is the only way to tell if an old path has been deleted."},
    {184, "The output screen will tell you which paths are new or deleted, which files are new, deleted, or"},
    {192, " changed in old paths.  Files with the same name, date, time, and size as the last time they were"},
    {200, " checked, but which do not have the same checksum, will be listed in the 'Bad Files' catagory."},
    {210, "Bad files will not be updated in the KORVELIN.CHK or KORVELIN.ALL file."},
    {220, "While checking files, you can abort at any time.  If you abort, the KORVELIN.CHK file in the path"},
    {228, " that is currently being processed will not be updated.  If you are using the KORVELIN.ALL file,"},
    {236, " it will not be updated."},
};

namespace {
using K = ControlKind;
constexpr unsigned V = kStyleVisible;
// The OK command's id: the OK button sends it.
constexpr int kIdOkButton = 1;

// The numbers of a row are left, top, width and height in dialog units. The last help line starts
// at 236 and is 8 high, so it ends at 244, just where the OK button begins; another line of help
// means moving the button down and making the dialog taller. The texts all carry kIdNoControl, so
// an id cannot tell one from another. The button is the only tab stop.
const ControlTemplate kControls[] = {
    {kIdOkButton, K::PushButton, "OK", 128, 244, 50, 14,
     V | kStyleTabStop | kStyleDefaultButton},
    {kIdNoControl, K::StaticText, kHelpLines[0].text, 2, kHelpLines[0].y, 314, 8, V},
    {kIdNoControl, K::StaticText, kHelpLines[1].text, 2, kHelpLines[1].y, 314, 8, V},
    {kIdNoControl, K::StaticText, kHelpLines[2].text, 2, kHelpLines[2].y, 314, 8, V},
    {kIdNoControl, K::StaticText, kHelpLines[3].text, 2, kHelpLines[3].y, 314, 8, V},
    {kIdNoControl, K::StaticText, kHelpLines[4].text, 2, kHelpLines[4].y, 314, 8, V},
    {kIdNoControl, K::StaticText, kHelpLines[5].text, 2, kHelpLines[5].y, 314, 8, V},
    {kIdNoControl, K::StaticText, kHelpLines[6].text, 2, kHelpLines[6].y, 314, 8, V},
    {kIdNoControl, K::StaticText, kHelpLines[7].text, 2, kHelpLines[7].y, 314, 8, V},
    {kIdNoControl, K::StaticText, kHelpLines[8].text, 2, kHelpLines[8].y, 314, 8, V},
    {kIdNoControl, K::StaticText, kHelpLines[9].text, 2, kHelpLines[9].y, 314, 8, V},
    {kIdNoControl, K::StaticText, kHelpLines[10].text, 2, kHelpLines[10].y, 314, 8, V},
    {kIdNoControl, K::StaticText, kHelpLines[11].text, 2, kHelpLines[11].y, 314, 8, V},
    {kIdNoControl, K::StaticText, kHelpLines[12].text, 2, kHelpLines[12].y, 314, 8, V},
    {kIdNoControl, K::StaticText, kHelpLines[13].text, 2, kHelpLines[13].y, 314, 8, V},
    {kIdNoControl, K::StaticText, kHelpLines[14].text, 2, kHelpLines[14].y, 314, 8, V},
    {kIdNoControl, K::StaticText, kHelpLines[15].text, 2, kHelpLines[15].y, 314, 8, V},
    {kIdNoControl, K::StaticText, kHelpLines[16].text, 2, kHelpLines[16].y, 314, 8, V},
    {kIdNoControl, K::StaticText, kHelpLines[17].text, 2, kHelpLines[17].y, 314, 8, V},
    {kIdNoControl, K::StaticText, kHelpLines[18].text, 2, kHelpLines[18].y, 314, 8, V},
    {kIdNoControl, K::StaticText, kHelpLines[19].text, 2, kHelpLines[19].y, 314, 8, V},
    {kIdNoControl, K::StaticText, kHelpLines[20].text, 2, kHelpLines[20].y, 314, 8, V},
    {kIdNoControl, K::StaticText, kHelpLines[21].text, 2, kHelpLines[21].y, 314, 8, V},
    {kIdNoControl, K::StaticText, kHelpLines[22].text, 2, kHelpLines[22].y, 314, 8, V},
    {kIdNoControl, K::StaticText, kHelpLines[23].text, 2, kHelpLines[23].y, 314, 8, V},
    {kIdNoControl, K::StaticText, kHelpLines[24].text, 2, kHelpLines[24].y, 314, 8, V},
    {kIdNoControl, K::StaticText, kHelpLines[25].text, 2, kHelpLines[25].y, 314, 8, V},
    {kIdNoControl, K::StaticText, kHelpLines[26].text, 2, kHelpLines[26].y, 314, 8, V},
    {kIdNoControl, K::StaticText, kHelpLines[27].text, 2, kHelpLines[27].y, 314, 8, V},
};
}  // namespace

// The height of 259 leaves one unit below the OK button, which ends at 244 + 14 = 258. The width
// of 319 leaves three units to the right of the texts, which end at 2 + 314 = 316.
const DialogTemplate kInfoDialogTemplate = {
    kInfoDialogName, "INFO", 4, 4, 319, 259,
    kDialogCaption | kDialogSystemMenu | kDialogModalFrame, "MS Sans Serif", 8, kControls};
