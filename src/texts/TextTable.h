#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "texts/Texte.h"

namespace morvane {

// One text in German, English and French, in that order.
using TextEntry = std::array<std::string_view, kLanguageCount>;

// Entry `name` of a table kept in the order of its enumeration, in
// `language` (a language out of range reads as German, as everywhere).
template <typename Name, std::size_t N>
constexpr std::string_view TextIn(const TextEntry (&table)[N], Name name, Language language) {
    return table[static_cast<std::size_t>(name)]
                [static_cast<std::size_t>(LanguageFromIndex(static_cast<std::int32_t>(language)))];
}

}  // namespace morvane
