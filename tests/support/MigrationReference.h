/*
 * Works out the 6.0 image that a stored image should turn into, using tables of byte patterns and
 * a few rules that depend on the image. ref::Convert copies the image, reads its version and runs
 * the stages 0x40, 0x50 and 0x60 that lie above it. Each stage patches that one copy in place: the
 * device data first, then three module slots, then two calculation slots. Order matters, because
 * some steps read bytes that earlier steps have just written. The tables hold offsets only; the
 * slot functions supply the base addresses.
 */
#pragma once

// An independent statement of what each migration stage writes, as the byte
// strings of the layout tables, and a reference conversion built from them.
// Nothing here calls the migration code; tests hold the two against each other.
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "image/Crc16.h"
#include "image/DataImage.h"

namespace morvane::testing {

using Bytes = std::vector<std::uint8_t>;

// "01 0A ff" -> {0x01, 0x0A, 0xFF}
inline Bytes Hex(std::string_view text) {
    Bytes out;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        // Takes two characters per byte, so digits must come in pairs with blanks only between
        // them. Text that does not start with a hex digit makes stoul throw.
        out.push_back(static_cast<std::uint8_t>(std::stoul(std::string(text.substr(i, 2)), nullptr, 16)));
        i += 2;
    }
    return out;
}
inline Bytes Repeat(std::uint8_t value, std::size_t count) { return Bytes(count, value); }
inline Bytes Dots(std::size_t count) { return Repeat('.', count); }
inline Bytes Zeros(std::size_t count) { return Repeat(0, count); }
inline Bytes Le32(std::uint32_t bits) {
    // Lowest byte first, the order of singles in the image: 0x40E00000 becomes 00 00 E0 40.
    return {static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8), static_cast<std::uint8_t>(bits >> 16),
            static_cast<std::uint8_t>(bits >> 24)};
}
inline Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}
// One byte and four singles, given as bit patterns.
inline Bytes Group(std::uint8_t lead, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    // The inner braces make a vector holding the single byte lead, so a group is 1 + 4 x 4 = 17
    // bytes long.
    return Cat({{lead}, Le32(a), Le32(b), Le32(c), Le32(d)});
}

struct Patch {
    std::size_t at;  // relative to the record it is applied to
    Bytes bytes;
};
using Patches = std::vector<Patch>;

inline void Apply(DataImage& image, std::size_t base, const Patches& patches) {
    // Patches go in list order, so where two overlap the later one wins.
    for (const Patch& p : patches) image.Write(base + p.at, p.bytes);
}
inline Bytes Read(const DataImage& image, std::size_t at, std::size_t length) {
    const auto span = image.Span(at, length);
    return {span.begin(), span.end()};
}

namespace ref {

// Single bit patterns used below.
inline constexpr std::uint32_t k7_0 = 0x40E00000, k1_5 = 0x3FC00000, k10_0 = 0x41200000, k59_2 = 0x426CCCCD;
inline constexpr std::uint32_t k6_0 = 0x40C00000, k8_0 = 0x41000000, k41_44 = 0x4225C28F, k60_976 = 0x4273E76D;
// The names spell the decimal value with an underscore for the point: k53_28 is 53.28, which is
// 59.2 x 0.9, and k60_976 is 59.2 x 1.03.
inline constexpr std::uint32_t k53_28 = 0x42551EB8, k168_0 = 0x43280000, kRangeTop = 0x4EFF4000;

// DeviceAt applies this table at 0x0040, so 0x2F lands at 0x006F; the module tables go to 0x2040,
// so 0x3C lands at 0x207C.
inline const Patches kDeviceBlock40 = {{0x2F, Hex("05 00 05 00")}, {0x4F, Hex("01 02 01 01")}, {0xA8, Hex("01 01")}};
inline const Patches kModuleTable40 = {{0x3C, Hex("00")}};
inline const Patches kModuleTable50 = {{0x3D, Hex("03 8E 0B")}};
inline const Patches kModuleTable60 = {{0x40, Hex("02")}, {0x46, Hex("00 00 00 01")}};

// Tables with Copy in their name are applied to both the lower and the upper copy of a slot, those
// with Shared once, to its section.
inline const Patches kPhCopy60 = {{0xC5, Hex("0A 00 33 00 40 7D 44 B8 0B")}};
// The second patch is 75 bytes long and covers 0x66 to 0xB0, ending right before the bytes that
// stage 0x60 adds at 0xB1.
inline const Patches kPhShared40 = {{0x05, Cat({Le32(k7_0), Le32(k7_0)})},
                                    {0x66, Cat({Zeros(4), Dots(28), Zeros(9), Dots(20), Zeros(4), Dots(8), Zeros(2)})}};
// Section bytes 0x5E-0x5F, 0x61-0x64 and 0xB1-0xDD except the flag at 0xB7.
inline const Patches kPhShared60 = {
    {0x5E, Hex("50 00")},
    {0x61, Le32(0x404CCCCD)},
    {0xB1, Hex("02 02 02 02 02 02")},
    {0xB8, Cat({Hex("02 02 03 E8 03"),
                Hex("01 00 00 03 01 00 00 03 01 00 00 03 01 00 00 03 02 E8 03 03 02 FA 00 03"), Hex("02"),
                Le32(0x3D4CCCCD), Le32(0x41E00000)})}};

// A run of 94 bytes used by both tables below, which differ only in where it starts. It has to be
// defined before them, since their initializers copy it.
inline const Bytes kConductivityRun =
    Cat({Zeros(5), Dots(28), Zeros(1), Le32(kRangeTop), Le32(kRangeTop), Le32(kRangeTop),
         Le32(kRangeTop), Le32(kRangeTop), Le32(kRangeTop), Le32(kRangeTop), Le32(kRangeTop), Zeros(8), Dots(20)});
inline const Patches kCondShared40 = {{0x09, kConductivityRun}};
inline const Patches kCondiShared40 = {{0x0D, kConductivityRun}};

inline const Patches kOxyCopy40 = {
    {0xB2, Cat({Hex("01"), Hex("01 00 00 00 00 00 00 00 00 00 00 F0 42 00 00 F0 42"),
                Hex("01 00 00 00 00 00 00 00 00 00 3C 1C 46 00 3C 1C 46")})}};
// The tables for the copies join without a gap: stage 0x40 fills 0xB2 to 0xD4, this one 0xD5 and
// 0xD6, and stage 0x60 goes on at 0xD7. A changed length in one would run into the next.
inline const Patches kOxyCopy50 = {{0xD5, Hex("0A 00")}};
inline const Patches kOxyCopy60 = {{0xD7, Hex("02 02 00 00 00 00 00 3C 1C 46")}};
inline const Patches kOxyShared40 = {
    {0x0D, Cat({Zeros(5), Dots(28), Zeros(1), Le32(kRangeTop), Le32(kRangeTop), Le32(kRangeTop), Le32(kRangeTop),
                Le32(kRangeTop), Le32(kRangeTop), Zeros(8), Dots(20), Le32(0xC2700000)})}};
// Follows directly on the 90 bytes that stage 0x40 writes from 0x0D to 0x66.
inline const Patches kOxyShared50 = {{0x67, Le32(0x3F800000)}};
// Section bytes 0x6B and 0x78-0xAF; the limits and the two flags depend on the lower copy.
inline const Patches kOxyShared60 = {
    {0x6B, Hex("02")},
    {0x78, Cat({Hex("03 02"), Zeros(4), Le32(0xBF800000), Le32(0x3F800000), Hex("03 02"), Le32(0x47C35000),
                Le32(0x46DF3400), Le32(0x48AAE600), Hex("03 02 B0 04 03 02 02 03 E8 03 E8 03"),
                Hex("01 00 00 03 01 00 00 03 01 00 00 03 01 0F 27 03")})}};

inline const Patches kCalc129Copy40 = {{0x86, Cat({Hex("02 02"),
                                                    Hex("02 00 00 00 00 00 00 00 00 00 00 00 3F 00 00 00 3F"),
                                                    Hex("02 00 00 00 C0 00 00 00 C0 00 00 80 41 00 00 80 41")})}};
// Continues at the end of the 36 bytes from 0x86, and the stage 0x60 value follows at 0xAE.
inline const Patches kCalc129Copy50 = {{0xAA, Le32(0x43730000)}};
inline const Patches kCalc129Copy60 = {{0xAE, Le32(0x40400000)}};
inline const Patches kCalc130Copy40 = {{0x62, Cat({Hex("01 00"), Group(0x02, 0xC3160000, 0xC3160000, 0x43160000, 0x43160000),
                                                    Group(0x02, 0xC61C3C00, 0xC61C3C00, 0x461C3C00, 0x461C3C00)})}};
// Code 131 gets nothing from the earlier stages, so this table writes its first 80 bytes in one
// go: 12 single bytes and four groups of 17.
inline const Patches kCalc131Copy60 = {
    {0x00, Cat({Hex("FF FF FF FF 00 00 00 00 01 01 01 01"), Group(0x02, 0xC3480000, 0xC3480000, 0x43480000, 0x43480000),
                Group(0x02, 0xC57A0000, 0xC57A0000, 0x457A0000, 0x457A0000),
                Group(0x02, 0xC3160000, 0xC3160000, 0x43160000, 0x43160000),
                Group(0x02, 0xC4FA0000, 0xC4FA0000, 0x44FA0000, 0x44FA0000)})}};
inline const Patches kCalc131Shared60 = {{0x00, Hex("00 00 00")}};

// Module codes by family.
enum class Family { None, Ph, Co2, Cond, Condi, Oxy, Out };
inline Family FamilyOfCode(std::uint8_t code) {
    // Codes whose slots are treated alike share a family. A code not listed gives None, and its
    // slot is left untouched.
    switch (code) {
        case 8: case 9: case 10: case 104: case 112: return Family::Ph;
        case 40: return Family::Co2;
        case 16: return Family::Cond;
        case 24: return Family::Condi;
        case 32: case 33: case 34: case 48: case 49: return Family::Oxy;
        case 128: return Family::Out;
        default: return Family::None;
    }
}

// Slots are 0x400 apart, an upper copy lies 0x2000 above its lower one and a section 0x320 above
// the lower copy. Slot 1 thus has 0x0C00, 0x2C00 and 0x0F20. The calculation slots keep the same
// distances, starting where a fourth module slot would be.
inline std::size_t Lower(int slot) { return 0x0800 + 0x400 * static_cast<std::size_t>(slot); }
inline std::size_t Upper(int slot) { return 0x2800 + 0x400 * static_cast<std::size_t>(slot); }
inline std::size_t Section(int slot) { return 0x0B20 + 0x400 * static_cast<std::size_t>(slot); }
inline std::size_t CalcLower(int slot) { return 0x1400 + 0x400 * static_cast<std::size_t>(slot); }
inline std::size_t CalcUpper(int slot) { return 0x3400 + 0x400 * static_cast<std::size_t>(slot); }
inline std::size_t CalcSection(int slot) { return 0x1720 + 0x400 * static_cast<std::size_t>(slot); }

inline float F32(const DataImage& image, std::size_t at) { return image.F32(at); }

inline std::uint8_t Mask(std::uint8_t selection, bool fourToo) {
    // Selections 2, 3 and 4 map to bits 0, 1 and 2; 4 counts only when fourToo is set, and
    // everything else gives no bit.
    if (selection == 2) return 0x01;
    if (selection == 3) return 0x02;
    if (selection == 4 && fourToo) return 0x04;
    return 0x00;
}

inline void TwoUnlessTwoOrThree(DataImage& image, std::size_t at) {
    if (image.U8(at) != 2 && image.U8(at) != 3) image.SetU8(at, 2);
}

// B x 0.9 and B x 1.03 for the B values the reference images use.
inline std::pair<std::uint32_t, std::uint32_t> ScaledB(std::uint32_t bBits) {
    // Looks the products up as exact bit patterns instead of multiplying. A reference image with a
    // third B needs its own pair here, or the conversion throws.
    if (bBits == k59_2) return {k53_28, k60_976};
    if (bBits == 0x42480000) return {0x42340000, 0x424E0000};  // 50.0 -> 45.0, 51.5
    throw std::invalid_argument("no reference product for this B");
}

inline void PhCopyAt60(DataImage& image, std::size_t copy) {
    Apply(image, copy, kPhCopy60);
    // Read once, before the byte may be reset: 4 selects 1.5, 5 selects 10.0 and any other value
    // 7.0. Values outside 3 to 6 are then stored as 1, so a 9 ends as 1 with 7.0.
    const std::uint8_t s = image.U8(copy + 0x3A);
    const std::uint32_t a = s == 4 ? k1_5 : s == 5 ? k10_0 : k7_0;
    if (s < 3 || s > 6) image.SetU8(copy + 0x3A, 1);
    image.Write(copy + 0x3B, Le32(a));
    image.Write(copy + 0x3F, Le32(k59_2));
}

inline void PhSharedAt60(DataImage& image, int slot) {
    const std::size_t lower = Lower(slot), section = Section(slot);
    Apply(image, section, kPhShared60);
    // Selection 3 has fixed limits; otherwise they come from the lower copy's values. With 7.0 at
    // 0x3B the second pair becomes 6.0 and 8.0.
    if (image.U8(lower + 0x3A) == 3) {
        image.Write(section + 0x32, Cat({Le32(k41_44), Le32(k60_976)}));
        image.Write(section + 0x3B, Cat({Le32(k6_0), Le32(k8_0)}));
    } else {
        // For a Ph slot PhCopyAt60 has just stored 59.2 here, so the first pair applies; a Co2
        // slot still has its own value, which ScaledB must know.
        const auto [low, high] = ScaledB(image.U32(lower + 0x3F));
        const float a = image.F32(lower + 0x3B);
        image.Write(section + 0x32, Cat({Le32(low), Le32(high)}));
        image.SetF32(section + 0x3B, a - 1.0f);
        image.SetF32(section + 0x3F, a + 1.0f);
    }
    // Tested before the zero is replaced, because the flag records what was there. The lower copy
    // alone decides, yet 168.0 goes into both copies, whatever the upper one held.
    const bool cZero = image.F32(lower + 0x44) == 0.0f;
    image.SetU8(section + 0xB7, cZero ? 0x01 : 0x03);
    if (cZero) {
        image.Write(lower + 0x44, Le32(k168_0));
        image.Write(Upper(slot) + 0x44, Le32(k168_0));
    }
}

inline void OxySharedAt60(DataImage& image, int slot) {
    const std::size_t lower = Lower(slot), section = Section(slot);
    Apply(image, section, kOxyShared60);
    // ModuleSlotAt has already turned a 4 into 3 in the copies, so such a slot gets the limits for
    // 3.
    const std::uint8_t s = image.U8(lower + 0x17);
    const Bytes limits = s == 1   ? Cat({Le32(0xC2C80000), Le32(0xC4610000), Le32(0xC1F00000)})
                         : s == 3 ? Cat({Le32(0xC3BB8000), Le32(0xC4034000), Le32(0xC3610000)})
                                  : Cat({Le32(0xC2480000), Le32(0xC2DC0000), Le32(0xC1F00000)});
    image.Write(section + 0x6C, limits);
    const bool bZero = image.F32(lower + 0x46) == 0.0f;
    image.SetU8(section + 0xB0, bZero ? 0x01 : 0x03);
    if (bZero) {
        image.Write(lower + 0x46, Le32(k168_0));
        image.Write(Upper(slot) + 0x46, Le32(k168_0));
    }
    // Clears the sign bit so that 675.0 and -675.0 both give 0x02.
    const std::uint32_t aMagnitude = image.U32(lower + 0x37) & 0x7FFFFFFF;
    image.SetU8(section + 0xB1, aMagnitude == 0x4428C000 ? 0x02 : 0x03);
}

inline void ModuleSlotAt(DataImage& image, int stage, int slot) {
    const std::size_t copies[] = {Lower(slot), Upper(slot)};
    // Module codes stand 8 bytes apart, so slot 1 is read from 0x2048.
    switch (FamilyOfCode(image.U8(0x2040 + 8 * slot))) {
        case Family::Ph:
            if (stage == 0x60) for (std::size_t c : copies) PhCopyAt60(image, c);
            // Ph slots also take the section changes of Co2. The copies must be done first, since
            // PhSharedAt60 reads 0x3A, 0x3B and 0x3F of the lower copy.
            [[fallthrough]];
        case Family::Co2:
            if (stage == 0x40) Apply(image, Section(slot), kPhShared40);
            if (stage == 0x60) PhSharedAt60(image, slot);
            break;
        case Family::Cond:
            if (stage == 0x40) Apply(image, Section(slot), kCondShared40);
            break;
        case Family::Condi:
            if (stage == 0x40) Apply(image, Section(slot), kCondiShared40);
            break;
        case Family::Oxy:
            for (std::size_t c : copies) {
                if (stage == 0x40) Apply(image, c, kOxyCopy40);
                if (stage == 0x50) Apply(image, c, kOxyCopy50);
                if (stage == 0x60) {
                    Apply(image, c, kOxyCopy60);
                    if (image.U8(c + 0x17) == 4) image.SetU8(c + 0x17, 3);
                }
            }
            if (stage == 0x40) Apply(image, Section(slot), kOxyShared40);
            if (stage == 0x50) Apply(image, Section(slot), kOxyShared50);
            if (stage == 0x60) OxySharedAt60(image, slot);
            break;
        case Family::Out:
            if (stage == 0x40)
                for (std::size_t c : copies) {
                    TwoUnlessTwoOrThree(image, c + 0x27);
                    TwoUnlessTwoOrThree(image, c + 0x9F);
                }
            break;
        case Family::None: break;
    }
}

inline void CalcSlotAt(DataImage& image, int stage, int slot) {
    // Calculation codes are two bytes apart, at 0x2058 and 0x205A. A code other than 129, 130 or
    // 131 matches nothing below and changes nothing.
    const std::uint8_t code = image.U8(0x2058 + 2 * slot);
    for (std::size_t c : {CalcLower(slot), CalcUpper(slot)}) {
        if (code == 129 && stage == 0x40) Apply(image, c, kCalc129Copy40);
        if (code == 129 && stage == 0x50) Apply(image, c, kCalc129Copy50);
        if (code == 129 && stage == 0x60) Apply(image, c, kCalc129Copy60);
        if (code == 130 && stage == 0x40) Apply(image, c, kCalc130Copy40);
        if (code == 131 && stage == 0x60) Apply(image, c, kCalc131Copy60);
    }
    if (code == 131 && stage == 0x60) Apply(image, CalcSection(slot), kCalc131Shared60);
}

inline void DeviceAt(DataImage& image, int stage) {
    if (stage == 0x40) {
        std::uint8_t m32 = Mask(image.U8(0x0063), false);
        std::uint8_t m34 = Mask(image.U8(0x0045), true);
        std::uint8_t m33 = Mask(image.U8(0x0044), true);
        // No bit may be given out twice: m32 keeps its bit, m34 yields to it, and m33 yields to
        // both. Selections 2 at 0x0063, 2 at 0x0045 and 3 at 0x0044 give 1, 1 and 2, then m34
        // drops to 0 and 01 02 00 00 is written.
        if (m34 == m32) m34 = 0;
        if (m33 == m32 || m33 == m34) m33 = 0;
        image.Write(0x2072, Bytes{m32, m33, m34, 0});
        Apply(image, 0x0040, kDeviceBlock40);
        Apply(image, 0x2040, kModuleTable40);
        // Two places in the lower half and the same two 0x2000 higher.
        for (std::size_t at : {0x0160, 0x01D8, 0x2160, 0x21D8}) TwoUnlessTwoOrThree(image, at);
    }
    if (stage == 0x50) Apply(image, 0x2040, kModuleTable50);
    if (stage == 0x60) Apply(image, 0x2040, kModuleTable60);
}

// The stages a stored image of this version needs, applied as the tables
// say, then stamped 6.0 and checksummed as saving does.
inline DataImage Convert(const DataImage& before) {
    DataImage image = before;
    // Joins the low halves of the two digit characters, so '5' and '1' give 0x51.
    const std::uint8_t version = static_cast<std::uint8_t>(((image.U8(2) & 0x0F) << 4) | (image.U8(4) & 0x0F));
    for (int stage : {0x40, 0x50, 0x60}) {
        // An image at 0x41 skips the first stage and runs the other two. One at 0x60 runs none but
        // is still stamped and checksummed.
        if (version >= stage) continue;
        DeviceAt(image, stage);
        for (int slot = 0; slot < 3; ++slot) ModuleSlotAt(image, stage, slot);
        for (int slot = 0; slot < 2; ++slot) CalcSlotAt(image, stage, slot);
    }
    image.SetU8(2, '6');
    image.SetU8(4, '0');
    // Comes last so that the checksum is taken from the finished image, stamp included.
    StoreChecksum(image);
    return image;
}

}  // namespace ref
}  // namespace morvane::testing
