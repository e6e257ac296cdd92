// The file code's reasons as values, and their words: every common system
// code has this program's own words in each language, and every step and
// finding is worded, its figure filled in.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

#include "platform/Files.h"
#include "runs/FileWording.h"

namespace morvane {
namespace {

// The second test loops over this list, so a language missing here goes unchecked there; the first
// test names its languages itself.
constexpr Language kAll[] = {Language::German, Language::English, Language::French};

TEST(FaultValues, EveryCommonSystemCodeHasOwnWordsInEveryLanguage) {
#ifdef _WIN32
    // Windows error codes and errno values are both held as 64-bit numbers, so one loop below
    // serves either system.
    const std::vector<std::int64_t> common = {
        ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION,
        ERROR_LOCK_VIOLATION, ERROR_WRITE_PROTECT,  ERROR_DISK_FULL,     ERROR_HANDLE_DISK_FULL,
        ERROR_NOT_READY,      ERROR_CRC,            ERROR_FILENAME_EXCED_RANGE, ERROR_DIRECTORY,
        ERROR_NOT_SAME_DEVICE, ERROR_TOO_MANY_OPEN_FILES, ERROR_NOT_ENOUGH_MEMORY, ERROR_GEN_FAILURE};
#else
    const std::vector<std::int64_t> common = {ENOENT, ENOTDIR, EISDIR, EACCES, EPERM, EROFS, ENOSPC, EDQUOT,
                                              EIO,    EBUSY,   ETXTBSY, ENAMETOOLONG, ELOOP, EXDEV, EMFILE, ENOMEM};
#endif
    std::set<std::string> english;
    for (const std::int64_t code : common) {
        SCOPED_TRACE(code);
        // Other is the answer for a code without a class of its own, so no code in the list may
        // fall through to it.
        EXPECT_NE(SystemFaultOf(code), SystemFault::Other);
        const std::string de = SystemCodeText(code, Language::German);
        const std::string en = SystemCodeText(code, Language::English);
        const std::string fr = SystemCodeText(code, Language::French);
        EXPECT_FALSE(de.empty() || en.empty() || fr.empty());
        // A text left untranslated, or one system message handed out for every language, would be
        // equal to the English and fail here.
        EXPECT_NE(de, en);
        EXPECT_NE(fr, en);
        english.insert(en);
    }
    // Both lists hold 16 codes, so at least 12 different English texts are needed; a pair like the
    // two disk-full codes of Windows may share one.
    EXPECT_GE(english.size(), common.size() - 4) << "near synonyms may share words, not the list";
    EXPECT_EQ(SystemCodeText(0, Language::German), "");
    // A rarer code: the system's own message, never nothing.
    EXPECT_FALSE(SystemCodeText(12345, Language::French).empty());
}

TEST(FaultValues, EveryStepAndFindingIsWordedOnceWithItsFigure) {
    // The loops cast every integer between the named ends, so a step or condition added after
    // MakeFolder or LinkNotFollowed is tested only once the bound is moved.
    for (int step = static_cast<int>(FileStep::Open); step <= static_cast<int>(FileStep::MakeFolder); ++step)
        for (int condition = static_cast<int>(FileCondition::None);
             condition <= static_cast<int>(FileCondition::LinkNotFollowed); ++condition)
            for (const Language language : kAll) {
                FileError error;
                error.kind = FileError::Kind::System;
                error.step = static_cast<FileStep>(step);
                error.condition = static_cast<FileCondition>(condition);
                error.number = 4096;
                const std::string text = ReasonText(error, language);
                SCOPED_TRACE(text);
                // A percent sign left in the text would be a placeholder nobody filled, and empty
                // brackets a figure or detail that was missing.
                EXPECT_EQ(text.find('%'), std::string::npos);
                EXPECT_EQ(text.find("()"), std::string::npos);
                if (error.condition == FileCondition::TooLarge) {
                    EXPECT_NE(text.find("4096"), std::string::npos);
                }
            }
    // Write protection is said once, without the file code's finding again.
    FileError readOnly;
    // Kind and condition both say read-only here; comparing the whole sentence proves that the
    // second is not appended to the first.
    readOnly.kind = FileError::Kind::WriteProtected;
    readOnly.step = FileStep::Replace;
    readOnly.condition = FileCondition::ReadOnly;
    EXPECT_EQ(ReasonText(readOnly, Language::German), "Datei oder Speicherkarte ist schreibgeschützt");
}

}  // namespace
}  // namespace morvane
