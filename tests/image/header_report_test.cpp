/*
 * Checks the text lines and the summary that ReportHeader derives from an image's header. Images
 * are built in memory with a few fitted modules and calc blocks, passed through a Session, and the
 * resulting lines compared whole, so order, tabs and missing lines count too. The later tests go
 * below the report to the label, type, serial and character functions it depends on, including
 * codes outside the known set.
 */
#include <gtest/gtest.h>

#include "image/HeaderReport.h"
#include "image/Session.h"
#include "support/TestImages.h"

namespace morvane {
namespace {

using namespace morvane::testing;
using Lines = std::vector<std::string>;

// The session is local, so this helper shows only the lines; tests of the summary call
// ReportHeader themselves.
Lines Report(const DataImage& image, Language language = Language::German, std::string_view name = "E:\\X.PAR") {
    Session session;
    session.image = image;
    session.language = language;
    DetailList details;
    ReportHeader(session, name, details);
    return details.Lines();
}

TEST(HeaderReport, BackupWithModulesAndCalcBlocks) {
    DataImage image = MakeImage('5', '1', kKindBackup);
    image.SetI32(block::kFrontSerial, 12345);
    FitModule(image, 0, 8, 1234);     // PH -852
    FitModule(image, 1, 16, 42);      // COND -872
    FitModule(image, 2, 255, 99);     // not a module: no line
    FitCalc(image, 0, 131);
    FitCalc(image, 1, 5);             // unknown calc code
    // Serials are padded to seven digits. The unknown calc code still gets a line, unlike the
    // unknown module code 255.
    EXPECT_EQ(Report(image), (Lines{"Backup: ", "== E:\\X.PAR ==", "FRONT V5.1\tSerien Nr 0012345",
                                    "PH -852\t\tSerien Nr 0001234", "COND -872\tSerien Nr 0000042", "Calc CO2/CO2",
                                    "kein Modul"}));
    EXPECT_EQ(Report(image, Language::English),
              (Lines{"Backup: ", "== E:\\X.PAR ==", "FRONT V5.1\tSerial No 0012345", "PH -852\t\tSerial No 0001234",
                     "COND -872\tSerial No 0000042", "Calc CO2/CO2", "No module"}));
}

TEST(HeaderReport, KindLinesAndSlotsThatGetNoLine) {
    DataImage image = MakeImage('6', '0', kKindParameterSet);
    // Code 0 is a real module, so a zeroed slot would be listed; code 3 in the other two slots
    // keeps them silent. Calc slots differ: left unfitted, they add no line.
    FitModule(image, 0, 0, 7);  // BASE -742 is listed like any module
    FitModule(image, 1, 3);
    FitModule(image, 2, 3);
    EXPECT_EQ(Report(image, Language::French, "/c/1.SET"),
              (Lines{"Jeu de paramètres: ", "== /c/1.SET ==", "FRONT V6.0\tN° de série 0000000",
                     "BASE -742\tN° de série 0000007"}));
    // With an unrecognised kind both the kind line and the name line disappear, and the front line
    // comes first.
    image.SetU8(block::kKindByte, 'X');
    FitModule(image, 0, 3);
    EXPECT_EQ(Report(image), (Lines{"FRONT V6.0\tSerien Nr 0000000"}));
}

TEST(HeaderReport, SummaryReplacesEveryField) {
    DataImage image = MakeImage('4', '7');
    FitModule(image, 0, 40, -5);
    FitModule(image, 2, 112);
    FitCalc(image, 1, 129);
    Session session;
    session.image = image;
    // Stale values in a slot that is not fitted below: the report must overwrite them with what
    // the image holds, code 0, serial 0 and type 1.
    session.header.modules[1] = {9, 9, 9};
    DetailList details;
    ReportHeader(session, "f", details);
    EXPECT_EQ(session.header.versionCode, 0x47);
    EXPECT_EQ(session.header.modules[0], (HeaderSummary::ModuleSlot{40, -5, 18}));
    EXPECT_EQ(session.header.modules[1], (HeaderSummary::ModuleSlot{0, 0, 1}));
    EXPECT_EQ(session.header.modules[2], (HeaderSummary::ModuleSlot{112, 0, 4}));
    EXPECT_EQ(session.header.calcCodes, (std::array<std::uint8_t, 2>{0, 129}));
}

TEST(HeaderReport, ModuleTable) {
    struct Row { std::uint8_t code; const char* label; std::uint8_t type; };
    // Labels of up to eight characters end in two tabs, longer ones in one. Type 0 is absent here
    // because it is the answer for an unknown code.
    const Row rows[] = {
        {0, "BASE -742\t", 1},    {1, "BASE -746\t", 15},   {2, "BASE -748\t", 16},   {8, "PH -852\t\t", 3},
        {9, "PH -854\t\t", 12},   {10, "PH -856\t\t", 13},  {16, "COND -872\t", 5},   {24, "CONDI -882\t", 6},
        {32, "OXY -892\t\t", 7},  {33, "OXY -894\t\t", 10}, {34, "OXY -896\t\t", 11}, {40, "CO2 -974\t\t", 18},
        {48, "OXY -898\t\t", 20}, {49, "OXY -899\t\t", 21}, {104, "PH -858\t\t", 19}, {112, "PHU -947\t\t", 4},
        {128, "OUT -784\t\t", 8}, {152, "PID -958\t\t", 9}, {200, "COMPA -792\t", 14}};
    int known = 0;
    // The counter is an int because a std::uint8_t would wrap from 255 to 0 and never end the
    // loop.
    for (int code = 0; code < 256; ++code) {
        const auto c = static_cast<std::uint8_t>(code);
        const Row* row = nullptr;
        for (const auto& r : rows)
            if (r.code == c) row = &r;
        EXPECT_EQ(ModuleLabel(c), row ? row->label : "") << code;
        EXPECT_EQ(ModuleTypeOf(c), row ? row->type : 0) << code;
        known += row != nullptr;
    }
    // Equals the number of rows only if no code appears twice in the table.
    EXPECT_EQ(known, 19);
    EXPECT_EQ(CalcLabel(128, Language::German), "Calc PH/PH");
    EXPECT_EQ(CalcLabel(129, Language::German), "Calc COND/COND");
    EXPECT_EQ(CalcLabel(130, Language::French), "Calc OXY/OXY");
    // 132 is the first code past the known calc range 128 to 131; only this fallback text depends
    // on the language.
    EXPECT_EQ(CalcLabel(132, Language::French), "Pas de module");
}

TEST(HeaderReport, SerialTextAndVersionCharacters) {
    // The sign is not counted in the seven digits. INT32_MIN has no positive counterpart in 32
    // bits, so simply negating it would overflow.
    const std::pair<std::int32_t, const char*> serials[] = {
        {42, "0000042"}, {12345678, "12345678"}, {-42, "-0000042"}, {-1, "-0000001"}, {0, "0000000"},
        {INT32_MIN, "-2147483648"}};
    for (const auto& [n, text] : serials) EXPECT_EQ(SerialText(n), text) << n;

    // Version characters are read as Windows-1252 and written as UTF-8, so 0x80 becomes the euro
    // sign. The serial is signed, which turns 0xFFFFFFFF into -1.
    DataImage image = MakeImage('\x80', '\xE9');
    image.SetU32(block::kFrontSerial, 0xFFFFFFFF);
    EXPECT_EQ(Report(image)[2], "FRONT V€.é\tSerien Nr -0000001");
    EXPECT_EQ(Cp1252Char('A'), "A");
    // 0x81 has no character in Windows-1252 and passes through as the control code U+0081.
    EXPECT_EQ(Cp1252Char(0x81), "\xC2\x81");
    EXPECT_EQ(Cp1252Char(0x9F), "Ÿ");
}

}  // namespace
}  // namespace morvane
