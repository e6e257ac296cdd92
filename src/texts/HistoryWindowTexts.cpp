#include "texts/HistoryWindowTexts.h"

#include "texts/TextTable.h"

namespace morvane {
namespace {

// German, English, French, in the order of HistoryWindowText.
constexpr TextEntry kTexts[] = {
    {"&Verlauf...", "&History...", "&Historique..."},
    {"Verlauf|Die aufbewahrten Konvertierungen ansehen und einzeln rückgängig machen",
     "History|See the conversions kept and undo any one of them",
     "Historique|Voir les conversions conservées et annuler l'une d'elles"},
    {"-Verlauf", " History", " Historique"},
    {"&Konvertierungen im Verlauf, die neueste zuerst:", "Conversions in the &history, newest first:",
     "&Conversions de l'historique, la plus récente en premier :"},
    {"Zeit", "Time", "Date et heure"},
    {"Art", "Kind", "Type"},
    {"Laufwerk oder Pfade", "Drive or paths", "Lecteur ou chemins"},
    {"Dateien", "Files", "Fichiers"},
    {"Zustand", "State", "État"},
    {"Speicherkarte", "Memory card", "Carte mémoire"},
    {"Einzelne Datei", "Single file", "Fichier individuel"},
    {"Mehrere Dateien", "Several files", "Plusieurs fichiers"},
    {"nicht rückgängig gemacht", "not undone", "non annulée"},
    {"&Dateien der gewählten Konvertierung:", "&Files of the selected conversion:",
     "F&ichiers de la conversion sélectionnée :"},
    {"Datei", "File", "Fichier"},
    {"kann wiederhergestellt werden", "can be restored", "peut être restauré"},
    {"wiederhergestellt", "restored", "restauré"},
    {"seitdem geändert", "changed since", "modifié depuis"},
    {"fehlt", "missing", "introuvable"},
    {"kann nicht geprüft werden (kein Zugriff, in Gebrauch oder Kopie beschädigt)",
     "cannot be checked (no access, in use or copy damaged)",
     "vérification impossible (accès refusé, fichier utilisé ou copie endommagée)"},
    {"Dateien werden geprüft...", "Checking the files...", "Vérification des fichiers..."},
    {"&Rückgängig machen", "&Undo", "&Annuler la conversion"},
    {"&Filter:", "Fi&lter:", "Fi&ltre :"},
    {"Zeigt nur die Konvertierungen und Dateien, in deren Zeile dieser Text vorkommt",
     "Shows only the conversions and files whose line holds this text",
     "N'affiche que les conversions et les fichiers dont la ligne contient ce texte"},
};
static_assert(std::size(kTexts) == static_cast<std::size_t>(HistoryWindowText::FilterHint) + 1,
              "one entry per HistoryWindowText");

}  // namespace

// Falls back to German for an unknown language value, where Texte would throw.
std::string_view HistoryWindowTexte(HistoryWindowText text, Language language) {
    return TextIn(kTexts, text, language);
}

}  // namespace morvane
