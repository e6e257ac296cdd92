#include "texts/BatchTexts.h"

#include <array>

namespace morvane {
namespace {

using Entry = std::array<std::string_view, kLanguageCount>;

// German, English, French, in the order of BatchText.
constexpr Entry kTexts[] = {
    {"Prüfung: Datei würde konvertiert (nichts geschrieben)", "Check: file would be converted (nothing written)",
     "Contrôle : le fichier serait converti (rien n'a été écrit)"},
    {"Konvertierung notwendig", "Conversion required", "Conversion nécessaire"},
    {"Sicherungskopie fehlgeschlagen, Datei nicht konvertiert: ", "Backup copy failed, file not converted: ",
     "Échec de la copie de sauvegarde, fichier non converti : "},
    {"Datei kann nicht geöffnet werden (kein Zugriff oder in Gebrauch)", "File cannot be opened (no access or in use)",
     "Impossible d'ouvrir le fichier (accès refusé ou fichier utilisé)"},
    {"Nicht gefunden: ", "Not found: ", "Introuvable : "},
    {"Keine Datendateien (*.par, *.set) in ", "No data files (*.par, *.set) in ",
     "Aucun fichier de données (*.par, *.set) dans "},
    {"Ordner kann nicht gelesen werden: ", "Folder cannot be read: ", "Impossible de lire le dossier : "},
    {"Datei existiert bereits, nichts geschrieben: ", "File exists already, nothing written: ",
     "Le fichier existe déjà, rien n'a été écrit : "},
    {"Datei kann nicht geschrieben werden: ", "File cannot be written: ", "Impossible d'écrire le fichier : "},
};

}  // namespace

std::string_view BatchTexte(BatchText text, Language language) {
    return kTexts[static_cast<std::size_t>(text)][static_cast<std::size_t>(LanguageFromIndex(static_cast<std::int32_t>(language)))];
}

}  // namespace morvane
