#pragma once

// What a search of folders asks of the system: the names a folder lists, and
// what each entry is. On Windows these go through the system's calls with
// extended-length paths, so that an entry deeper than 260 characters is
// listed and examined like any other (the C library's own folder listing
// stops there, and tells the caller nothing but "no such file").
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace morvane {

struct EntryState {
    enum class Kind {
        Folder,
        File,
        Link,      // a symbolic link (on Windows also a junction), not followed
        Other,     // a FIFO, socket or device
        NotThere,  // the system says there is nothing at the path
        Failed,    // it cannot be examined; `why` says what the system said
    };
    Kind kind = Kind::Failed;
    std::string why;        // the system's words, as it gave them
    std::int64_t code = 0;  // its code (errno, GetLastError), for words in the user's language
};

// The names in `folder` (without "." and ".."), in the order the system gives
// them; false with the system's words in `why` when it cannot be read whole.
bool ListFolder(const std::filesystem::path& folder, std::vector<std::filesystem::path>& names, std::string& why);

// The entry at `path` itself: a link is a Link, whatever it leads to.
EntryState ExamineEntry(const std::filesystem::path& path);

// What `path` leads to, links followed (NotThere for a dangling link).
EntryState ExamineTarget(const std::filesystem::path& path);

}  // namespace morvane
