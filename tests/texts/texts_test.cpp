/*
 * Checks the two text tables, looked up by entry and language through Texte and DesktopTexte. Some
 * tests walk whole tables for gaps, while others pin exact wording, edge characters and entries
 * shared between languages. The tests share only the constant language list and can run in any
 * order.
 */
#include <gtest/gtest.h>

#include "texts/DesktopTexts.h"
#include "texts/Texte.h"

namespace morvane {
namespace {

// The table-wide loops take their languages from here, so one missing from this list goes
// unchecked.
constexpr Language kAll[] = {Language::German, Language::English, Language::French};

TEST(Texte, EveryEntryInEveryLanguage) {
    for (int entry = 0; entry < kTextCount; ++entry)
        for (Language language : kAll) EXPECT_FALSE(Texte(entry, language).empty()) << entry;
    // 61 and -1 must lie outside the table. If kTextCount grew past 61, the loop above would need
    // a text at 61 while this line still demands a throw.
    EXPECT_THROW(Texte(61, Language::German), std::out_of_range);
    EXPECT_THROW(Texte(-1, Language::German), std::out_of_range);
}

// A translation that lost its %1 would show the path nowhere, or a literal "%1".
TEST(DesktopTexte, EveryEntryInEveryLanguageWithTheSamePlaceholders) {
    // ProgressStopping serves as the upper bound, so an enumerator placed after it is not visited.
    for (int entry = 0; entry <= static_cast<int>(DesktopText::ProgressStopping); ++entry) {
        const auto text = static_cast<DesktopText>(entry);
        // Records presence only, not order or number: "%1: %2" and "%2 (%1)" both give {true,
        // true}, so a translation may reorder its placeholders.
        const auto marks = [](std::string_view s) {
            return std::pair{s.find("%1") != s.npos, s.find("%2") != s.npos};
        };
        for (Language language : kAll) {
            EXPECT_FALSE(DesktopTexte(text, language).empty()) << entry;
            EXPECT_EQ(marks(DesktopTexte(text, language)), marks(DesktopTexte(text, Language::German))) << entry;
        }
    }
    EXPECT_EQ(DesktopTexte(DesktopText::ProgressCancel, Language::French), "&Annuler");
}

TEST(Texte, SpacesSeparatorsAndLineBreaksArePartOfTheTexts) {
    EXPECT_EQ(Texte(0, Language::German), " - Konvertierungstool");
    EXPECT_EQ(Texte(23, Language::French), " Convertir la carte mémoire ");
    EXPECT_EQ(Texte(29, Language::English), " Convert single file ");
    // The trailing space must survive in each translation of these entries; trimming one fails
    // here.
    for (int entry : {34, 45, 46, 47, 49, 50, 51})
        for (Language language : kAll) EXPECT_EQ(Texte(entry, language).back(), ' ') << entry;
    EXPECT_EQ(Texte(35, Language::German), "-Ergebnisse");
    EXPECT_EQ(Texte(35, Language::English), " Results");
    EXPECT_EQ(Texte(35, Language::French), " Résultats");
    EXPECT_EQ(Texte(54, Language::German), "keine Konvertierung notwendig,\r\nVersion ist aktuell");
    EXPECT_EQ(Texte(9, Language::German), "Beenden|Programm beenden");
    EXPECT_EQ(Texte(22, Language::German).back(), '*');
    EXPECT_EQ(Texte(22, Language::English).back(), '|');
    EXPECT_EQ(Texte(50, Language::German), "Fehler bei der Konvertierung in ");
    EXPECT_EQ(Texte(1, Language::French),
              "Outil de conversion pour fichiers de sauvegarde et séquences de paramètres sur la carte SmartMedia. "
              "Conversion de ARDUNE Version 3.x à 6.0");
}

TEST(Texte, SomeTextsAreTheSameInEveryLanguage) {
    for (int entry : {13, 15, 17, 44}) {
        EXPECT_EQ(Texte(entry, Language::German), Texte(entry, Language::English)) << entry;
        EXPECT_EQ(Texte(entry, Language::German), Texte(entry, Language::French)) << entry;
    }
    // German is left out of this pair: only English and French are required to match.
    EXPECT_EQ(Texte(32, Language::English), Texte(30, Language::English));
    EXPECT_EQ(Texte(32, Language::French), Texte(30, Language::French));
}

TEST(Texte, LanguageIndexOutsideTheMenuMeansGerman) {
    EXPECT_EQ(LanguageFromIndex(0), Language::German);
    EXPECT_EQ(LanguageFromIndex(1), Language::English);
    EXPECT_EQ(LanguageFromIndex(2), Language::French);
    // Indexes past either end, here 5 and -1, fall back to German instead of throwing as Texte
    // does.
    EXPECT_EQ(LanguageFromIndex(5), Language::German);
    EXPECT_EQ(LanguageFromIndex(-1), Language::German);
}

}  // namespace
}  // namespace morvane
