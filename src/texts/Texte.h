#pragma once

#include <cstdint>
#include <string_view>

namespace morvane {

// Language index: which of the three texts of an entry a reader gets.
enum class Language : std::int32_t { German = 0, English = 1, French = 2 };

inline constexpr int kLanguageCount = 3;
inline constexpr int kTextCount = 61;

// Any stored value other than 1 and 2 means German.
constexpr Language LanguageFromIndex(std::int32_t index) {
    return index == 1 ? Language::English : index == 2 ? Language::French : Language::German;
}

// Entry `entry` (0..60) in `language`, UTF-8. Throws std::out_of_range for an unknown entry.
std::string_view Texte(int entry, Language language);

// The program name is not translated; captions join it to entries 0, 34 and 35.
inline constexpr std::string_view kProgramName = "Morvane";

// Entry numbers, named after their use.
namespace text {
inline constexpr int kTitleSuffix = 0;
inline constexpr int kAboutComment = 1;
inline constexpr int kMenuFile = 2, kMenuFileHint = 3;
inline constexpr int kMenuCard = 4, kMenuCardHint = 5;
inline constexpr int kMenuSingle = 6, kMenuSingleHint = 7;
inline constexpr int kMenuExit = 8, kMenuExitHint = 9;
inline constexpr int kMenuLanguage = 10, kMenuLanguageHint = 11;
inline constexpr int kMenuGerman = 12, kMenuGermanHint = 13;
inline constexpr int kMenuEnglish = 14, kMenuEnglishHint = 15;
inline constexpr int kMenuFrench = 16, kMenuFrenchHint = 17;
inline constexpr int kMenuHelp = 18, kMenuHelpHint = 19;
inline constexpr int kMenuAbout = 20, kMenuAboutHint = 21;
inline constexpr int kOpenFilter = 22;
inline constexpr int kCardGroup = 23, kCardDriveLabel = 24, kCardDriveHint = 25, kCardStartHint = 26;
inline constexpr int kFileStartLabel = 27, kCardStartLabel = 28;
inline constexpr int kFileGroup = 29, kFileEditHint = 30, kBrowse = 31, kBrowseHint = 32, kFileStartHint = 33;
inline constexpr int kAboutCaptionPrefix = 34;
inline constexpr int kResultsCaptionSuffix = 35;
inline constexpr int kResultsHeading = 36;
inline constexpr int kCountTotal = 37, kCountBackups = 38, kCountParameterSets = 39;
inline constexpr int kCountUpToDate = 40, kCountConverted = 41, kCountFailed = 42;
inline constexpr int kClose = 43, kDetails = 44;
inline constexpr int kBackupLine = 45, kParameterSetLine = 46, kSerialNo = 47, kNoModule = 48;
inline constexpr int kErrorInFile = 49, kErrorConverting = 50, kErrorSaving = 51, kConversionOk = 52;
inline constexpr int kNoFilesFound = 53, kAlreadyCurrent = 54, kConversionSuccessful = 55;
inline constexpr int kFileNotFound = 56, kWrongLength = 57, kChecksumError = 58, kFormatError = 59;
inline constexpr int kWriteError = 60;
}  // namespace text

}  // namespace morvane
