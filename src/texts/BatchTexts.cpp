/*
 * Holds the messages of the batch in three languages and hands out one by its BatchText value. A
 * caller gives the value and the language to BatchTexte, which leaves the choice to TextIn over
 * the constant table. Rows and enumerators are tied only by their position, so a new text goes in
 * at the same place in both. A row that ends in a space is the opening of a longer line: the
 * caller adds the path, folder or reason, so the space has to stay in all three languages.
 */
#include "texts/BatchTexts.h"

#include "texts/TextTable.h"

namespace morvane {
namespace {

// German, English, French, in the order of BatchText.
constexpr TextEntry kTexts[] = {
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
    {"Interner Fehler, Datei nicht geschrieben: ", "Internal error, file not written: ",
     "Erreur interne, fichier non écrit : "},
    {"Grund: ", "Reason: ", "Raison : "},
    {"Datei oder Speicherkarte ist schreibgeschützt", "File or memory card is write-protected",
     "Fichier ou carte mémoire protégé en écriture"},
    {"Datei wurde während der Konvertierung geändert, nichts geschrieben",
     "File changed during the conversion, nothing written",
     "Le fichier a été modifié pendant la conversion, rien n'a été écrit"},
    // Any program that can read the file can hold it: which one is not known.
    {"Datei wird von einem anderen Programm benutzt",
     "File is in use by another program",
     "Fichier utilisé par un autre programme"},
    {"Besitzer oder Gruppe der Datei können nicht beibehalten werden, nichts geschrieben",
     "The file's owner or group cannot be kept, nothing written",
     "Impossible de conserver le propriétaire ou le groupe du fichier, rien n'a été écrit"},
    {"Keine gewöhnliche Datei: ", "Not a regular file: ", "Pas un fichier ordinaire : "},
    {"Kann nicht geprüft werden: ", "Cannot be examined: ", "Impossible d'examiner : "},
    {"Ordner mit Sicherungskopien, nicht durchsucht: ", "Folder of backup copies, not searched: ",
     "Dossier de copies de sauvegarde, non parcouru : "},
    {"Bericht kann nicht geschrieben werden: ", "Report cannot be written: ", "Impossible d'écrire le rapport : "},
    {"Abgebrochen, nicht alle Dateien wurden behandelt", "Interrupted, not every file was treated",
     "Interrompu, tous les fichiers n'ont pas été traités"},
};
// Interrupted is the last enumerator, with the value 19, so the table must have 20 rows; a row
// added or dropped alone stops the build. The count says nothing of the order: two rows exchanged
// would still compile and show each other's message. A new last enumerator has to take the place
// of Interrupted here.
static_assert(std::size(kTexts) == static_cast<std::size_t>(BatchText::Interrupted) + 1,
              "one entry per BatchText, in its order");

}  // namespace

// The text comes back as it stands in the table, so "Not found: " still needs its path from the
// caller.
std::string_view BatchTexte(BatchText text, Language language) { return TextIn(kTexts, text, language); }

}  // namespace morvane
