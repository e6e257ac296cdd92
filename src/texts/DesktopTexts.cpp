#include "texts/DesktopTexts.h"

#include <iterator>
#include <string_view>

#include "texts/TextTable.h"

namespace morvane {
namespace {

// German, English, French, in the order of DesktopText.
constexpr TextEntry kTexts[] = {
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
    {"&Ordner konvertieren...", "Convert &folder...", "Convertir un &dossier..."},
    {"Ordner konvertieren|Alle *.par- und *.set-Dateien eines Ordnerbaums konvertieren",
     "Convert folder|Convert every *.par and *.set file of a folder and its subfolders",
     "Convertir un dossier|Convertir les fichiers *.par et *.set d'un dossier et de ses sous-dossiers"},
    {"Nur &prüfen (nichts schreiben)", "Check &only (write nothing)", "&Vérifier seulement (ne rien écrire)"},
    {"Nur prüfen|Dateien nur prüfen und im Speicher konvertieren, nichts schreiben",
     "Check only|Only check the files and convert them in memory, write nothing",
     "Vérifier seulement|Vérifier et convertir en mémoire seulement, ne rien écrire"},
    {"Nur geprüft: es wurde nichts geschrieben.", "Checked only: nothing was written.",
     "Vérification seulement : rien n'a été écrit."},
    {"Ordner konvertieren", "Convert folder", "Convertir un dossier"},
    {"%1 von %2 bisher gefundenen Dateien behandelt", "%1 of %2 files found so far done",
     "%1 sur %2 fichiers trouvés jusqu'ici traités"},
    {"%1 Dateien pro Sekunde", "%1 files per second", "%1 fichiers par seconde"},
    {"&Abbrechen", "&Cancel", "&Annuler"},
    {"Wird nach der aktuellen Datei beendet...", "Stopping after the current file...",
     "Arrêt après le fichier en cours..."},
    {"Backup- oder Parametersatzdatei", "Backup or parameter set file", "Fichier de sauvegarde ou jeu de paramètres"},
    {"Statuszeile", "Status bar", "Barre d'état"},
    {"Bitte das Laufwerk oder den Ordner der Speicherkarte angeben.",
     "Please enter the memory card's drive or folder.",
     "Veuillez indiquer le lecteur ou le dossier de la carte mémoire."},
    {"Aufruf: morvane [OPTION] [DATEI|ORDNER]\n\n"
     "Öffnet das Fenster zum Konvertieren von *.par- und *.set-Dateien.\n"
     "Eine Datei kommt in das Dateifeld, ein Ordner in das Laufwerksfeld;\n"
     "die Konvertierung startet erst auf Knopfdruck.\n\n"
     "Optionen:\n"
     "  -h, --help     diese Hilfe zeigen und enden\n"
     "  -v, --version  die Version zeigen und enden\n\n"
     "Für die Kommandozeile: morvane-cli help",
     "Usage: morvane [OPTION] [FILE|FOLDER]\n\n"
     "Opens the window for converting *.par and *.set files.\n"
     "A file goes into the file field, a folder into the drive field;\n"
     "nothing is converted until a button is pressed.\n\n"
     "Options:\n"
     "  -h, --help     show this help and end\n"
     "  -v, --version  show the version and end\n\n"
     "For the command line: morvane-cli help",
     "Usage : morvane [OPTION] [FICHIER|DOSSIER]\n\n"
     "Ouvre la fenêtre de conversion des fichiers *.par et *.set.\n"
     "Un fichier va dans le champ du fichier, un dossier dans celui du lecteur ;\n"
     "rien n'est converti avant qu'un bouton soit pressé.\n\n"
     "Options :\n"
     "  -h, --help     afficher cette aide et terminer\n"
     "  -v, --version  afficher la version et terminer\n\n"
     "Pour la ligne de commande : morvane-cli help"},
    {"Morvane Version %1", "Morvane version %1", "Morvane version %1"},
    {"Unbekannte Option: %1\nDie Optionen: morvane --help", "Unknown option: %1\nThe options: morvane --help",
     "Option inconnue : %1\nLes options : morvane --help"},
    {"Nur prüfen: es wird nichts geschrieben", "Check only: nothing is written",
     "Vérifier seulement : rien n'est écrit"},
    {"Der Verlauf ist ausgeschaltet: diese Konvertierung kann nicht rückgängig gemacht werden.",
     "The history is switched off: this conversion cannot be undone.",
     "L'historique est désactivé : cette conversion ne peut pas être annulée."},
    {"%1 von %2 Dateien wiederhergestellt", "%1 of %2 files restored", "%1 sur %2 fichiers restaurés"},
};
static_assert(std::size(kTexts) == static_cast<std::size_t>(DesktopText::UndoCounts) + 1,
              "one entry per DesktopText, in its order");

}  // namespace

// Selects the row by `text` and the column by `language`, without filling anything in. For
// ProgressCounts in English the caller gets "%1 of %2 files found so far done" and puts in the two
// counts itself.
std::string_view DesktopTexte(DesktopText text, Language language) { return TextIn(kTexts, text, language); }

}  // namespace morvane
