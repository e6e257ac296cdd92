/*
 * Holds the labels of the Changes window and the words of the service record in three languages,
 * and hands out one by its ChangesWindowText value. Rows are matched to the enum by position
 * alone. An & marks the next letter as the access key, and the labels and the copy button of the
 * window use different letters within each language (F, I, H and P in English), which a changed
 * label has to respect. The caption suffix brings its own joint: "-Änderungen" gives
 * "Morvane-Änderungen", " Changes" gives "Morvane Changes".
 */
#include "texts/ChangesWindowTexts.h"

#include "texts/TextTable.h"

namespace morvane {
namespace {

// German, English, French, in the order of ChangesWindowText.
constexpr TextEntry kTexts[] = {
    {"Ä&nderungen anzeigen...", "Show &changes...", "Afficher les &modifications..."},
    {"Zeigen, was die letzte Konvertierung in jeder Datei Feld für Feld geändert hat",
     "See what the last conversion changed in each file, field by field",
     "Voir ce que la dernière conversion a modifié dans chaque fichier, champ par champ"},
    {"-Änderungen", " Changes", " Modifications"},
    {"&Dateien:", "&Files:", "Fic&hiers :"},
    {"F&ilter:", "F&ilter:", "F&iltre :"},
    {"Block oder Text", "Block or text", "Bloc ou texte"},
    {"Ä&nderungen der gewählten Datei:", "C&hanges of the selected file:", "&Modifications du fichier choisi :"},
    {"Block / Feld", "Block / field", "Bloc / champ"},
    {"Art", "Kind", "Type"},
    {"Vorher", "Before", "Avant"},
    {"Nachher", "After", "Après"},
    {"Schritt", "Step", "Étape"},
    {"&Kopieren", "Co&py", "&Copier"},
    {"Nur geprüft, nichts geschrieben: so würde eine Konvertierung die Dateien ändern",
     "Checked only, nothing written: what a conversion would change",
     "Vérifié seulement, rien écrit : ce qu'une conversion modifierait"},
    {"Noch keine Konvertierung, deren Änderungen sich zeigen ließen",
     "No conversion yet whose changes could be shown",
     "Aucune conversion dont les modifications pourraient être affichées"},
    {"Ä&nderungen...", "Chan&ges...", "&Modifications..."},
    {"PDF-Dokument (*.pdf)", "PDF document (*.pdf)", "Document PDF (*.pdf)"},
    {"Servicebericht", "Service record", "Rapport d'intervention"},
    {"Art der Konvertierung", "Kind of run", "Type de conversion"},
    {"Laufwerk", "Drive", "Lecteur"},
    {"Pfade", "Paths", "Chemins"},
    {"Datum und Uhrzeit", "Date and time", "Date et heure"},
    {"Ausführung", "Done", "Exécution"},
    {"nur geprüft, nichts geschrieben", "checked only, nothing written", "vérifié seulement, rien écrit"},
    {"konvertiert", "converted", "converti"},
    {"Rückgängig gemacht", "Undone", "Annulée"},
    {"ja", "yes", "oui"},
    {"nein", "no", "non"},
    {"Morvane-Version", "Morvane version", "Version de Morvane"},
    {"Zähler", "Counters", "Compteurs"},
    {"Dateien", "Files", "Fichiers"},
    {"Pfad", "Path", "Chemin"},
    {"Art", "Kind", "Type"},
    {"Backup", "Backup", "Sauvegarde"},
    {"Parametersatz", "Parameter set", "Jeu de paramètres"},
    {"Seriennummer des Frontgeräts", "Front unit's serial number", "Numéro de série de l'unité avant"},
    {"Datenversion", "Data version", "Version des données"},
    {"Module", "Modules", "Modules"},
    {"Platz ", "Slot ", "Emplacement "},
    {"keine", "none", "aucun"},
    {"Ergebnis", "Outcome", "Résultat"},
    {"Geänderte Felder je Block", "Fields changed per block", "Champs modifiés par bloc"},
    {"keine Änderungen", "no changes", "aucune modification"},
    {"Anhang: alle Änderungen", "Appendix: every change", "Annexe : toutes les modifications"},
    {"Seite %1 von %2", "Page %1 of %2", "Page %1 sur %2"},
    {"Konvertierung ", "Run ", "Conversion "},
    {"nicht im Verlauf aufbewahrt", "not kept in the history", "non conservée dans l'historique"},
    {"Pfade, die übergangen wurden", "Paths passed over", "Chemins ignorés"},
};
// PdfProblems is the last enumerator, with the value 47, so there must be 48 rows. Equal texts
// still need a row each: "Kind" stands once for the window's column and once for the record's
// files, and merging them would shift every row after the second. Only the number is checked here,
// not the order.
static_assert(std::size(kTexts) == static_cast<std::size_t>(ChangesWindowText::PdfProblems) + 1,
              "one entry per ChangesWindowText");

}  // namespace

// Placeholders and access marks come back unchanged: "Page %1 of %2" still holds both marks, so a
// translation has to keep them for the caller to fill.
std::string_view ChangesWindowTexte(ChangesWindowText text, Language language) {
    return TextIn(kTexts, text, language);
}

}  // namespace morvane
