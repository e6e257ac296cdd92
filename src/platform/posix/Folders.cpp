/*
 * Reads folder listings and classifies single paths through std::filesystem's error_code
 * overloads, so a failing file system call comes back as a result and not as an exception.
 */
#include "platform/Folders.h"

#include <system_error>

namespace morvane {
namespace fs = std::filesystem;

namespace {

EntryState StateOf(const fs::file_status& status, const std::error_code& ec) {
    // A folder on the way that is a file now: nothing there either.
    if (ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory)
        return {EntryState::Kind::NotThere, ec.message(), ec.value()};
    // Asked before the type: a failed query has type none, which the switch would report as Other.
    if (ec) return {EntryState::Kind::Failed, ec.message(), ec.value()};
    switch (status.type()) {
        case fs::file_type::directory: return {EntryState::Kind::Folder, {}};
        case fs::file_type::regular: return {EntryState::Kind::File, {}};
        case fs::file_type::symlink: return {EntryState::Kind::Link, {}};
        case fs::file_type::not_found: return {EntryState::Kind::NotThere, {}};
        default: return {EntryState::Kind::Other, {}};
    }
}

}  // namespace

bool ListFolder(const fs::path& folder, std::vector<fs::path>& names, std::string& why) {
    std::error_code ec;
    // Entries read before an error stay in `names`, which is also not cleared first.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename());
    if (ec) why = ec.message();
    return !ec;
}

EntryState ExamineEntry(const fs::path& path) {
    std::error_code ec;
    // Does not follow a link, so a dangling one is still a Link; ExamineTarget finds it NotThere.
    const fs::file_status status = fs::symlink_status(path, ec);
    return StateOf(status, ec);
}

EntryState ExamineTarget(const fs::path& path) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    return StateOf(status, ec);
}

}  // namespace morvane
