#pragma once

#include <string_view>

#include "texts/Texte.h"

namespace morvane {

// Texts of the command line itself: its usage errors, its help and what it
// says about its own output, in the languages of the text table. "%1", "%2"
// stand for what Fill (HistoryTexts.h) puts in.
enum class CliText {
    UnknownCommand,      // %1 what was given
    DidYouMean,          // followed by the near commands, one a line
    UnknownOption,       // %1 the option as given
    UnexpectedArgument,  // %1 the argument
    MissingArgument,     // %1 its name (PATH, DIR...)
    MissingValue,        // %1 the option
    EmptyArgument,       // %1 its name: an empty PATH, DIR, DRIVE or option value
    NotALanguage,        // %1 the option, %2 the value
    NotACount,           // %1 the option, %2 the value, %3 the least, %4 the most
    BadValue,            // %1 the option, %2 the value
    InvalidCommandLine,  // what no other text says
    SeeCommandHelp,      // %1 the command
    SeeHelp,
    Usage,               // the first line of the short help
    Commands,            // the caption of the list of commands
    HelpOfCommand,       // the last line of the short help
    BackupDirIsPath,     // %1 the folder
    ListUnreadable,      // %1 the list of paths (--files-from); followed by why
    ReportCut,           // a writing command's report after its reader went away
    // One line per command, for the short help.
    AboutConvert,
    AboutCard,
    AboutInfo,
    AboutSampleCard,
    AboutDrives,
    AboutHistory,
    AboutUndo,
    AboutHelp,
};

std::string_view CliTexte(CliText text, Language language);

// The short help's line for the command `name`; empty for a command it has none for.
std::string_view CommandSummary(std::string_view name, Language language);

}  // namespace morvane
