#pragma once

// What the POSIX and the Windows file code share; not part of the platform
// layer's interface.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <exception>
#include <string>
#include <system_error>

#include "platform/Files.h"

namespace morvane::platform {

inline bool Fails(const SaveFault& fault, SaveStep step) { return fault && fault(step); }

inline bool Fail(FileError& error, FileError::Kind kind, FileStep step = FileStep::None,
                 FileCondition condition = FileCondition::None, std::int64_t code = 0) {
    error = FileError{};
    error.kind = kind;
    error.step = step;
    error.condition = condition;
    error.code = code;
    return false;
}

// A step that a test's fault made fail; false.
inline bool FailInjected(FileError& error, FileStep step) { return (error = InjectedFault(step), false); }

// Whether a test's fault fails `save` (then `error` says that `step` failed).
inline bool Injected(const SaveFault& fault, SaveStep save, FileError& error, FileStep step) {
    return Fails(fault, save) && (FailInjected(error, step), true);
}

// The system's failure with `code` at `step`; false. Kind::WriteProtected
// where the code says the file or its medium cannot be written.
bool SystemFail(FileError& error, std::int64_t code, FileStep step);

// The start of the names of the temporary files written for `target`:
// "." + its name + the marker, the name shortened where the whole would
// exceed the longest name the system allows.
std::filesystem::path TemporaryPrefixFor(const std::filesystem::path& target);

// A name no other save uses, beside `target`: the prefix, a random part and ".tmp".
std::filesystem::path TemporaryNameFor(const std::filesystem::path& target);

// True for a name of exactly the shape TemporaryNameFor makes (for any file,
// or for the one the prefix is of): "." + (a prefix of) the file's name +
// the marker + digits + "-" + digits + ".tmp".
bool IsTemporaryName(const std::filesystem::path& name, const std::filesystem::path& prefix = {});

// Symbolic links are followed, so that the file they name is replaced and the link stays.
std::filesystem::path ResolveTarget(const std::filesystem::path& path);

// Creates `target` from what `produce` writes: into a temporary file beside
// it, flushed, then given the name `target` without replacing a file of that
// name; the folder is flushed after. Nothing of a failed attempt stays.
NewFileResult PublishNewFile(const std::filesystem::path& target, const ProduceFn& produce, FileError& error);

// Removes a temporary file when the code writing it is left by an exception
// (a fault of the program, or a test's); the failure paths remove it themselves.
class RemoveOnThrow {
public:
    explicit RemoveOnThrow(const std::filesystem::path& path) : path_(path), pending_(std::uncaught_exceptions()) {}
    RemoveOnThrow(const RemoveOnThrow&) = delete;
    RemoveOnThrow& operator=(const RemoveOnThrow&) = delete;
    ~RemoveOnThrow() {
        if (std::uncaught_exceptions() <= pending_) return;
        std::error_code ec;
        std::filesystem::remove(path_, ec);
    }

private:
    const std::filesystem::path& path_;
    int pending_;
};

// Removes one temporary file if no Morvane still writes it.
bool RemoveIfStale(const std::filesystem::path& path);

}  // namespace morvane::platform
