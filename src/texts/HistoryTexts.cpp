#include "texts/HistoryTexts.h"

#include "texts/TextTable.h"

namespace morvane {
namespace {

// German, English, French, in the order of HistoryText.
constexpr TextEntry kTexts[] = {
    {"Letzte Konvertierung &rückgängig machen", "&Undo last conversion", "&Annuler la dernière conversion"},
    {"Letzte Konvertierung rückgängig machen|Die Originaldateien der letzten Konvertierung zurückschreiben",
     "Undo last conversion|Put back the original files of the last conversion",
     "Annuler la dernière conversion|Remettre les fichiers d'origine de la dernière conversion"},
    {"Original konnte nicht im Verlauf aufbewahrt werden, Datei nicht konvertiert: ",
     "Original could not be kept in the history, file not converted: ",
     "Impossible de conserver l'original dans l'historique, fichier non converti : "},
    {"Speicherkarte ", "Memory card ", "Carte mémoire "},
    {"Einzelne Datei ", "Single file ", "Fichier individuel "},
    {"Mehrere Dateien: ", "Several files: ", "Plusieurs fichiers : "},
    {"%1 Datei(en)", "%1 file(s)", "%1 fichier(s)"},
    {"%1, %2, %3", "%1, %2, %3", "%1, %2, %3"},
    {"Diese Konvertierung rückgängig machen und die Originaldateien zurückschreiben?\n\n%1",
     "Undo this conversion and put the original files back?\n\n%1",
     "Annuler cette conversion et remettre les fichiers d'origine ?\n\n%1"},
    {"Wiederhergestellt: ", "Restored: ", "Restauré : "},
    {"Bereits wiederhergestellt: ", "Already restored: ", "Déjà restauré : "},
    {"Seit der Konvertierung geändert, nicht angetastet: ", "Changed since the conversion, left alone: ",
     "Modifié depuis la conversion, laissé tel quel : "},
    {"Nicht mehr vorhanden, nicht wiederhergestellt: ", "Missing, not restored: ", "Introuvable, non restauré : "},
    {"Kopie im Verlauf fehlt oder ist beschädigt, nicht angetastet: ",
     "Copy in the history missing or damaged, left alone: ",
     "Copie de l'historique manquante ou endommagée, laissé tel quel : "},
    {"Datei kann nicht geöffnet werden (kein Zugriff oder in Gebrauch), nicht angetastet: ",
     "File cannot be opened (no access or in use), left alone: ",
     "Impossible d'ouvrir le fichier (accès refusé ou fichier utilisé), laissé tel quel : "},
    {"Datei kann nicht geschrieben werden, nicht wiederhergestellt: ", "File cannot be written, not restored: ",
     "Impossible d'écrire le fichier, non restauré : "},
    {"%1 von %2 Datei(en) wiederhergestellt", "%1 of %2 file(s) restored", "%1 fichier(s) sur %2 restauré(s)"},
    {"Keine Konvertierung zum Rückgängigmachen", "No conversion to undo", "Aucune conversion à annuler"},
    {"Lauf nicht im Verlauf gefunden: ", "Run not found in the history: ", "Exécution introuvable dans l'historique : "},
    {"Verlauf konnte nicht aktualisiert werden: ", "The history could not be updated: ",
     "Impossible de mettre à jour l'historique : "},
    {"rückgängig gemacht", "undone", "annulée"},
    {"teilweise rückgängig gemacht (%1 von %2)", "partly undone (%1 of %2)", "annulée en partie (%1 sur %2)"},
    {"Keine Konvertierungen im Verlauf: ", "No conversions in the history: ", "Aucune conversion dans l'historique : "},
    {"Verlauf: ", "History: ", "Historique : "},
    {"Konvertierung rückgängig machen", "Undo conversion", "Annuler la conversion"},
    {"Lauf %1 wird bereits rückgängig gemacht, nichts geändert; später erneut versuchen",
     "Run %1 is being undone by another Morvane, nothing changed; try again later",
     "L'exécution %1 est déjà en cours d'annulation, rien n'a été modifié ; réessayer plus tard"},
    {"Lauf %1 konnte nicht für das Rückgängigmachen gesperrt werden, nichts geändert",
     "Run %1 could not be locked for the undo, nothing changed",
     "Impossible de verrouiller l'exécution %1 pour l'annulation, rien n'a été modifié"},
    {"Lauf %1 läuft noch, nichts geändert; nach seinem Ende erneut versuchen",
     "Run %1 is still running, nothing changed; try again when it has ended",
     "L'exécution %1 est encore en cours, rien n'a été modifié ; réessayer après sa fin"},
    {"beschädigt, übergangen", "damaged, passed over", "endommagée, ignorée"},
    {"Verlauf wird nicht gelesen, der Ordner ist nicht vertrauenswürdig: %1 (%2)",
     "History not read, its folder cannot be trusted: %1 (%2)",
     "Historique non lu, son dossier n'est pas fiable : %1 (%2)"},
    {"%1 ältere(r) Lauf/Läufe aus dem Verlauf entfernt, um innerhalb von %2 zu bleiben",
     "%1 older run(s) removed from the history to stay within %2",
     "%1 exécution(s) plus ancienne(s) retirée(s) de l'historique pour rester sous %2"},
    {"Lauf %1 ist beschädigt und wird übergangen, nichts geändert: ", "Run %1 is damaged and passed over, nothing changed: ",
     "L'exécution %1 est endommagée et ignorée, rien n'a été modifié : "},
    {"run.json ist leer", "run.json is empty", "run.json est vide"},
    {"run.json endet in seiner ersten Zeile", "run.json ends inside its first line",
     "run.json s'arrête dans sa première ligne"},
    {"teilweise beschädigt: Zeile(n) %1 von run.json nicht lesbar", "partly damaged: line(s) %1 of run.json cannot be read",
     "endommagée en partie : ligne(s) %1 de run.json illisible(s)"},
    {"Zeile %1 des Verlaufs nicht lesbar, was sie nennt, wird nicht wiederhergestellt: ",
     "Line %1 of the record cannot be read, whatever it names is not restored: ",
     "Ligne %1 de l'historique illisible, ce qu'elle désigne n'est pas restauré : "},
    {"%1 von %2 lesbaren Datei(en) wiederhergestellt, %3 Zeile(n) des Verlaufs nicht lesbar",
     "%1 of %2 readable file(s) restored, %3 line(s) of the record cannot be read",
     "%1 fichier(s) lisible(s) sur %2 restauré(s), %3 ligne(s) de l'historique illisible(s)"},
    {"Wiederhergestellt, noch nicht auf den Datenträger geschrieben: ",
     "Restored, not yet flushed to the medium: ", "Restauré, pas encore écrit sur le support : "},
    {"  geschrieben (über einen symbolischen Link) nach: ", "  written (through a symbolic link) to: ",
     "  écrit (par un lien symbolique) dans : "},
    {"Abgebrochen: %1 Datei(en) noch nicht behandelt; den Lauf erneut rückgängig machen, um ihn abzuschließen",
     "Cancelled: %1 file(s) not yet handled; undo the run again to finish it",
     "Interrompu : %1 fichier(s) pas encore traité(s) ; annuler à nouveau l'exécution pour la terminer"},
    {"%1 ältere(r) Lauf/Läufe aus dem Verlauf entfernt; er belegt %2, mehr als seine Grenze von %3, um die letzten "
     "%4 nicht rückgängig gemachten Lauf/Läufe zu behalten",
     "%1 older run(s) removed from the history; it holds %2, over its limit of %3, to keep the last %4 run(s) not undone",
     "%1 exécution(s) plus ancienne(s) retirée(s) de l'historique ; il occupe %2, au-delà de sa limite de %3, pour "
     "garder les %4 dernière(s) exécution(s) non annulée(s)"},
    {"Der Verlauf belegt %1, mehr als seine Grenze von %2, um die letzten %3 nicht rückgängig gemachten Lauf/Läufe zu "
     "behalten",
     "The history holds %1, over its limit of %2, to keep the last %3 run(s) not undone",
     "L'historique occupe %1, au-delà de sa limite de %2, pour garder les %3 dernière(s) exécution(s) non annulée(s)"},
    {"keine Beschreibung eines Laufs", "no run description", "aucune description d'exécution"},
    {"Format %1 ist dieser Version unbekannt", "format %1 not known to this version",
     "format %1 inconnu de cette version"},
    {"keine bekannte Art von Lauf", "no known kind of run", "aucun type d'exécution connu"},
    {"Format %1 zeilenweise geschrieben", "format %1 written as lines", "format %1 écrit ligne par ligne"},
    {"keine Liste der Dateien", "no list of files", "aucune liste de fichiers"},
    {"kein Protokoll eines Laufs", "not a run record", "pas un enregistrement d'exécution"},
    {"sein Ordner ist nicht vertrauenswürdig: %1", "its folder cannot be trusted: %1",
     "son dossier n'est pas digne de confiance : %1"},
    {"run.json: %1", "run.json: %1", "run.json : %1"},
    {"nicht lesbar", "cannot be read", "illisible"},
    {"Verlaufsordner kann nicht angelegt werden", "cannot create the history folder",
     "impossible de créer le dossier de l'historique"},
    {"Verlaufsordner ist nicht vertrauenswürdig", "the history folder cannot be trusted",
     "le dossier de l'historique n'est pas digne de confiance"},
    {"Verlaufsordner kann nicht gesperrt werden", "cannot lock the history folder",
     "impossible de verrouiller le dossier de l'historique"},
    {"Ordner des Laufs kann nicht angelegt werden", "cannot create the run's folder",
     "impossible de créer le dossier de l'exécution"},
    {"im Verlaufsordner kann nicht geschrieben werden", "cannot write in the history folder",
     "impossible d'écrire dans le dossier de l'historique"},
    {"Ordner des Laufs kann nicht gesperrt werden", "cannot lock the run's folder",
     "impossible de verrouiller le dossier de l'exécution"},
    {"zu viele Läufe in einer Sekunde", "too many runs in one second", "trop d'exécutions en une seconde"},
    {"Protokoll des Verlaufs kann nicht gekürzt werden", "the history's record could not be cut back",
     "impossible de raccourcir l'enregistrement de l'historique"},
    {"Original kann nicht gelesen werden", "cannot read the original", "impossible de lire l'original"},
    {"Kopie des Originals kann nicht geschrieben werden", "cannot write the copy of the original",
     "impossible d'écrire la copie de l'original"},
    {"Eintrag des Originals kann nicht geschrieben werden", "cannot write the record of the original",
     "impossible d'écrire l'entrée de l'original"},
    {"Verlauf kann nicht auf den Datenträger gebracht werden", "cannot flush the history",
     "impossible de porter l'historique sur le support"},
    {"Datei kann nicht gelesen werden", "cannot read the file", "impossible de lire le fichier"},
    {"Lauf kann nicht gesperrt werden", "cannot lock the run", "impossible de verrouiller l'exécution"},
    {"run.json: Zeile %1 länger als %2 Bytes", "run.json: line %1 longer than %2 bytes",
     "run.json : ligne %1 plus longue que %2 octets"},
};
static_assert(std::size(kTexts) == static_cast<std::size_t>(HistoryText::LineTooLong) + 1,
              "one entry per HistoryText");

}  // namespace

// Returns the text with its markers unfilled, as a view of a literal that outlives any caller.
// `text` has to be a declared enumerator, because it indexes the table without a range check.
std::string_view HistoryTexte(HistoryText text, Language language) { return TextIn(kTexts, text, language); }

// Copies `text` from left to right and swaps each marker that has a value for that value. Fill("%1
// of %2 file(s) restored", {"3", "5"}) gives "3 of 5 file(s) restored". The result owns its
// characters, so the views passed in need to live only until the call returns.
std::string Fill(std::string_view text, std::initializer_list<std::string_view> values) {
    std::string filled;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The character after '%' becomes a zero-based index: '1' gives 0, '2' gives 1. A
        // character below '1', such as '0' or a space, gives a negative difference that wraps to a
        // huge unsigned number and so fails the range test below. At the last character there is
        // nothing to look ahead to, and values.size() is used as an index that cannot match. Only
        // one digit is read, so "%10" means the first value followed by "0".
        const std::size_t index = i + 1 < text.size() ? static_cast<std::size_t>(text[i + 1] - '1') : values.size();
        if (text[i] == '%' && index < values.size()) {
            // The value goes straight to the output and is not scanned again, so a path that
            // itself contains "%2" is kept as it is.
            filled += values.begin()[index];
            // Steps over the digit; the loop's own increment steps over the '%'.
            ++i;
        } else {
            // A marker without a value stays visible: "%1 (%2)" with one value "C" becomes "C
            // (%2)". Copying byte by byte keeps UTF-8 intact, since the byte for '%' does not
            // occur inside a multi-byte character.
            filled += text[i];
        }
    }
    return filled;
}

}  // namespace morvane
