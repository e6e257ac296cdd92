#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "runs/FileTreatment.h"

namespace morvane {

// One worker's files on their way to the disk: taken as far as their replace
// (PrepareFile), gathered into a group, and replaced together, so that the
// history is flushed once for the group and each folder once. With a history,
// the flush that makes a group's originals and records durable, and the
// renames after it, run on another thread while the worker takes on the next
// files: a worker does not wait on the history's flush, and a file is still
// renamed only after its original and record are on the medium. A worker has
// at most one group in the hands of that thread.
class GroupCommit {
public:
    // Receives each file's result once the group it was in is replaced, on
    // the thread that replaced it; `seq` and `shown` as given to Add.
    using Deliver = std::function<void(std::size_t seq, FileResult&& result, const std::string& shown)>;

    // `options` as a file of the run is treated (its history above all);
    // `size` the most files of a group.
    GroupCommit(const FileOptions& options, std::size_t size, Deliver deliver);
    ~GroupCommit();
    GroupCommit(const GroupCommit&) = delete;
    GroupCommit& operator=(const GroupCommit&) = delete;

    bool Empty() const { return group_.files.empty(); }  // no group in the making
    bool Full() const { return group_.files.size() >= size_; }
    bool Flushing() const { return flushing_.has_value(); }

    // Whether `path` names a file held here, in the group in the making or
    // in the one being replaced (another name of it): it cannot be opened
    // until they are replaced (Commit, then FinishFlush).
    bool Holds(const std::filesystem::path& path) const;

    // A file taken as far as its replace (or as far as it went) joins the group.
    void Add(std::size_t seq, std::string shown, PendingFile&& pending);

    // Replaces the group in the making, after the one handed over before.
    void Commit();
    // Waits for the group handed over before, if any, to be replaced.
    void FinishFlush();

private:
    struct InHand {
        std::size_t seq;
        std::string shown;
    };
    struct Group {
        std::vector<PendingFile> files;
        std::vector<InHand> inHand;
    };
    // A group whose originals and records are written: another thread
    // flushes the history, then renames the files and hands on their results.
    struct Handed {
        std::future<void> done;
        std::vector<std::string> identities;  // of the files it holds
    };

    void DeliverGroup(Group& group);

    const FileOptions& options_;
    const std::size_t size_;
    const Deliver deliver_;
    Group group_;
    std::optional<Handed> flushing_;
};

}  // namespace morvane
