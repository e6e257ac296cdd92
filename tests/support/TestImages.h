#pragma once

// Small fixtures made in code: images, files and folders for the tests.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "image/Crc16.h"
#include "image/DataImage.h"

namespace morvane::testing {

// A test program started by hand, not by ctest (which sets it), would keep
// its runs' originals in the user's own history: it gets a folder of its own.
inline const bool kHistoryOfItsOwn = [] {
    if (const char* set = std::getenv("MORVANE_HISTORY_DIR"); set && *set) return true;
    const std::string folder =
        (std::filesystem::temp_directory_path() / ("morvane-test-history-" + std::to_string(std::random_device{}())))
            .string();
#ifdef _WIN32
    _putenv_s("MORVANE_HISTORY_DIR", folder.c_str());
#else
    setenv("MORVANE_HISTORY_DIR", folder.c_str(), 1);
#endif
    return true;
}();

// A valid image of the given data version and kind, with a correct checksum.
inline DataImage MakeImage(char major = '5', char minor = '1', std::uint8_t kind = kKindBackup) {
    DataImage image;
    image.SetU8(block::kMajorDigit, static_cast<std::uint8_t>(major));
    image.SetU8(block::kMinorDigit, static_cast<std::uint8_t>(minor));
    image.SetU8(block::kKindByte, kind);
    StoreChecksum(image);
    return image;
}

// Sets the module code and serial of a slot; call Seal() afterwards.
inline void FitModule(DataImage& image, int slot, std::uint8_t code, std::int32_t serial = 0) {
    image.SetU8(block::ModuleCodeAt(slot), code);
    image.SetI32(block::ModuleSerialAt(slot), serial);
}

inline void FitCalc(DataImage& image, int slot, std::uint8_t code) { image.SetU8(block::CalcCodeAt(slot), code); }

inline DataImage& Seal(DataImage& image) {
    StoreChecksum(image);
    return image;
}

// Fills every byte with a repeatable pseudo-random pattern (then fix up what matters).
inline void Scramble(DataImage& image, std::uint32_t seed) {
    std::mt19937 random(seed);
    for (auto& b : image.bytes()) b = static_cast<std::uint8_t>(random());
}

inline std::vector<std::uint8_t> ImageBytes(const DataImage& image) { return {image.bytes().begin(), image.bytes().end()}; }

inline std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

inline void WriteImage(const std::filesystem::path& path, const DataImage& image) {
    WriteBytes(path, image.data(), image.size());
}

inline void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    WriteBytes(path, bytes.data(), bytes.size());
}

// Lengthens the file `path` to `size` bytes, zeros at its end (a hole where the
// file system makes one). Not std::filesystem::resize_file: on Windows the
// MinGW runtime first checks the free room by going over every volume, which
// under Wine, with many programs starting at once, now and then finds none
// and refuses with "File too large".
inline void GrowTo(const std::filesystem::path& path, std::uintmax_t size) {
    if (size <= std::filesystem::file_size(path)) throw std::runtime_error("GrowTo only lengthens a file");
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(static_cast<std::streamoff>(size - 1));
    file.put('\0');
    file.close();
    if (!file || std::filesystem::file_size(path) != size)
        throw std::runtime_error("cannot lengthen " + path.string());
}

// A fresh folder below the system's temporary folder, removed at the end of the test.
class TempDir {
public:
    TempDir() {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() / ("morvane-test-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        // Tests may leave read-only files or folders behind; make them removable first.
        for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

}  // namespace morvane::testing
