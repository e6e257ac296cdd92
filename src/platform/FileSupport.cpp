#include "platform/FileSupport.h"

#include "platform/Folders.h"
#include "platform/IoObserver.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace morvane {
namespace fs = std::filesystem;

namespace {
std::atomic<IoObserver*> observer{nullptr};
}  // namespace

void SetIoObserver(IoObserver* value) { observer.store(value); }

void TellIo(const IoEvent& event) {
    if (IoObserver* watching = observer.load()) watching->Happened(event);
}

namespace platform {

namespace {

// The longest file name the systems Morvane runs on allow (bytes on POSIX,
// UTF-16 units on Windows, which is what a path's native string counts).
constexpr std::size_t kMaxName = 255;
// ".tmp", two numbers of up to ten digits and the dash between them.
constexpr std::size_t kRandomPart = 4 + 10 + 1 + 10;

}  // namespace

fs::path TemporaryPrefixFor(const fs::path& target) {
    const fs::path filename = target.filename();
    const auto& name = filename.native();
    const std::size_t marker = std::char_traits<char>::length(kTemporaryMarker);
    const std::size_t room = kMaxName - 1 - marker - kRandomPart;
    fs::path prefix = ".";
    prefix += fs::path(name.substr(0, std::min(name.size(), room)));
    prefix += kTemporaryMarker;
    return prefix;
}

fs::path TemporaryNameFor(const fs::path& target) {
    static std::atomic<unsigned> counter{0};
    thread_local std::mt19937_64 random{std::random_device{}()};
    fs::path name = TemporaryPrefixFor(target);
    name += std::to_string(random() % 1000000007u) + "-" + std::to_string(counter++ % 1000000007u) + ".tmp";
    return target.parent_path() / name;
}

namespace {

using NativeText = std::basic_string_view<fs::path::value_type>;

// One of the two numbers of the random part: 1 to 10 digits.
bool IsNumber(NativeText text) {
    return !text.empty() && text.size() <= 10 &&
           std::all_of(text.begin(), text.end(), [](auto c) { return c >= '0' && c <= '9'; });
}

// What TemporaryNameFor appends to the prefix: two numbers, a dash between, ".tmp".
bool IsRandomPart(NativeText tail) {
    const fs::path suffix(".tmp");
    const NativeText end = suffix.native();
    if (!tail.ends_with(end)) return false;
    tail.remove_suffix(end.size());
    const std::size_t dash = tail.find(static_cast<fs::path::value_type>('-'));
    return dash != NativeText::npos && IsNumber(tail.substr(0, dash)) && IsNumber(tail.substr(dash + 1));
}

}  // namespace

// Clean-up deletes what this matches, so it matches only the exact shape
// written: a user's ".meeting.morvane-notes.tmp" is no temporary of ours.
bool IsTemporaryName(const fs::path& name, const fs::path& prefix) {
    const fs::path filename = name.filename();
    const NativeText text = filename.native();
    if (!prefix.empty()) {
        const NativeText start = prefix.native();
        return text.starts_with(start) && IsRandomPart(text.substr(start.size()));
    }
    // "." and at least one character of the file's name before the marker;
    // the name may hold the marker itself, so the random part follows the last.
    const fs::path marker(kTemporaryMarker);
    const std::size_t at = text.rfind(marker.native());
    return !text.empty() && text.front() == '.' && at != NativeText::npos && at >= 2 &&
           IsRandomPart(text.substr(at + marker.native().size()));
}

fs::path ResolveTarget(const fs::path& path) {
    std::error_code ec;
    fs::path resolved = fs::canonical(path, ec);
    if (!ec) return resolved;
    return fs::absolute(path, ec);
}

}  // namespace platform

FileError InjectedFault(FileStep step) {
    FileError error;
    error.kind = FileError::Kind::System;
    error.step = step;
    error.condition = FileCondition::Injected;
    return error;
}

// ---- what HeldFile does alike on every system, over the steps each side has

bool HeldFile::Replace(std::span<const std::uint8_t> bytes, FileError& error, const SaveFault& fault) {
    if (!Stage(bytes, error, fault) || !Commit(error, fault)) return false;
    if (platform::Injected(fault, SaveStep::SyncFolder, error, FileStep::FlushFolder)) return false;
    return SyncFolder(Path().parent_path(), error);
}

bool HeldFile::Stage(std::span<const std::uint8_t> bytes, FileError& error, const SaveFault& fault) {
    return Stage(
        [&](const WriteFn& write) {
            if (platform::Injected(fault, SaveStep::Write, error, FileStep::WriteTemporary)) {
                // Half of it, as a write cut short by a full medium leaves it.
                const FileError injected = error;
                write(bytes.data(), bytes.size() / 2);
                error = injected;
                return false;
            }
            return write(bytes.data(), bytes.size());
        },
        error, fault);
}

std::optional<ReadOutcome> ReadExclusive(const fs::path& path, std::span<std::uint8_t> into) {
    FileError error;
    HeldFile file = HeldFile::Open(path, error, kMomentWait);
    if (!file.IsOpen()) return std::nullopt;
    return file.Read(into);
}

bool ReplaceExclusive(const fs::path& path, std::span<const std::uint8_t> bytes, const SaveFault& fault,
                      FileError* error) {
    FileError local;
    FileError& e = error ? *error : local;
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(path, ec))) {
        // A new file: the same steps, without an original to keep or replace.
        const auto produce = [&](const WriteFn& write) {
            if (platform::Fails(fault, SaveStep::Write)) {
                write(bytes.data(), bytes.size() / 2);
                return platform::FailInjected(e, FileStep::WriteTemporary);
            }
            return write(bytes.data(), bytes.size()) &&
                   !platform::Injected(fault, SaveStep::Flush, e, FileStep::FlushTemporary);
        };
        if (platform::Injected(fault, SaveStep::CreateTemporary, e, FileStep::CreateTemporary)) return false;
        if (platform::Injected(fault, SaveStep::Replace, e, FileStep::NameNewFile)) return false;
        return platform::PublishNewFile(path, produce, e) == NewFileResult::Created;
    }
    HeldFile file = HeldFile::Open(path, e, kMomentWait);
    return file.IsOpen() && file.Replace(bytes, e, fault);
}

NewFileResult CreateNewFile(const fs::path& target, std::span<const std::uint8_t> bytes, FileError* error) {
    FileError local;
    return platform::PublishNewFile(
        target, [&](const WriteFn& write) { return write(bytes.data(), bytes.size()); },
        error ? *error : local);
}

NewFileResult CopyToNewFile(const fs::path& source, const fs::path& target, FileError* error) {
    FileError local;
    FileError& e = error ? *error : local;
    HeldFile file = HeldFile::Open(source, e);
    if (!file.IsOpen()) return NewFileResult::Failed;
    return file.CopyTo(target, e);
}

std::size_t RemoveStaleTemporaries(const fs::path& folder, const fs::path& only) {
    const fs::path prefix = only.empty() ? fs::path{} : platform::TemporaryPrefixFor(only);
    std::size_t removed = 0;
    std::vector<fs::path> names;
    std::string why;
    ListFolder(folder, names, why);  // what could be read: a folder that cannot is left as it is
    for (const fs::path& name : names)
        if (platform::IsTemporaryName(name, prefix) && platform::RemoveIfStale(folder / name)) ++removed;
    return removed;
}

}  // namespace morvane
