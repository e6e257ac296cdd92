#pragma once

// What one file's content decides, in memory: whether it is defective, up to
// date or to be converted, its header report, and the image a conversion
// leaves. The runs take a file this way and then do what the outcome asks of
// the disk; tests, the fuzzer and the crash test take the same way to know
// what a run must leave.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

#include "image/DataImage.h"
#include "image/DetailList.h"
#include "image/HeaderReport.h"
#include "image/RunStatus.h"
#include "texts/Texte.h"

namespace morvane {

// What happened to one file.
enum class FileOutcome {
    NotThere,          // nothing at the path
    CannotOpen,        // there, but not readable (no access, held by another program)
    Defective,         // read, but too short, a bad checksum or an unknown kind
    UpToDate,          // data version 6.0 or later
    NeedsConversion,   // older, reported only
    WouldConvert,      // older, converted in memory only
    Converted,         // converted and written back
    ConversionFailed,  // the migration met a value it cannot carry over
    BackupFailed,      // the copy of the original could not be kept; not converted
    HistoryFailed,     // the original could not be kept in the history of runs; not converted
    SaveFailed,        // converted, but could not be written back
    InternalError,     // the program failed; the file was not written
};

enum class Treatment {
    Convert,  // convert and write back
    Check,    // convert in memory only, write nothing: says what a conversion would do
    Inspect,  // report only, convert nothing
};

// What a run learnt of one file besides its outcome.
struct FileFacts {
    bool reported = false;  // the values below were read from this file
    std::uint8_t kind = 0;
    std::uint8_t majorDigit = 0;
    std::uint8_t minorDigit = 0;
    std::int32_t frontSerial = 0;
    HeaderSummary header;
    std::filesystem::path backupCopy;   // where the original was kept, or the copy that failed
    std::filesystem::path historyCopy;  // the same for the history of runs
};

// A file's content as it was read.
struct FileContent {
    FileContent(std::span<const std::uint8_t> bytes_, bool readError_ = false, std::string_view shown_ = {})
        : bytes(bytes_), readError(readError_), shown(shown_) {}
    std::span<const std::uint8_t> bytes;  // from the file's start; what lies past the image is never looked at
    bool readError = false;               // the read ended early on an error: the file counts as short
    std::string_view shown;               // the file as its header report names it
};

struct ContentTreatment {
    // Defective, UpToDate, NeedsConversion, WouldConvert, ConversionFailed,
    // or Converted: the image is to be written over the file. Everything that
    // can still fail on the way to the disk is the caller's.
    FileOutcome outcome = FileOutcome::Defective;
    RunStatus loadStatus = status::kOk;  // what the load found; says what is wrong with a defective file
    FileFacts facts;                     // as read, before any conversion; the copies are the caller's
    DetailList report;                   // the header report; empty when the file is too short to be read whole
    DataImage image;  // converted, stamped and sealed for WouldConvert and Converted; otherwise as loaded
};

// Load, report, decide and convert, with no file system: the same content,
// treatment and language always give the same result.
ContentTreatment TreatContent(const FileContent& content, Treatment treatment, Language language);

}  // namespace morvane
