// Paths as text: names shown in reports and kept in the history are exactly
// the bytes of the name, whatever system wrote them.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/PathText.h"

namespace morvane {
namespace {

namespace fs = std::filesystem;

// Names as the reports show them. Valid UTF-8 stays as it is, controls are
// escaped, and a byte that is not part of valid UTF-8 (a Latin-1 name) shows
// as \xHH, so that two names that differ only there are shown apart.
TEST(PathNames, ShownTextEscapesControlsAndStrayBytesOnly) {
    struct NameCase {
        std::string text;
        bool utf8;
        std::string shown;
    };
    const NameCase cases[] = {
        {"caf\xC3\xA9.set", true, "caf\xC3\xA9.set"},
        {"caf\xE9.set", false, "caf\\xE9.set"},
        {"caf\xE8.set", false, "caf\\xE8.set"},
        {"\xF0\x9F\x93\x81 \xE2\x82\xAC.par", true, "\xF0\x9F\x93\x81 \xE2\x82\xAC.par"},
        {"a\nb\tc\x1B[2J\x7F", true, "a\\nb\\tc\\x1B[2J\\x7F"},
        {"c1\xC2\x9B", true, "c1\\u009B"},
        {"cut\xC3", false, "cut\\xC3"},                       // a sequence cut short at the end
        {"\xC3(", false, "\\xC3("},                           // a lead byte without its follower
        {"\xC0\xAF", false, "\\xC0\\xAF"},                    // an overlong '/'
        {"\xED\xA0\x80", false, "\\xED\\xA0\\x80"},           // a surrogate
        {"\xF4\x90\x80\x80", false, "\\xF4\\x90\\x80\\x80"},  // above U+10FFFF
        {"\x80\xBF", false, "\\x80\\xBF"},                    // followers alone
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsValidUtf8(c.text), c.utf8) << c.shown;
        EXPECT_EQ(ShownText(c.text), c.shown) << c.shown;
        EXPECT_TRUE(IsValidUtf8(ShownText(c.text))) << c.shown;
        // Only the stray bytes are escaped for the JSON; the rest is the name itself.
        if (c.utf8) {
            EXPECT_EQ(EscapedStrayBytes(c.text), c.text) << c.shown;
        }
        EXPECT_TRUE(IsValidUtf8(EscapedStrayBytes(c.text))) << c.shown;
    }
    EXPECT_EQ(EscapedStrayBytes("a\n\xE9"), "a\n\\xE9");
}

TEST(PathNames, AnyByteStringSurvivesTextAndHex) {
    std::string every;
    for (int byte = 1; byte < 256; ++byte)
        if (byte != '/' && byte != '\\') every += static_cast<char>(byte);
    EXPECT_EQ(HexBytes("caf\xE9"), "636166e9");
    EXPECT_EQ(BytesFromHex(HexBytes(every)), every);
    EXPECT_EQ(BytesFromHex("636166E9"), "caf\xE9");
    EXPECT_EQ(BytesFromHex("636"), std::nullopt);
    EXPECT_EQ(BytesFromHex("6g"), std::nullopt);
#ifndef _WIN32
    // On POSIX a name is bytes, and the text of a path is exactly those bytes.
    const fs::path path = PathFromText("/tmp/" + every);
    EXPECT_EQ(path.native(), "/tmp/" + every);
    EXPECT_EQ(PathText(path), "/tmp/" + every);
#endif
}

}  // namespace
}  // namespace morvane
