/*
 * Lists what a conversion changes in an image and words each change for display. The content is
 * first treated in memory as a check, and only a file that would convert goes on to be compared.
 * The comparison runs twice over the image: once along the fields the conversion writes, then over
 * the differing bytes those fields leave uncovered, and both results are sorted into one list by
 * offset. The formatting functions work on single entries of that list and keep no state. Grouping
 * by block hands out pointers into the list, so the list has to outlive the groups.
 */
#include "runs/Changes.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "texts/ChangesTexts.h"

namespace morvane {
namespace {

// A Group leaves the switch and ends as Raw, the kind whose bytes are shown as hex instead of
// being decoded.
ChangeKind KindOf(FieldKind kind) {
    switch (kind) {
        case FieldKind::Byte: return ChangeKind::Byte;
        case FieldKind::U16: return ChangeKind::U16;
        case FieldKind::U32: return ChangeKind::U32;
        case FieldKind::Single: return ChangeKind::Single;
        case FieldKind::Text: return ChangeKind::Text;
        case FieldKind::Group: break;  // listed as its members, never as a whole
    }
    return ChangeKind::Raw;
}

// Cuts trailing tabs and blanks only; those at the front or inside the label stay.
std::string TrimmedLabel(std::string_view label) {
    while (!label.empty() && (label.back() == '\t' || label.back() == ' ')) label.remove_suffix(1);
    return std::string(label);
}

bool IsModulePlace(FieldPlace place) {
    return place == FieldPlace::ModuleRecordLower || place == FieldPlace::ModuleRecordUpper ||
           place == FieldPlace::ModuleShared;
}

bool IsCalcPlace(FieldPlace place) {
    return place == FieldPlace::CalcRecordLower || place == FieldPlace::CalcRecordUpper ||
           place == FieldPlace::CalcShared;
}

std::string SlotLabel(FieldPlace place, int slot, const HeaderSummary& header, Language language) {
    // Must come before the lookups below: device-level blocks carry slot -1, which would index in
    // front of the arrays. The upper bound is not tested, so a slot has to be one the header's
    // tables hold.
    if (slot < 0) return {};
    if (IsModulePlace(place)) return TrimmedLabel(ModuleLabel(header.modules[slot].code));
    if (IsCalcPlace(place)) return CalcLabel(header.calcCodes[slot], language);
    return {};
}

// The slot is -1 where the place is not divided into slots.
struct PlaceAt {
    FieldPlace place;
    int slot;
};

// The block an image offset lies in, for changed bytes no field names.
PlaceAt PlaceOf(std::size_t at) {
    using namespace block;
    // kMinorDigit is itself a header byte, so this bound is inclusive; the ranges below are
    // half-open and leave out the byte at start plus size.
    if (at <= kMinorDigit) return {FieldPlace::Header, -1};
    if (at >= kDeviceBlock && at < kDeviceBlock + kDeviceBlockSize) return {FieldPlace::DeviceBlock, -1};
    if (at >= kModuleTable && at < kModuleTable + kModuleTableSize) return {FieldPlace::ModuleTable, -1};
    if (at >= kGeneralRecordLower && at < kGeneralRecordLower + kGeneralRecordSize)
        return {FieldPlace::GeneralRecordLower, -1};
    if (at >= kGeneralRecordUpper && at < kGeneralRecordUpper + kGeneralRecordSize)
        return {FieldPlace::GeneralRecordUpper, -1};
    for (int slot = 0; slot < kModuleSlots; ++slot) {
        if (at >= ModuleSharedSection(slot) && at < ModuleSharedSection(slot) + kSharedSectionSize)
            return {FieldPlace::ModuleShared, slot};
        if (at >= ModuleRecordLower(slot) && at < ModuleRecordLower(slot) + kRecordSize)
            return {FieldPlace::ModuleRecordLower, slot};
        if (at >= ModuleRecordUpper(slot) && at < ModuleRecordUpper(slot) + kRecordSize)
            return {FieldPlace::ModuleRecordUpper, slot};
    }
    for (int slot = 0; slot < kCalcSlots; ++slot) {
        if (at >= CalcSharedSection(slot) && at < CalcSharedSection(slot) + kSharedSectionSize)
            return {FieldPlace::CalcShared, slot};
        if (at >= CalcRecordLower(slot) && at < CalcRecordLower(slot) + kRecordSize)
            return {FieldPlace::CalcRecordLower, slot};
        if (at >= CalcRecordUpper(slot) && at < CalcRecordUpper(slot) + kRecordSize)
            return {FieldPlace::CalcRecordUpper, slot};
    }
    // Bytes between or behind the known blocks end up here, so every offset gets a place.
    return {FieldPlace::Other, -1};
}

// Copies the bytes, so a change stays valid after the images it was taken from are gone.
std::vector<std::uint8_t> BytesAt(const DataImage& image, std::size_t offset, std::size_t width) {
    const auto span = image.Span(offset, width);
    return {span.begin(), span.end()};
}

std::uint32_t LittleEndian(const std::vector<std::uint8_t>& bytes) {
    std::uint32_t value = 0;
    // Runs from the last byte to the first, so the first ends lowest: 8E 0B gives 0x0B, then
    // 0x0B8E, which is 2958. The index is tested before it is decremented, which ends the loop at
    // zero without using a wrapped value. No bytes give 0; of more than four, only the first four
    // remain.
    for (std::size_t i = bytes.size(); i-- > 0;) value = (value << 8) | bytes[i];
    return value;
}

// Exact for whole numbers (2141192192, not the shortest 2141192200), shortest
// round trip otherwise.
std::string SingleText(float value) {
    // NaN and the infinities are taken out first so that they get these fixed spellings and not
    // those of the library.
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
    // Below this limit a whole number has at most 15 digits, which fits the buffer with sign and
    // terminator. Larger ones take the shortest form below.
    if (value == std::trunc(value) && std::fabs(value) < 1e15f) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.0f", static_cast<double>(value));
        return buffer;
    }
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars writes no terminator, so the end of the text comes from the returned pointer.
    return std::string(buffer, result.ptr);
}

std::string TextOf(const std::vector<std::uint8_t>& bytes) {
    std::string text;
    for (std::uint8_t byte : bytes) {
        // Control characters become visible escapes, a zero byte "\x00", so the value stays on one
        // line. All other bytes are converted from code page 1252.
        if (byte < 0x20 || byte == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            text += escaped;
        } else {
            text += Cp1252Char(byte);
        }
    }
    return text;
}

}  // namespace

// The kind decides which alternative the result holds, and FieldValueText relies on that to choose
// its format.
FieldValue DecodeField(ChangeKind kind, const std::vector<std::uint8_t>& bytes) {
    switch (kind) {
        case ChangeKind::Byte:
        case ChangeKind::U16:
        case ChangeKind::U32: return LittleEndian(bytes);
        // The bits are assembled as a number first and then reinterpreted, so the host's byte
        // order plays no part: CD CC 6C 42 becomes 0x426CCCCD, which is 59.2. Four bytes are
        // expected.
        case ChangeKind::Single: return std::bit_cast<float>(LittleEndian(bytes));
        case ChangeKind::Text: return TextOf(bytes);
        case ChangeKind::Raw: break;
    }
    return std::monostate{};
}

std::string HexText(const std::vector<std::uint8_t>& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (std::uint8_t byte : bytes) {
        // The high half comes first, so 0x3B gives "3b".
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0x0F];
    }
    return hex;
}

std::string FieldValueText(ChangeKind kind, const std::vector<std::uint8_t>& bytes) {
    const FieldValue value = DecodeField(kind, bytes);
    if (const auto* number = std::get_if<std::uint32_t>(&value)) return std::to_string(*number);
    if (const auto* single = std::get_if<float>(&value)) return SingleText(*single);
    // The quotes make an empty text and blanks at its ends visible.
    if (const auto* text = std::get_if<std::string>(&value)) return "\"" + *text + "\"";
    // Reached when DecodeField returned no value, as it does for Raw.
    return HexText(bytes);
}

// The groups point into `changes`: the vector must stay alive and unmodified while they are used,
// so a temporary must not be passed.
std::vector<ChangeGroup> GroupByBlock(const std::vector<FieldChange>& changes) {
    std::vector<ChangeGroup> groups;
    for (const FieldChange& change : changes) {
        // Searches all groups, not just the latest, so a block whose changes are interrupted by
        // another block's still gets a single group.
        auto group = std::find_if(groups.begin(), groups.end(), [&](const ChangeGroup& g) {
            return g.place == change.place && g.slot == change.slot;
        });
        // The insertion may move the groups in memory, so the iterator is taken anew from its
        // result.
        if (group == groups.end()) group = groups.insert(groups.end(), {change.place, change.slot, {}});
        group->changes.push_back(&change);
    }
    return groups;
}

std::string BlockTitle(FieldPlace place, int slot, const std::string& label, Language language) {
    using T = ChangesText;
    auto text = [&](T t) { return std::string(ChangesTexte(t, language)); };
    auto slotTitle = [&](T which, T part) {
        // The slot number is shown as stored, counting from 0, and follows the text with no
        // separator added here.
        std::string title = text(which) + std::to_string(slot);
        if (!label.empty()) title += " (" + label + ")";
        return title + ", " + text(part);
    };
    switch (place) {
        case FieldPlace::Header: return text(T::BlockHeader);
        case FieldPlace::DeviceBlock: return text(T::BlockDeviceBlock);
        case FieldPlace::ModuleTable: return text(T::BlockModuleTable);
        case FieldPlace::GeneralRecordLower: return text(T::BlockGeneralLower);
        case FieldPlace::GeneralRecordUpper: return text(T::BlockGeneralUpper);
        case FieldPlace::ModuleRecordLower: return slotTitle(T::BlockModuleSlot, T::PartRecordLower);
        case FieldPlace::ModuleRecordUpper: return slotTitle(T::BlockModuleSlot, T::PartRecordUpper);
        case FieldPlace::ModuleShared: return slotTitle(T::BlockModuleSlot, T::PartShared);
        case FieldPlace::CalcRecordLower: return slotTitle(T::BlockCalcSlot, T::PartRecordLower);
        case FieldPlace::CalcRecordUpper: return slotTitle(T::BlockCalcSlot, T::PartRecordUpper);
        case FieldPlace::CalcShared: return slotTitle(T::BlockCalcSlot, T::PartShared);
        case FieldPlace::Other: break;
    }
    return text(T::BlockOther);
}

std::string_view KindWord(ChangeKind kind, Language language) {
    // Indexed by the enum's value, so the words must stand in the order of ChangeKind.
    constexpr ChangesText kWords[] = {ChangesText::KindByte,   ChangesText::KindU16,  ChangesText::KindU32,
                                      ChangesText::KindSingle, ChangesText::KindText, ChangesText::KindRaw};
    return ChangesTexte(kWords[static_cast<std::size_t>(kind)], language);
}

std::string StageCode(int stage) {
    // Stage 0 stands for no stage and gives an empty text, not "0x00".
    if (stage == 0) return {};
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "0x%02X", static_cast<unsigned>(stage));
    return buffer;
}

std::string StepWords(const FieldChange& change, Language language) {
    // Has to be asked before the stage: Raw changes also have stage 0 and would otherwise be
    // described as written on saving.
    if (change.step.empty()) return {};
    if (change.stage == 0) return change.step + ", " + std::string(ChangesTexte(ChangesText::OnSaving, language));
    return change.step + ", " + StageCode(change.stage);
}

std::string ImageOffsetText(std::size_t offset) {
    char buffer[16];
    // Pads to at least four digits: 0xC3B becomes "0x0C3B".
    std::snprintf(buffer, sizeof buffer, "0x%04zX", offset);
    return buffer;
}

std::string BlockOffsetText(const FieldChange& change) {
    using namespace block;
    std::size_t start = 0;
    switch (change.place) {
        case FieldPlace::DeviceBlock: start = kDeviceBlock; break;
        case FieldPlace::ModuleTable: start = kModuleTable; break;
        case FieldPlace::GeneralRecordLower: start = kGeneralRecordLower; break;
        case FieldPlace::GeneralRecordUpper: start = kGeneralRecordUpper; break;
        case FieldPlace::ModuleRecordLower: start = ModuleRecordLower(change.slot); break;
        case FieldPlace::ModuleRecordUpper: start = ModuleRecordUpper(change.slot); break;
        case FieldPlace::ModuleShared: start = ModuleSharedSection(change.slot); break;
        case FieldPlace::CalcRecordLower: start = CalcRecordLower(change.slot); break;
        case FieldPlace::CalcRecordUpper: start = CalcRecordUpper(change.slot); break;
        case FieldPlace::CalcShared: start = CalcSharedSection(change.slot); break;
        // These two keep start 0, so the offset shown is the image offset itself.
        case FieldPlace::Header:
        case FieldPlace::Other: break;
    }
    char buffer[16];
    // The change must not lie in front of its block's start, or the unsigned difference wraps.
    // With a start of 0xC00, offset 0xC3B gives "+0x3B"; larger differences simply take more
    // digits.
    std::snprintf(buffer, sizeof buffer, "+0x%02zX", change.offset - start);
    return buffer;
}

const char* PlaceCode(FieldPlace place) {
    constexpr const char* kCodes[] = {"header",
                                      "deviceBlock",
                                      "moduleTable",
                                      "generalRecordLower",
                                      "generalRecordUpper",
                                      "moduleRecordLower",
                                      "moduleRecordUpper",
                                      "moduleShared",
                                      "calcRecordLower",
                                      "calcRecordUpper",
                                      "calcShared",
                                      "other"};
    // Catches a place added or removed without its code, but not a changed order: the codes must
    // follow the enum.
    static_assert(std::size(kCodes) == static_cast<std::size_t>(FieldPlace::Other) + 1);
    // The array is local, but the pointer leads to a string literal and stays valid after the
    // return.
    return kCodes[static_cast<std::size_t>(place)];
}

const char* KindCode(ChangeKind kind) {
    constexpr const char* kCodes[] = {"byte", "u16", "u32", "single", "text", "raw"};
    // Checks the number of codes only; their order has to match ChangeKind.
    static_assert(std::size(kCodes) == static_cast<std::size_t>(ChangeKind::Raw) + 1);
    return kCodes[static_cast<std::size_t>(kind)];
}

std::vector<FieldChange> ChangesBetween(const DataImage& before, const DataImage& after, const HeaderSummary& header,
                                        std::uint8_t versionCode, Language language) {
    std::vector<FieldChange> changes;
    std::vector<bool> named(kImageSize, false);
    for (const WrittenField& field : WrittenFields(header, versionCode)) {
        // Marks the field's bytes so that the second pass leaves them out and no byte is listed
        // both as a field and as Raw. Each field must end within the image, as `named` has no room
        // beyond it.
        for (std::size_t at = field.offset; at < field.end(); ++at) named[at] = true;
        // A field written with the value it already had is no change.
        if (std::equal(before.Span(field.offset, field.width).begin(), before.Span(field.offset, field.width).end(),
                       after.Span(field.offset, field.width).begin()))
            continue;
        // Holds the whole field even if only one of its bytes differs, so that both values can be
        // decoded.
        changes.push_back({field.place, field.slot, SlotLabel(field.place, field.slot, header, language), field.offset,
                           KindOf(field.kind), BytesAt(before, field.offset, field.width),
                           BytesAt(after, field.offset, field.width), field.step, field.stage});
    }
    // What no field names: runs of changed bytes, cut where the block changes.
    for (std::size_t at = 0; at < kImageSize;) {
        // The loop header does not advance, so each path has to: by one byte here, past the whole
        // run below.
        if (named[at] || before.U8(at) == after.U8(at)) {
            ++at;
            continue;
        }
        const PlaceAt place = PlaceOf(at);
        std::size_t end = at + 1;
        // A run ends at a named byte, an equal byte or a new block or slot. If bytes 10 to 12 and
        // 14 differ within one block, the result is one run of three bytes and one of a single
        // byte. Staying in one block keeps the place and block offset true for the whole run.
        while (end < kImageSize && !named[end] && before.U8(end) != after.U8(end) &&
               PlaceOf(end).place == place.place && PlaceOf(end).slot == place.slot)
            ++end;
        changes.push_back({place.place,
                           place.slot,
                           SlotLabel(place.place, place.slot, header, language),
                           at,
                           ChangeKind::Raw,
                           BytesAt(before, at, end - at),
                           BytesAt(after, at, end - at),
                           {},
                           0});
        at = end;
    }
    // Raw runs were appended behind all the fields, so only sorting brings the list into image
    // order. Being stable, it leaves fields with the same offset in the order WrittenFields gave
    // them.
    std::stable_sort(changes.begin(), changes.end(),
                     [](const FieldChange& a, const FieldChange& b) { return a.offset < b.offset; });
    return changes;
}

ContentChanges ChangesOfContent(const FileContent& content, Language language) {
    ContentChanges result{TreatContent(content, Treatment::Check, language), {}};
    // For any other outcome the list stays empty and the caller reads the reason from `treated`.
    if (result.treated.outcome != FileOutcome::WouldConvert) return result;
    DataImage original;
    // Takes just the image part; bytes behind it are not compared. The content must hold at least
    // kImageSize bytes, so this waits until the outcome is known.
    original.Write(0, content.bytes.first(kImageSize));
    result.changes = ChangesBetween(original, result.treated.image, result.treated.facts.header,
                                    result.treated.facts.header.versionCode, language);
    return result;
}

}  // namespace morvane
