/*
 * Gathers prepared files into a group and replaces them together, handing each result to the
 * callback. Commit writes the originals and records on the caller's thread, then leaves the flush,
 * the renames and the delivery to a task on another thread. A file is thus either in group_ or in
 * the group that task owns, whose identities flushing_ keeps for Holds. FinishFlush joins the
 * task, and Commit calls it first so that two never overlap.
 */
#include "runs/GroupCommit.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <system_error>

namespace morvane {

// A size of 0 is taken as 1, since Full would otherwise be true of an empty group.
GroupCommit::GroupCommit(const FileOptions& options, std::size_t size, Deliver deliver)
    : options_(options), size_(std::max<std::size_t>(size, 1)), deliver_(std::move(deliver)) {
    group_.files.reserve(size_);
}

GroupCommit::~GroupCommit() {
    // Nothing is left half done: what is in hand is replaced, as a worker
    // would at its end.
    try {
        if (!Empty()) Commit();
        FinishFlush();
    } catch (...) {
    }
}

bool GroupCommit::Holds(const std::filesystem::path& path) const {
    if (!flushing_) return HeldInGroup(group_.files, path);
    // The file's identity once, for both groups.
    const std::string identity = FileIdentity(path);
    const std::vector<std::string>& replacing = flushing_->identities;
    return (!identity.empty() && std::find(replacing.begin(), replacing.end(), identity) != replacing.end()) ||
           IdentityHeldInGroup(group_.files, identity);
}

void GroupCommit::Add(std::size_t seq, std::string shown, PendingFile&& pending) {
    // files and inHand grow in step, because DeliverGroup pairs them by index.
    group_.files.push_back(std::move(pending));
    group_.inHand.push_back({seq, std::move(shown)});
}

void GroupCommit::DeliverGroup(Group& group) {
    for (std::size_t i = 0; i < group.files.size(); ++i)
        deliver_(group.inHand[i].seq, std::move(group.files[i].result), group.inHand[i].shown);
    group.files.clear();
    group.inHand.clear();
}

void GroupCommit::FinishFlush() {
    if (!flushing_) return;
    // Taken out and reset before get, which rethrows what the task threw: Flushing is then already
    // false, and a second call does not use a spent future.
    std::future<void> done = std::move(flushing_->done);
    flushing_.reset();
    done.get();
}

void GroupCommit::Commit() {
    FinishFlush();
    const RunHistory::Kept last = KeepOriginals(group_.files, options_);
    if (!last) {
        ReplaceFiles(group_.files, options_, true, {});
        DeliverGroup(group_);
        return;
    }
    // Identities are copied out before the group moves, so that Holds need not touch files the
    // task is working on.
    Handed next;
    for (const PendingFile& pending : group_.files)
        if (pending.staged) next.identities.push_back(pending.file.Identity());
    // Shared, so that it stays here when no thread can be started for it.
    auto held = std::make_shared<Group>(std::move(group_));
    auto replace = [this, last, held] {
        FileError why;
        bool durable = false;
        try {
            durable = options_.history->MakeDurable(last, why);
        } catch (const std::exception& e) {
            why = {};
            why.kind = FileError::Kind::System;
            why.detail = std::string("cannot flush the history: ") + e.what();
        }
        ReplaceFiles(held->files, options_, durable, why);
        DeliverGroup(*held);
    };
    group_ = Group{};
    group_.files.reserve(size_);
    try {
        next.done = std::async(std::launch::async, replace);
        flushing_.emplace(std::move(next));
        return;
    } catch (const std::system_error&) {
        // No thread to be had: replaced here and now.
    }
    replace();
}

}  // namespace morvane
