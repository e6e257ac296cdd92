#pragma once

// Small file systems of their own for the tests that need a full disk or a
// read-only medium. Mounting needs the right to (root outside a locked-down
// container); where it is not given, the tests skip with the reason.
#ifndef _WIN32
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/TestImages.h"

namespace morvane::testing {

class ScratchMount {
public:
    explicit ScratchMount(const std::string& size) {
        const std::string options = "size=" + size + ",mode=0755";
        if (::mount("morvane-test", dir_.path().c_str(), "tmpfs", 0, options.c_str()) == 0)
            mounted_ = true;
        else
            reason_ = std::string("cannot mount a tmpfs here: ") + std::strerror(errno);
    }
    ~ScratchMount() {
        if (mounted_) ::umount2(dir_.path().c_str(), MNT_DETACH);
    }
    ScratchMount(const ScratchMount&) = delete;
    ScratchMount& operator=(const ScratchMount&) = delete;
    bool mounted() const { return mounted_; }
    const std::string& reason() const { return reason_; }
    std::filesystem::path operator/(const std::string& name) const { return dir_ / name; }
    const std::filesystem::path& path() const { return dir_.path(); }
    bool RemountReadOnly() {
        return ::mount(nullptr, dir_.path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

private:
    TempDir dir_;
    bool mounted_ = false;
    std::string reason_;
};

// Writes filler until the file system refuses another byte.
inline void FillUp(const std::filesystem::path& filler) {
    std::ofstream out(filler, std::ios::binary);
    const std::vector<char> block(4096, 'x');
    while (out.write(block.data(), static_cast<std::streamsize>(block.size())) && out.flush()) {
    }
    out.clear();
    for (int i = 0; i < 4096 && out.put('x') && out.flush(); ++i) {
    }
}

}  // namespace morvane::testing
#endif
