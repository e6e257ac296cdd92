/*
 * Turns the identification bytes of an image into a summary of codes and into readable lines.
 * Module codes are looked up in a fixed table that yields both label and type, and type 0 marks a
 * code without a row. The line builder makes its own summary from the image, so it works without a
 * session; the session variant stores a summary first and then appends the lines. The image is
 * only read.
 */
#include "image/HeaderReport.h"

#include <cstdio>
#include <string>

#include "image/Session.h"

namespace morvane {
namespace {

struct ModuleRow {
    std::uint8_t code;
    std::string_view label;  // tabs included, so that the serial numbers line up
    std::uint8_t type;
};

// Code 0 is a real row, so a zeroed module entry is reported as the first label. No row may use
// type 0, because that value stands for an unknown code and suppresses the line.
constexpr ModuleRow kModules[] = {
    {0, "BASE -742\t", 1},    {1, "BASE -746\t", 15},  {2, "BASE -748\t", 16},   {8, "PH -852\t\t", 3},
    {9, "PH -854\t\t", 12},   {10, "PH -856\t\t", 13}, {16, "COND -872\t", 5},   {24, "CONDI -882\t", 6},
    {32, "OXY -892\t\t", 7},  {33, "OXY -894\t\t", 10}, {34, "OXY -896\t\t", 11}, {40, "CO2 -974\t\t", 18},
    {48, "OXY -898\t\t", 20}, {49, "OXY -899\t\t", 21}, {104, "PH -858\t\t", 19}, {112, "PHU -947\t\t", 4},
    {128, "OUT -784\t\t", 8}, {152, "PID -958\t\t", 9}, {200, "COMPA -792\t", 14},
};

struct CalcRow {
    std::uint8_t code;
    std::string_view label;
};

constexpr CalcRow kCalcs[] = {
    {128, "Calc PH/PH"}, {129, "Calc COND/COND"}, {130, "Calc OXY/OXY"}, {131, "Calc CO2/CO2"}};

// The result points into the constant table and stays valid; null means the code has no row.
const ModuleRow* FindModule(std::uint8_t code) {
    for (const auto& row : kModules)
        if (row.code == code) return &row;
    return nullptr;
}

// Windows-1252 0x80-0x9F; the five unassigned bytes keep their C1 code point.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

std::string_view ModuleLabel(std::uint8_t moduleCode) {
    const ModuleRow* row = FindModule(moduleCode);
    return row ? row->label : std::string_view{};
}

std::uint8_t ModuleTypeOf(std::uint8_t moduleCode) {
    const ModuleRow* row = FindModule(moduleCode);
    return row ? row->type : 0;
}

std::string CalcLabel(std::uint8_t calcCode, Language language) {
    for (const auto& row : kCalcs)
        if (row.code == calcCode) return std::string(row.label);
    return std::string(Texte(text::kNoModule, language));
}

std::string SerialText(std::int32_t serial) {
    char buffer[16];
    // The precision counts digits only, so 42 gives 0000042 and -42 gives -0000042. The longest
    // 32-bit value takes 11 characters and the terminator, which fits the buffer.
    std::snprintf(buffer, sizeof buffer, "%7.7d", static_cast<int>(serial));
    return buffer;
}

std::string Cp1252Char(std::uint8_t byte) {
    // Outside 0x80-0x9F a Windows-1252 byte equals its code point. The largest table value is
    // 0x2122, so three UTF-8 bytes are enough: 0xE9 becomes C3 A9, and 0x80 becomes U+20AC, E2 82
    // AC.
    const char32_t cp = (byte >= 0x80 && byte < 0xA0) ? kCp1252High[byte - 0x80] : byte;
    std::string out;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

HeaderSummary SummarizeHeader(const DataImage& image) {
    HeaderSummary summary;
    summary.versionCode = VersionCodeOf(image);
    for (int i = 0; i < block::kModuleSlots; ++i) {
        auto& slot = summary.modules[static_cast<std::size_t>(i)];
        slot.code = image.U8(block::ModuleCodeAt(i));
        slot.serial = image.I32(block::ModuleSerialAt(i));
        slot.type = ModuleTypeOf(slot.code);
    }
    for (int j = 0; j < block::kCalcSlots; ++j) summary.calcCodes[static_cast<std::size_t>(j)] = image.U8(block::CalcCodeAt(j));
    return summary;
}

void AppendHeaderLines(const DataImage& image, std::string_view name, Language language, DetailList& details) {
    const std::uint8_t kind = image.U8(block::kKindByte);
    if (kind == kKindBackup || kind == kKindParameterSet) {
        std::string line(Texte(kind == kKindBackup ? text::kBackupLine : text::kParameterSetLine, language));
        // The CR LF makes DetailList::Add split this into two entries, the kind text and the name.
        line.append("\r\n== ").append(name).append(" ==");
        details.Add(line);
    }
    const std::string_view serialNo = Texte(text::kSerialNo, language);
    std::string front = "FRONT V";
    front.append(Cp1252Char(image.U8(block::kMajorDigit)))
        .append(".")
        .append(Cp1252Char(image.U8(block::kMinorDigit)))
        .append("\t")
        .append(serialNo)
        .append(SerialText(image.I32(block::kFrontSerial)));
    details.Add(front);

    const HeaderSummary summary = SummarizeHeader(image);
    for (const auto& slot : summary.modules)
        if (slot.type != 0) details.Add(std::string(ModuleLabel(slot.code)).append(serialNo).append(SerialText(slot.serial)));
    for (std::uint8_t calc : summary.calcCodes)
        if (calc != 0) details.Add(CalcLabel(calc, language));
}

void ReportHeader(Session& session, std::string_view name, DetailList& details) {
    session.header = SummarizeHeader(session.image);
    AppendHeaderLines(session.image, name, session.language, details);
}

}  // namespace morvane
