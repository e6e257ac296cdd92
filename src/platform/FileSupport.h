#pragma once

// What the POSIX and the Windows file code share; not part of the platform
// layer's interface.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "platform/Files.h"

namespace morvane::platform {

inline bool Fails(const SaveFault& fault, SaveStep step) { return fault && fault(step); }

// A name no other save uses, beside `target`: its name, a marker and a random part.
std::filesystem::path TemporaryNameFor(const std::filesystem::path& target);

// Symbolic links are followed, so that the file they name is replaced and the link stays.
std::filesystem::path ResolveTarget(const std::filesystem::path& path);

// A file opened for writing that did not exist before the open; removed again
// unless Keep() succeeded.
class FreshFile {
public:
    // Exists is told apart from other failures, so that the caller may try another name.
    static NewFileResult Open(const std::filesystem::path& target, FreshFile& file);

    FreshFile() = default;
    FreshFile(const FreshFile&) = delete;
    FreshFile& operator=(const FreshFile&) = delete;
    ~FreshFile();

    bool Write(const std::uint8_t* data, std::size_t size);
    // Flushes the content and the folder entry; the file stays only when all went well.
    bool Keep();

private:
    // False when the close reported an error or nothing was open.
    bool Close();

    std::intptr_t native_ = -1;  // a file descriptor or a HANDLE
    std::filesystem::path path_;
    bool kept_ = false;
};

}  // namespace morvane::platform
