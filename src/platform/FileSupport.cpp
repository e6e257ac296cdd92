#include "platform/FileSupport.h"

#include <array>
#include <atomic>
#include <fstream>
#include <random>
#include <string>
#include <system_error>

namespace morvane {
namespace fs = std::filesystem;

namespace platform {

fs::path TemporaryNameFor(const fs::path& target) {
    static std::atomic<unsigned> counter{0};
    thread_local std::mt19937_64 random{std::random_device{}()};
    // Built as a path, so that a name the narrow code page cannot hold survives on Windows.
    fs::path name = ".";
    name += target.filename();
    name += std::string(kTemporaryMarker) + std::to_string(random() % 1000000007u) + "-" + std::to_string(counter++) +
            ".tmp";
    return target.parent_path() / name;
}

fs::path ResolveTarget(const fs::path& path) {
    std::error_code ec;
    fs::path resolved = fs::canonical(path, ec);
    if (!ec) return resolved;
    return fs::absolute(path, ec);
}

FreshFile::~FreshFile() {
    Close();
    if (!path_.empty() && !kept_) {
        std::error_code ec;
        fs::remove(path_, ec);
    }
}

}  // namespace platform

NewFileResult CreateNewFile(const fs::path& target, std::span<const std::uint8_t> bytes) {
    platform::FreshFile file;
    const NewFileResult opened = platform::FreshFile::Open(target, file);
    if (opened != NewFileResult::Created) return opened;
    return file.Write(bytes.data(), bytes.size()) && file.Keep() ? NewFileResult::Created : NewFileResult::Failed;
}

NewFileResult CopyToNewFile(const fs::path& source, const fs::path& target) {
    std::ifstream in(source, std::ios::binary);
    if (!in) return NewFileResult::Failed;
    platform::FreshFile file;
    const NewFileResult opened = platform::FreshFile::Open(target, file);
    if (opened != NewFileResult::Created) return opened;
    std::array<char, 1 << 16> buffer;
    while (in) {
        in.read(buffer.data(), buffer.size());
        const auto got = static_cast<std::size_t>(in.gcount());
        if (got > 0 && !file.Write(reinterpret_cast<const std::uint8_t*>(buffer.data()), got))
            return NewFileResult::Failed;
    }
    if (in.bad()) return NewFileResult::Failed;
    return file.Keep() ? NewFileResult::Created : NewFileResult::Failed;
}

}  // namespace morvane
