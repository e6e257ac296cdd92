#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace morvane {

// The per-file lines of a run. A text holding CR LF becomes two lines, as
// the results window shows it.
class DetailList {
public:
    void Clear() { lines_.clear(); }
    void Add(std::string_view text) {
        std::size_t start = 0;
        for (std::size_t pos; (pos = text.find("\r\n", start)) != std::string_view::npos; start = pos + 2)
            lines_.emplace_back(text.substr(start, pos - start));
        lines_.emplace_back(text.substr(start));
    }
    const std::vector<std::string>& Lines() const { return lines_; }
    bool operator==(const DetailList&) const = default;

private:
    std::vector<std::string> lines_;
};

}  // namespace morvane
