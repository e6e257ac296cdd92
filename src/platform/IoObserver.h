#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

namespace morvane {

// What the file code does to the disk, told as it happens: a seam for tests
// that model a power cut (whatever was not flushed when the power went is
// lost) and check that every file a run replaced can still be put back.
// Nothing observes a real run.
struct IoEvent {
    enum class Kind {
        Create,      // a new, empty file at `path`
        MakeFolder,  // a new folder at `path`
        Write,       // `bytes` at `offset` of the file at `path`
        Truncate,    // the file at `path` cut to `offset` bytes
        Sync,        // the content of the file at `path` flushed
        SyncFolder,  // the names in the folder `path` flushed
        Rename,      // `path` renamed to `to`, replacing what was there
        Link,        // `to` made a second name of `path`
        Remove,      // the name `path` removed
    };
    IoEvent(Kind kind_, std::filesystem::path path_, std::filesystem::path to_ = {}, std::uint64_t offset_ = 0,
            std::span<const std::uint8_t> bytes_ = {})
        : kind(kind_), path(std::move(path_)), to(std::move(to_)), offset(offset_), bytes(bytes_) {}
    Kind kind;
    std::filesystem::path path;
    std::filesystem::path to;
    std::uint64_t offset = 0;
    std::span<const std::uint8_t> bytes;
};

class IoObserver {
public:
    virtual ~IoObserver() = default;
    virtual void Happened(const IoEvent& event) = 0;
};

// Sets the observer (nullptr: none). For tests only; calls come from any thread.
void SetIoObserver(IoObserver* observer);

// Tells the observer, if there is one.
void TellIo(const IoEvent& event);

}  // namespace morvane
