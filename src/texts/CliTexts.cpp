#include "texts/CliTexts.h"

#include <utility>

#include "texts/TextTable.h"

namespace morvane {
namespace {

// German, English, French, in the order of CliText.
constexpr TextEntry kTexts[] = {
    {"Unbekannter Befehl: %1", "Unknown command: %1", "Commande inconnue : %1"},
    {"Meinten Sie:", "Did you mean:", "Vouliez-vous dire :"},
    {"Unbekannte Option: %1", "Unknown option: %1", "Option inconnue : %1"},
    {"Unerwartetes Argument: %1", "Unexpected argument: %1", "Argument inattendu : %1"},
    {"%1 fehlt", "%1 is missing", "%1 manquant"},
    {"%1: der Wert fehlt", "%1: the value is missing", "%1 : la valeur manque"},
    {"%1 ist leer", "%1 is empty", "%1 est vide"},
    {"%1: keine der Sprachen de, en, fr: %2", "%1: not one of the languages de, en, fr: %2",
     "%1 : aucune des langues de, en, fr : %2"},
    {"%1: keine Zahl von %3 bis %4: %2", "%1: not a number from %3 to %4: %2", "%1 : pas un nombre de %3 à %4 : %2"},
    {"%1: ungültiger Wert: %2", "%1: invalid value: %2", "%1 : valeur non valable : %2"},
    {"Ungültiger Aufruf", "Invalid command line", "Ligne de commande non valable"},
    {"Die Optionen: morvane-cli help %1", "Its options: morvane-cli help %1",
     "Ses options : morvane-cli help %1"},
    {"Die Befehle: morvane-cli help", "The commands: morvane-cli help", "Les commandes : morvane-cli help"},
    {"Aufruf: morvane-cli BEFEHL [OPTIONEN] [ARGUMENTE]", "Usage: morvane-cli COMMAND [OPTIONS] [ARGUMENTS]",
     "Usage : morvane-cli COMMANDE [OPTIONS] [ARGUMENTS]"},
    {"Befehle:", "Commands:", "Commandes :"},
    {"Die Optionen eines Befehls: morvane-cli help BEFEHL", "A command's options: morvane-cli help COMMAND",
     "Les options d'une commande : morvane-cli help COMMANDE"},
    {"--backup-dir: %1 ist einer der zu konvertierenden Pfade", "--backup-dir: %1 is one of the paths to convert",
     "--backup-dir : %1 est l'un des chemins à convertir"},
    {"Liste der Pfade kann nicht gelesen werden: %1", "List of paths cannot be read: %1",
     "Impossible de lire la liste des chemins : %1"},
    {"Bericht abgeschnitten: die Ausgabe wurde geschlossen, die Dateien in Arbeit sind fertig behandelt",
     "Report cut short: the output was closed; the files in hand were finished",
     "Rapport tronqué : la sortie a été fermée ; les fichiers en cours ont été terminés"},
    {"Dateien oder Ordner konvertieren (eine Datei allein: die Einzeldatei-Konvertierung)",
     "Convert files, or the *.par and *.set files below folders (one file alone: the single-file run)",
     "Convertir des fichiers, ou les fichiers *.par et *.set des dossiers (un fichier seul : conversion d'un fichier)"},
    {"Die sechs Dateien einer Speicherkarte konvertieren", "Convert the six files of a memory card",
     "Convertir les six fichiers d'une carte mémoire"},
    {"Kopfbericht und Urteil für Dateien oder Ordner; schreibt nichts",
     "Header report and verdict of files or folders; writes nothing",
     "Rapport d'en-tête et verdict de fichiers ou de dossiers ; n'écrit rien"},
    {"Eine Demo-Karte in einen Ordner schreiben", "Write a demo card into a folder",
     "Écrire une carte de démonstration dans un dossier"},
    {"Die Wechsellaufwerke für eine Speicherkarte auflisten", "List the removable drives a memory card may sit in",
     "Lister les lecteurs amovibles pouvant contenir une carte mémoire"},
    {"Die Konvertierungen im Verlauf auflisten, die neueste zuerst",
     "List the conversions kept in the history, newest first",
     "Lister les conversions de l'historique, la plus récente d'abord"},
    {"Die Originale einer Konvertierung zurücklegen", "Put back the originals of a conversion",
     "Remettre les originaux d'une conversion"},
    {"Die Hilfe zu einem Befehl zeigen", "Show the help of a command", "Afficher l'aide d'une commande"},
};
static_assert(std::size(kTexts) == static_cast<std::size_t>(CliText::AboutHelp) + 1,
              "one entry per CliText, in its order");

constexpr std::pair<std::string_view, CliText> kSummaries[] = {
    {"convert", CliText::AboutConvert}, {"card", CliText::AboutCard},     {"info", CliText::AboutInfo},
    {"sample-card", CliText::AboutSampleCard}, {"drives", CliText::AboutDrives},
    {"history", CliText::AboutHistory}, {"undo", CliText::AboutUndo},     {"help", CliText::AboutHelp},
};

}  // namespace

std::string_view CliTexte(CliText text, Language language) { return TextIn(kTexts, text, language); }

std::string_view CommandSummary(std::string_view name, Language language) {
    for (const auto& [command, text] : kSummaries)
        if (command == name) return CliTexte(text, language);
    return {};
}

}  // namespace morvane
