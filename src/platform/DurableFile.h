#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/Files.h"

namespace morvane {

// A file the history of runs writes piece by piece and flushes when it must:
// created new (never over an existing file, never through a link), written
// at given offsets, cut back after a failed write, and flushed on request.
// Readers may read it while it is written.
class DurableFile {
public:
    DurableFile();
    DurableFile(DurableFile&&) noexcept;
    DurableFile& operator=(DurableFile&&) noexcept;
    ~DurableFile();

    // Creates `path`, readable and writable by the user alone.
    static DurableFile Create(const std::filesystem::path& path, FileError& error);
    bool IsOpen() const;
    const std::filesystem::path& Path() const;

    bool WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes, FileError& error);
    bool Truncate(std::uint64_t size, FileError& error);
    bool Sync(FileError& error);
    // False when the system reported an error on closing (a write it had deferred).
    bool Close(FileError& error);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Creates the folder `path` (its parents as the system makes them), with no
// access for anyone but the user where the system has such rights; an
// existing folder is no failure. `created` says whether it was made now.
bool MakePrivateFolder(const std::filesystem::path& path, bool& created, FileError& error);

// Whether a folder of the history may be trusted: it must be a folder (not a
// link), owned by the user, and writable by nobody else. Anyone who can write
// there could plant a run whose undo rewrites files elsewhere. `error` says
// why not. Windows keeps the history below the user's own profile, which its
// access rights already keep to the user, and accepts any folder here.
bool FolderIsPrivate(const std::filesystem::path& path, FileError& error);

// The content of a regular file, read without following a link, without
// blocking on a FIFO or device, and only when it holds at most `limit`
// bytes. nullopt with the reason otherwise.
std::optional<std::string> ReadRegularFile(const std::filesystem::path& path, std::size_t limit, FileError& error);

// The same file read from its start to its end in parts of at most
// kReadPartBytes, each handed to `part` as it comes, whatever the file's
// size; `part` returning false stops the reading there. False with the
// reason when the file cannot be opened or read. The first part is at most
// kFirstReadPartBytes: many readers want a file's first line alone, and a
// listing of the history asks it of every run.
inline constexpr std::size_t kReadPartBytes = 256u << 10;
inline constexpr std::size_t kFirstReadPartBytes = 4u << 10;
bool ReadRegularFileParts(const std::filesystem::path& path, const std::function<bool(std::string_view)>& part,
                          FileError& error);

}  // namespace morvane
