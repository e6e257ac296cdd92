#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "image/DataImage.h"
#include "image/DetailList.h"
#include "texts/Texte.h"

namespace morvane {

// Per-file values the run and the migration decide on; every report replaces all of them.
struct HeaderSummary {
    struct ModuleSlot {
        std::uint8_t code = 0;
        std::int32_t serial = 0;
        std::uint8_t type = 0;
        bool operator==(const ModuleSlot&) const = default;
    };
    std::uint8_t versionCode = 0;
    std::array<ModuleSlot, block::kModuleSlots> modules{};
    std::array<std::uint8_t, block::kCalcSlots> calcCodes{};
    bool operator==(const HeaderSummary&) const = default;
};

// Label of a module code with its trailing tabs, empty for a code not in the table.
std::string_view ModuleLabel(std::uint8_t moduleCode);
// Migration family selector; 0 for a code not in the table.
std::uint8_t ModuleTypeOf(std::uint8_t moduleCode);
// Label of a calc code other than 0; codes outside the table give entry 48.
std::string CalcLabel(std::uint8_t calcCode, Language language);
// At least seven digits, zero-padded, '-' before negatives ("%7.7d").
std::string SerialText(std::int32_t serial);
// A byte shown as its Windows-1252 character, in UTF-8.
std::string Cp1252Char(std::uint8_t byte);

struct Session;

HeaderSummary SummarizeHeader(const DataImage& image);
// Kind line (for 'B' and 'P' only), FRONT line, one line per fitted module, one per calculation slot in use.
void AppendHeaderLines(const DataImage& image, std::string_view name, Language language, DetailList& details);
// Both of the above on the session's image, in its language; replaces the session's summary.
void ReportHeader(Session& session, std::string_view name, DetailList& details);

}  // namespace morvane
