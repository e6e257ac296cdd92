/*
 * Converts between paths, text and hex, and decides which bytes of a text may be shown as they
 * are. The validity check, the escaping of stray bytes and the display form walk their input with
 * one shared decoder, a sequence at a time, so they agree on what counts as valid UTF-8. A decoder
 * result of 0 marks a stray byte, at which the check stops and the other two write an escape and
 * step over that single byte.
 */
#include "platform/PathText.h"

#include <algorithm>

namespace morvane {
namespace fs = std::filesystem;

std::string PathText(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

fs::path PathFromText(std::string_view text) { return fs::path(std::u8string(text.begin(), text.end())); }

namespace {

constexpr char kHex[] = "0123456789abcdef";
constexpr char kUpperHex[] = "0123456789ABCDEF";

void AppendEscapedByte(std::string& out, const char* prefix, unsigned char byte) {
    out += prefix;
    out += kUpperHex[byte >> 4];
    out += kUpperHex[byte & 0xF];
}

// The length of the valid UTF-8 sequence that starts at `at`; 0 when the byte
// there starts none.
std::size_t Utf8SequenceAt(std::string_view text, std::size_t at) {
    // Where char is signed, a byte such as 0xC3 would compare as negative without the cast and
    // pass for ASCII.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    // The second byte's range also rules out overlong forms, surrogates and
    // anything above U+10FFFF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // Leads 80 to BF are continuation bytes and C0 and C1 could only begin overlong forms, so they
    // end in the last branch, as F5 and above do.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // E0 A0 80 is U+0800, the first code point that needs three bytes; ED 9F BF is U+D7FF, the
        // last before the surrogates.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text counts as stray; this test must precede the reads
    // of its later bytes.
    if (text.size() - at < length) return 0;
    if (byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
    return length;
}

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = Utf8SequenceAt(text, i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

std::string EscapedStrayBytes(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = Utf8SequenceAt(text, i);
        if (length == 0) {
            // Decoding resumes at the very next byte, so E2 82 followed by the letter A gives
            // \xE2\x82A.
            AppendEscapedByte(escaped, "\\x", static_cast<unsigned char>(text[i++]));
        } else {
            escaped.append(text.substr(i, length));
            i += length;
        }
    }
    return escaped;
}

std::string HexBytes(std::string_view bytes) {
    std::string hex;
    hex.reserve(2 * bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        hex += kHex[byte >> 4];
        hex += kHex[byte & 0xF];
    }
    return hex;
}

std::optional<std::string> BytesFromHex(std::string_view hex) {
    // Empty text passes and gives an empty string, not nullopt.
    if (hex.size() % 2 != 0) return std::nullopt;
    std::string bytes;
    bytes.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = HexDigitValue(hex[i]);
        const int low = HexDigitValue(hex[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        // Digits of either case are taken: "4a" and "4A" both give 4 * 16 + 10 = 74.
        bytes += static_cast<char>(high * 16 + low);
    }
    return bytes;
}

std::string ShownText(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = Utf8SequenceAt(text, i);
        const auto byte = static_cast<unsigned char>(text[i]);
        if (length == 0) {
            // Not UTF-8 (a Latin-1 name, say): shown as the byte it is, so that
            // names differing only there stay apart and the line stays UTF-8.
            AppendEscapedByte(shown, "\\x", byte);
        } else if (byte == '\n') {
            shown += "\\n";
        } else if (byte == '\t') {
            shown += "\\t";
        } else if (byte == '\r') {
            shown += "\\r";
        } else if (byte < 0x20 || byte == 0x7F) {
            // Controls without a short form end here; ESC, 0x1B, is shown as \x1B.
            AppendEscapedByte(shown, "\\x", byte);
        } else if (byte == 0xC2 && static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            // C1 controls are two bytes in UTF-8: C2 80 to C2 9F.
            AppendEscapedByte(shown, "\\u00", static_cast<unsigned char>(text[i + 1]));
        } else {
            shown.append(text.substr(i, length));
        }
        // A stray byte has length 0 and must still be passed, or the loop would never end.
        i += std::max<std::size_t>(length, 1);
    }
    return shown;
}

}  // namespace morvane
