#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runs/FileTreatment.h"
#include "texts/BatchTexts.h"

namespace morvane {

// Everything a run says of one file, in one place: each run shape has one
// function that gives the file's detail lines, its one-line message and the
// system's reason, so that no caller puts a file's words together itself.

struct FileWords {
    std::vector<std::string> lines;  // the file's lines in the run's detail list
    std::string message;             // what happened, in one line
    std::string reason;              // why the system refused, in words; empty when it did not
};

// A file of the card run: an empty line, its report, the outcome's line and,
// for a save that met write protection, a line saying so; nothing for a file
// that is not there. The message and reason are those of a batch's list.
FileWords CardFileWords(const FileResult& file, std::string_view shown, Language language);

// A file of a batch's list: the card run's lines, then what is wrong with the
// file where the outcome's line only names it, then the system's reason.
FileWords ListedFileWords(const FileResult& file, std::string_view shown, Language language);

// The file of the single-file run: an empty line, its report, the closing
// message or, for a failure that has none, the outcome's line, and the line
// on write protection. The reason is not among the lines: the desktop's
// results window leaves it out, the command line adds it (ReasonLine).
FileWords SingleFileWords(const FileResult& file, std::string_view shown, Language language);

// The closing message of a single-file run for its status; empty for 0 and
// for the failures that have a line of their own.
std::string_view FinalMessage(RunStatus runStatus, Language language);

// The line the outcome adds after the report (empty for none), naming `shown` where the line takes a path.
std::string OutcomeLineText(const FileResult& result, std::string_view shown, Language language);

// Why the file could not be opened, copied or saved, in words (empty when it could).
std::string ReasonText(const FileResult& result, Language language);
std::string ReasonText(const FileError& error, Language language);
// The system's code (errno, GetLastError) in this program's words, or the
// system's own message for the rarer codes; empty for 0.
std::string SystemCodeText(std::int64_t code, Language language);
// Why `error` happened, without what was being done: what this program found
// or the system's code in words; empty when neither is known.
std::string CauseText(const FileError& error, Language language);

// "Reason: " and the system's words, which may quote a name (of an attribute,
// say): shown escaped here, exact in the JSON.
std::string ReasonLine(std::string_view reason, Language language);

}  // namespace morvane
