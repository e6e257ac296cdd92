/*
 * Holds the desktop program's extra messages in a constant table, one row per DesktopText and one
 * column per language, and hands out single cells as QString. The position in the table is the
 * only link to the enum, so a new text needs its row at the same place as its enumerator.
 */
#include "gui/DesktopTexts.h"

#include <array>
#include <string_view>

namespace morvane {
namespace {

using Entry = std::array<std::string_view, kLanguageCount>;

// German, English, French, in the order of DesktopText.
constexpr Entry kTexts[] = {
    {"Die Datei ist schreibgeschützt und kann nicht konvertiert werden:\n%1\n\n"
     "Bitte den Schreibschutz der Datei aufheben oder eine andere Datei wählen.",
     "The file is read-only and cannot be converted:\n%1\n\n"
     "Please remove the file's read-only attribute or choose another file.",
     "Le fichier est en lecture seule et ne peut pas être converti :\n%1\n\n"
     "Veuillez retirer la protection en écriture du fichier ou choisir un autre fichier."},
    {"Der Datenträger oder Ordner ist schreibgeschützt, die Datei kann dort nicht gespeichert werden:\n%1\n\n"
     "Bei einer Speicherkarte bitte den Schreibschutzschieber prüfen.",
     "The medium or folder is write-protected, the file cannot be saved there:\n%1\n\n"
     "For a memory card, please check its write-protect switch.",
     "Le support ou le dossier est protégé en écriture, le fichier ne peut pas y être enregistré :\n%1\n\n"
     "Pour une carte mémoire, veuillez vérifier le curseur de protection en écriture."},
};

}  // namespace

// ReadOnlyFolder has the value 1 and so picks the second row. `text` is not range-checked, whereas
// the language passes through LanguageFromIndex before it is used as the column. The %1 is still
// in the result, for the caller to fill in.
QString DesktopTexte(DesktopText text, Language language) {
    const std::string_view chosen = kTexts[static_cast<std::size_t>(text)][static_cast<std::size_t>(
        LanguageFromIndex(static_cast<std::int32_t>(language)))];
    return QString::fromUtf8(chosen.data(), static_cast<qsizetype>(chosen.size()));
}

}  // namespace morvane
