// The I/O floor of a batch conversion: the same folder walk, reads, temporary
// writes, flushes and renames as `morvane-cli convert`, with as many workers,
// but no checking, no report and no conversion. What a batch takes beyond this
// is the conversion's own cost.
//
//   io_floor [--jobs N] PATH...
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kImageSize = 16384;

// The extension is lowered first, so "A.PAR" and "b.Set" both pass. The lambda takes an unsigned
// char because tolower is undefined for negative values.
bool IsDataFile(const fs::path& path) {
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".par" || ext == ".set";
}

// Sorting each folder's names makes the order repeatable, whatever order the directory lists them
// in. Folders are recognised without following links, so a link to a folder is not entered and
// cannot cause a loop; a link to a regular file does count.
void Collect(const fs::path& folder, std::vector<fs::path>& files) {
    std::vector<fs::path> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    for (const auto& name : names) {
        const fs::path path = folder / name;
        if (fs::is_directory(fs::symlink_status(path)))
            Collect(path, files);
        else if (IsDataFile(name) && fs::is_regular_file(path))
            files.push_back(path);
    }
}

// Copies the file to a temporary beside it and renames that over the original, so the rename stays
// within one folder. Worker and index keep the names apart: A.PAR at index 7 with worker 2 becomes
// .A.PAR.floor-2-7.tmp.
bool Rewrite(const fs::path& path, unsigned worker, std::size_t index) {
    std::array<unsigned char, kImageSize> buffer;
    const int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    const ssize_t got = ::read(in, buffer.data(), buffer.size());
    ::close(in);
    // A file shorter than one image counts as failed before anything is written.
    if (got != static_cast<ssize_t>(kImageSize)) return false;

    std::string name = ".";
    name.append(path.filename().string()).append(".floor-").append(std::to_string(worker));
    name.append("-").append(std::to_string(index)).append(".tmp");
    const fs::path temporary = path.parent_path() / name;
    const int out = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) return false;
    bool ok = ::write(out, buffer.data(), buffer.size()) == static_cast<ssize_t>(kImageSize);
    // Here and in the flush the call stands before ok, so it runs even after a failed write. In
    // the rename ok stands first, so the original is replaced only if every step before it worked.
    ok = ::fchmod(out, 0644) == 0 && ok;
    ok = ::fsync(out) == 0 && ok;
    ::close(out);
    ok = ok && ::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    // Flushing the folder makes the rename itself durable. Its failure is ignored because the new
    // file is already in place.
    const int dir = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // hardware_concurrency may return 0 when the count is unknown; at least one worker is needed.
    unsigned jobs = std::max(1u, std::thread::hardware_concurrency());
    std::vector<fs::path> roots;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--jobs" && i + 1 < argc)
            jobs = static_cast<unsigned>(std::max(1, std::atoi(argv[++i])));
        else
            roots.emplace_back(arg);
    }
    if (roots.empty()) {
        std::fprintf(stderr, "usage: io_floor [--jobs N] PATH...\n");
        return 2;
    }
    std::vector<fs::path> files;
    for (const auto& root : roots) {
        if (fs::is_directory(root))
            Collect(root, files);
        else
            files.push_back(root);
    }
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> failed{0};
    std::vector<std::thread> workers;
    for (unsigned w = 0; w < jobs; ++w)
        workers.emplace_back([&, w] {
            // The atomic increment hands out each index once. With 3 files and 2 workers the
            // indices 0, 1 and 2 are treated, and 3 and 4 end the two loops.
            for (std::size_t i; (i = next++) < files.size();)
                if (!Rewrite(files[i], w, i)) ++failed;
        });
    for (auto& worker : workers) worker.join();
    std::printf("%zu files, %zu failed\n", files.size(), failed.load());
    return failed == 0 ? 0 : 1;
}
