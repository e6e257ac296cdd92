#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "platform/DurableFile.h"
#include "platform/Files.h"
#include "runs/HistoryPrune.h"
#include "runs/HistoryRecord.h"

namespace morvane {

// The part of a run that keeps the originals. Thread-safe: the workers of a
// batch keep their files through the same object. The run folder is made with
// the first file kept, so a run that writes nothing leaves none. While the
// run goes its folder is locked: no undo and no pruning touches it.
class RunHistory {
public:
    RunHistory(HistoryPlace place, RunKind kind, std::string driveText, std::vector<std::string> paths);
    ~RunHistory();
    RunHistory(const RunHistory&) = delete;
    RunHistory& operator=(const RunHistory&) = delete;

    // A file whose original and record were written; what MakeDurable and
    // NotReplaced need of it.
    struct Kept {
        std::uint64_t ticket = 0;  // 0: nothing kept
        std::size_t index = 0;     // its number in run.json
        std::uintmax_t offset = 0;
        std::uintmax_t size = 0;
        explicit operator bool() const { return ticket != 0; }
    };

    // Copies the whole file, as it is held, into the run's pack, streamed, and
    // appends its record (path, where the copy starts, the size and SHA-256
    // of the original and of its replacement) to run.json. Neither is flushed
    // here: MakeDurable does that for many files at once. False when either
    // could not be written (no history folder, disk full...): the file must
    // then not be replaced; `error` says what could not be written and why.
    // `copy` is where the original went, or the history folder when it could
    // not be kept.
    bool Keep(HeldFile& file, std::uintmax_t sizeWritten, const std::string& sha256Written, Kept& kept,
              std::filesystem::path& copy, FileError& error);

    // Flushes the pack and run.json (and, the first time, the folders that
    // hold them), so that the original and record of `kept` and of every file
    // kept before it last a power cut. Only then may the file be replaced.
    // False with the reason when they could not be flushed: no file kept
    // since the last flush may then be replaced, and nothing more is kept.
    bool MakeDurable(const Kept& kept, FileError& error);

    // The file of `kept` was not replaced after all (its save failed before
    // the rename): run.json says so, and its copy is written over where it
    // was the last. Should the mark be lost, undo finds the file holding its
    // original, which is nothing to undo.
    void NotReplaced(const Kept& kept) noexcept;

    // Ends run.json, unlocks the run and prunes older runs; a run that kept
    // nothing leaves no folder. Returns the run's id, or empty when nothing
    // was kept. Called by the destructor when not before.
    std::string Finish();

    // Files kept and not marked as not replaced.
    std::size_t FilesKept() const;
    // How many older runs Finish removed to stay within limits.maxBytes.
    std::size_t PrunedForSize() const;
    // What Finish's pruning did, the history's size after it among it.
    PruneOutcome Pruned() const;
    const HistoryLimits& Limits() const { return place_.limits; }
    // The history folder: what a file whose original could not be kept names.
    const std::filesystem::path& Root() const { return place_.root; }

private:
    bool MakeFolder(FileError& error);
    bool AppendLine(const std::string& line, FileError& error, HistoryStep step);

    HistoryPlace place_;
    RunRecord record_;  // the run's description; the files go to run.json as they come
    mutable std::mutex mutex_;  // everything below but the flush
    std::mutex flushMutex_;     // one flush at a time; the others wait and find their files flushed
    std::filesystem::path folder_;
    HeldFile runLock_;  // held while the run goes
    DurableFile journal_;
    // The originals, one after the other: one file per run costs far less
    // than one per original when a batch converts thousands.
    DurableFile pack_;
    std::uint64_t journalEnd_ = 0;
    std::uint64_t packEnd_ = 0;  // where the next copy goes
    std::uint64_t kept_ = 0;     // records written, each a ticket
    std::uint64_t durable_ = 0;  // records flushed
    bool foldersFlushed_ = false;
    bool rootMade_ = false;      // the history folder was made by this run: its parent needs a flush too
    FileError broken_;           // why nothing more can be kept (a failed flush or a record that could not be cut back)
    FileError folderError_;      // why the folder could not be made
    bool failed_ = false;        // the folder could not be made
    bool finished_ = false;
    std::size_t notReplaced_ = 0;
    PruneOutcome pruned_;
};

}  // namespace morvane
