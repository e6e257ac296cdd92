#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace morvane {

// Where a save can fail. Tests pass a SaveFault to make a save fail at each
// point; a real run passes none.
enum class SaveStep { CreateTemporary, Write, Flush, Replace, SyncFolder };
using SaveFault = std::function<bool(SaveStep)>;

// What the file code was doing when it failed: the reason is worded from
// this, in the user's language, where that is known (above this layer).
enum class FileStep : std::uint8_t {
    None,
    Open,             // opening the file
    Lock,             // taking the file's lock
    Examine,          // examining the file or a folder
    ReadOriginal,     // reading the file held
    CreateTemporary,  // creating the temporary file beside it
    LockTemporary,    // locking that temporary file
    WriteTemporary,   // writing it
    FlushTemporary,   // flushing it to the medium
    KeepOwner,        // giving it the original's owner and group
    KeepPermissions,  // ... the original's permissions
    ReadAttributes,   // reading the original's extended attributes
    KeepAttributes,   // ... giving them (or on Windows its attributes) to the replacement
    Replace,          // renaming the replacement over the original
    FlushFolder,      // flushing the folder after the rename
    NameNewFile,      // giving a new file (a copy) its name
    Create,           // creating a file of the history
    Write,            // writing it
    Flush,            // flushing it
    CutBack,          // cutting it back after a failed write
    Close,            // closing it
    Read,             // reading a file of the history
    MakeFolder,       // creating a folder
};

// What went wrong where the system gave no code of its own.
enum class FileCondition : std::uint8_t {
    None,
    Injected,        // a test made this step fail
    ReadOnly,        // the file or its folder is read-only
    NothingStaged,   // a replace without a replacement written first (a fault of the program)
    NotOpen,         // a write to a file not open (a fault of the program)
    TooLarge,        // larger than `number` bytes
    SymbolicLink,    // a link where a file or folder of its own must be
    NotAFolder,      // a file or other thing where a folder must be
    NotRegularFile,  // a folder, device, FIFO or socket where a file must be
    OtherOwner,      // the folder belongs to another user (`number`: the owner's id)
    OthersMayWrite,  // others may write to the folder
    LinkNotFollowed, // a symbolic link where a file is read without following links
};

// The system's codes (errno on POSIX, GetLastError on Windows) sorted into
// the faults that have this program's own words; Other: the system's message.
enum class SystemFault : std::uint8_t {
    None,
    Other,
    NotFound,          // no such file
    PathNotFound,      // a folder on the way is not there
    NotAFolder,        // a folder on the way is a file
    IsAFolder,
    AccessDenied,
    NotPermitted,
    ReadOnlyMedium,    // write-protected medium or read-only file system
    NoSpace,
    QuotaExceeded,
    InputOutput,       // the medium could not be read or written
    Busy,              // device or resource busy
    TextBusy,          // a program being run
    NameTooLong,
    TooManyLinks,      // links in a loop, or too many of them
    CrossDevice,
    TooManyOpen,
    OutOfMemory,
    SharingViolation,  // another program has it open without sharing
    LockViolation,     // another program has locked a part of it
    NotReady,          // no medium in the drive
    CrcError,          // data error on the medium
};

// Why a file could not be opened, copied or replaced: what was being done,
// and what the system (or this program) found.
struct FileError {
    enum class Kind {
        None,
        NotThere,        // nothing at the path
        NotRegular,      // a folder, device, FIFO or socket
        Busy,            // another program (another Morvane) holds it
        WriteProtected,  // the file, its folder or the medium is read-only
        Changed,         // the file is no longer the one that was read
        OwnerNotKept,    // the replacement could not keep the original's owner or group
        System,          // anything else: step, condition and code say what
    };
    Kind kind = Kind::None;
    FileStep step = FileStep::None;
    FileCondition condition = FileCondition::None;
    std::int64_t code = 0;    // the system's code (errno, GetLastError); 0: none
    std::uint64_t number = 0;  // the condition's figure (a limit, an owner's id)
    // What the layer above was doing, in that layer's own numbering (0:
    // nothing of its own); worded there.
    std::uint8_t reason = 0;
    // Words that are not to be translated (the name of an extended
    // attribute), or a reason the layers above put together themselves.
    std::string detail;
    explicit operator bool() const { return kind != Kind::None; }
};

// The reason of a step that a test's SaveFault made fail, the same wherever
// it is injected.
FileError InjectedFault(FileStep step);

// The fault a system code stands for (errno on POSIX, GetLastError on Windows).
SystemFault SystemFaultOf(std::int64_t code);

// The system's own message for `code`, in UTF-8, in the language of the
// user's session where the system has it; for the codes SystemFaultOf
// calls Other.
std::string SystemMessage(std::int64_t code);

struct ReadOutcome {
    std::size_t bytes = 0;
    bool readError = false;
};

enum class NewFileResult { Created, Exists, Failed };

// Writes a new file's content piece by piece; false when a write failed.
using WriteFn = std::function<bool(const std::uint8_t*, std::size_t)>;
using ProduceFn = std::function<bool(const WriteFn&)>;

// How long a file held by another Morvane is waited for before it counts as busy.
inline constexpr std::chrono::milliseconds kHoldWait{5000};
// How long a single read or save (ReadExclusive, ReplaceExclusive) waits for a
// file that another program has open for a moment (a virus scanner, an
// indexer, a sync client just after the file was written).
inline constexpr std::chrono::milliseconds kMomentWait{1000};

// A regular file opened and held for the whole of its conversion: no other
// Morvane opens it until it is released (an advisory lock on POSIX, a handle
// without sharing on Windows), so the bytes read, the copy kept and the file
// replaced are one and the same.
class HeldFile {
public:
    HeldFile();
    HeldFile(HeldFile&&) noexcept;
    HeldFile& operator=(HeldFile&&) noexcept;
    ~HeldFile();

    // Opens the file `path` names (a link is followed: the file it names is
    // held and later replaced). Waits up to `wait` for another Morvane that
    // holds it; a file replaced meanwhile is opened anew.
    static HeldFile Open(const std::filesystem::path& path, FileError& error, std::chrono::milliseconds wait = kHoldWait);
    bool IsOpen() const;
    // The file itself, links resolved.
    const std::filesystem::path& Path() const;

    // Up to `into.size()` bytes from the start; a read error ends early (`readError`).
    ReadOutcome Read(std::span<std::uint8_t> into);

    // The whole file as it is held, into a new file `target` that did not exist:
    // written under a temporary name, flushed, then given its name without ever
    // replacing a file of that name (Exists).
    NewFileResult CopyTo(const std::filesystem::path& target, FileError& error);

    // Replaces the file with `bytes`, so that it is either entirely the old
    // content or entirely the new: a temporary file in the same folder is
    // written, given the original's owner, group, permissions and extended
    // attributes (ACLs among them), flushed, and renamed over the original;
    // then the folder is flushed. Refused when the file, its folder or the
    // medium is write-protected, when the owner cannot be kept, and when the
    // path no longer names the file as it was opened (`Changed`). On any
    // failure before the rename the temporary file is removed and the original
    // stays byte for byte; a failed flush of the folder after the rename is a
    // failure too (the new content may not have reached the medium).
    // Stage, Commit and SyncFolder in one.
    bool Replace(std::span<const std::uint8_t> bytes, FileError& error, const SaveFault& fault = {});

    // The replace in its steps, so that a run can make its history durable
    // for many files at once between the writing of their replacements and
    // the renames, and flush each folder once for all files replaced in it.
    // Stage writes the replacement beside the file and flushes it; nothing is
    // in the file's place yet. Commit checks that the path still names the
    // file as it was read and renames the replacement over it; true when it
    // did (only the folder flush is then still due). A staged replacement
    // that is not committed is removed by Abandon, Release or the destructor.
    bool Stage(std::span<const std::uint8_t> bytes, FileError& error, const SaveFault& fault = {});
    bool Stage(const ProduceFn& produce, FileError& error, const SaveFault& fault = {});
    bool Commit(FileError& error, const SaveFault& fault = {});
    void Abandon() noexcept;

    // Identifies the file held (device and file number), so that a run can
    // tell two names of one file apart from two files.
    std::string Identity() const;

    // Up to `into.size()` bytes from `offset`; a read error ends early (`readError`).
    ReadOutcome ReadAt(std::uint64_t offset, std::span<std::uint8_t> into);

    void Release();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// What HeldFile::Identity gives for the file `path` names (links followed);
// empty when it cannot be examined.
std::string FileIdentity(const std::filesystem::path& path);

// Flushes a folder, so that the names given, changed or removed in it last a
// power cut. A file system that cannot flush folders at all is no failure.
bool SyncFolder(const std::filesystem::path& folder, FileError& error);

// Reads up to `into.size()` bytes of an existing regular file while holding it.
// Returns nullopt when the file cannot be opened or is held by another for
// longer than kMomentWait.
std::optional<ReadOutcome> ReadExclusive(const std::filesystem::path& path, std::span<std::uint8_t> into);

// Replaces `path` (or creates it) with `bytes` as HeldFile::Replace does,
// waiting up to kMomentWait for a file another program holds.
bool ReplaceExclusive(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                      const SaveFault& fault = {}, FileError* error = nullptr);

// Marker in the names of the temporary files a save writes; a save that is cut
// short may leave one behind, which never counts as a data file.
inline constexpr const char* kTemporaryMarker = ".morvane-";

// Removes the temporary files that interrupted saves left in `folder` (of the
// file `only` when given): those no running Morvane still writes. Returns how many.
std::size_t RemoveStaleTemporaries(const std::filesystem::path& folder, const std::filesystem::path& only = {});

// Creates `target` holding `bytes`. An existing file of that name is never
// replaced (Exists). The file is written under a temporary name and flushed
// before it gets its name, so that it never stands there half-written.
NewFileResult CreateNewFile(const std::filesystem::path& target, std::span<const std::uint8_t> bytes,
                            FileError* error = nullptr);

// The file `source`, byte for byte, into a new file `target`, on the same terms.
NewFileResult CopyToNewFile(const std::filesystem::path& source, const std::filesystem::path& target,
                            FileError* error = nullptr);

}  // namespace morvane
