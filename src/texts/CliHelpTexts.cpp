/*
 * Translates the command line's help, with the English text itself as the key. CliHelpIn gives
 * English back at once, and for German or French searches the table for a row whose English column
 * is exactly the text asked for. No enum ties the rows to their users, so nothing at build time
 * shows that a key no longer fits: when the wording of an option changes, its row has to change
 * with it, or the help shows that one text in English among translated ones.
 */
#include "texts/CliHelpTexts.h"

#include <iterator>

namespace morvane {
namespace {

// One help text in its three languages. The columns run English, German, French, unlike the
// German, English, French of the other text tables, so a row copied from one of those would have
// the wrong key and never be found by its English text.
struct HelpText {
    // Each row has to fill all three. A column left out would be an empty view, and that language
    // would then show nothing at all, since the return to English covers only keys that are not
    // found, not empty translations.
    std::string_view english, german, french;
};

// The order of the rows is free, since they are found by their text; if two had the same English,
// the first would win. Case counts, which is why "Options" and "OPTIONS" both have a row. A long
// text is split into literals that the language joins with nothing between them, so the space at a
// split must be in one of the two: "writes " and "nothing" make "writes nothing". Words the user
// types, such as undo, history and --run, stay the same in every column, as do the argument names
// PATH and RUN.
constexpr HelpText kHelp[] = {
    // The headings of the help.
    {"Usage", "Aufruf", "Utilisation"},
    {"OPTIONS", "OPTIONEN", "OPTIONS"},
    {"Options", "Optionen", "Options"},
    {"Positionals", "Argumente", "Arguments"},
    {"Subcommands", "Befehle", "Commandes"},
    {"SUBCOMMAND", "BEFEHL", "COMMANDE"},
    {"SUBCOMMANDS", "BEFEHLE", "COMMANDES"},
    {"REQUIRED", "PFLICHT", "OBLIGATOIRE"},
    {"TEXT", "TEXT", "TEXTE"},
    {"UINT", "ZAHL", "NOMBRE"},
    {"Print this help message and exit", "Diese Hilfe zeigen und beenden", "Afficher cette aide et quitter"},
    {"Display program version information and exit", "Die Version des Programms zeigen und beenden",
     "Afficher la version du programme et quitter"},
    // The program and its commands.
    {"Brings backups (*.par) and parameter sets (*.set) to data version 6.0, in place.",
     "Bringt Backups (*.par) und Parametersätze (*.set) an Ort und Stelle auf die Datenversion 6.0.",
     "Met les sauvegardes (*.par) et les jeux de paramètres (*.set) à la version de données 6.0, sur place."},
    {"Convert files, or the *.par and *.set files below folders (one file alone: the single-file run)",
     "Dateien konvertieren, oder die *.par- und *.set-Dateien unter Ordnern (eine Datei allein: der Lauf für eine Datei)",
     "Convertir des fichiers, ou les fichiers *.par et *.set sous des dossiers (un fichier seul : la conversion d'un "
     "fichier)"},
    {"Convert the six files of a memory card (the card run)",
     "Die sechs Dateien einer Speicherkarte konvertieren (der Kartenlauf)",
     "Convertir les six fichiers d'une carte mémoire (la conversion de la carte)"},
    {"Show the header report of files, or of the *.par and *.set files below folders; writes nothing",
     "Den Kopfbericht von Dateien zeigen, oder der *.par- und *.set-Dateien unter Ordnern; schreibt nichts",
     "Afficher le rapport d'en-tête de fichiers, ou des fichiers *.par et *.set sous des dossiers ; n'écrit rien"},
    {"Write a demo card (a 3.x backup and five parameter sets) into a folder; nothing is replaced",
     "Eine Vorführkarte (ein 3.x-Backup und fünf Parametersätze) in einen Ordner schreiben; nichts wird ersetzt",
     "Écrire une carte de démonstration (une sauvegarde 3.x et cinq jeux de paramètres) dans un dossier ; rien "
     "n'est remplacé"},
    {"List the removable drives a memory card may sit in, one a line",
     "Die Wechsellaufwerke nennen, in denen eine Speicherkarte stecken kann, eines pro Zeile",
     "Lister les lecteurs amovibles où une carte mémoire peut se trouver, un par ligne"},
    {"List the conversions kept in the history, newest first (see undo)",
     "Die im Verlauf aufbewahrten Konvertierungen nennen, die neueste zuerst (siehe undo)",
     "Lister les conversions gardées dans l'historique, la plus récente en premier (voir undo)"},
    {"Put back the originals of the newest conversion not yet undone, or of RUN (see history)",
     "Die Originale der neuesten noch nicht rückgängig gemachten Konvertierung zurückschreiben, oder die von RUN "
     "(siehe history)",
     "Remettre les originaux de la conversion la plus récente pas encore annulée, ou ceux de RUN (voir history)"},
    {"Show what a conversion would change in files, field by field, or what a RUN of the history changed; writes "
     "nothing",
     "Zeigen, was eine Konvertierung in Dateien Feld für Feld ändern würde, oder was ein RUN des Verlaufs geändert "
     "hat; schreibt nichts",
     "Afficher ce qu'une conversion modifierait dans des fichiers, champ par champ, ou ce qu'un RUN de l'historique "
     "a modifié ; n'écrit rien"},
    // The options and arguments.
    {"Language of the report: de (default), en or fr", "Sprache des Berichts: de (Vorgabe), en oder fr",
     "Langue du rapport : de (par défaut), en ou fr"},
    {"Write one JSON document instead of the text report", "Ein JSON-Dokument statt des Textberichts schreiben",
     "Écrire un document JSON au lieu du rapport texte"},
    {"Write one JSON document instead of the text list", "Ein JSON-Dokument statt der Textliste schreiben",
     "Écrire un document JSON au lieu de la liste texte"},
    {"Write the JSON document the desktop program saves for a card run instead of the text report",
     "Das JSON-Dokument, das das Desktop-Programm für einen Kartenlauf speichert, statt des Textberichts schreiben",
     "Écrire le document JSON que le programme de bureau enregistre pour une conversion de carte, au lieu du "
     "rapport texte"},
    {"Report only the files that failed, the paths not taken and the counters",
     "Nur die fehlgeschlagenen Dateien, die nicht genommenen Pfade und die Zähler berichten",
     "Ne signaler que les fichiers en échec, les chemins non pris et les compteurs"},
    {"Files treated at once (default: one per core, at most 8)",
     "Gleichzeitig behandelte Dateien (Vorgabe: eine je Prozessorkern, höchstens 8)",
     "Fichiers traités à la fois (par défaut : un par cœur, 8 au plus)"},
    {"Files put back at once (default: one per core, at most 8)",
     "Gleichzeitig zurückgeschriebene Dateien (Vorgabe: eine je Prozessorkern, höchstens 8)",
     "Fichiers remis à la fois (par défaut : un par cœur, 8 au plus)"},
    {"Take the paths from this file, one a line (-: standard input), after any PATH",
     "Die Pfade aus dieser Datei nehmen, einen pro Zeile (-: Standardeingabe), nach allen PATH",
     "Prendre les chemins dans ce fichier, un par ligne (- : entrée standard), après les PATH"},
    {"Backup or parameter-set files, or folders searched with their subfolders",
     "Backup- oder Parametersatzdateien, oder Ordner, die mit ihren Unterordnern durchsucht werden",
     "Fichiers de sauvegarde ou de jeux de paramètres, ou dossiers parcourus avec leurs sous-dossiers"},
    {"Backup or parameter-set files, or folders searched with their subfolders; with --run, the files of the run to "
     "show (default: all)",
     "Backup- oder Parametersatzdateien, oder Ordner, die mit ihren Unterordnern durchsucht werden; mit --run die "
     "zu zeigenden Dateien des Laufs (Vorgabe: alle)",
     "Fichiers de sauvegarde ou de jeux de paramètres, ou dossiers parcourus avec leurs sous-dossiers ; avec --run, "
     "les fichiers de la conversion à afficher (par défaut : tous)"},
    {"Load, check and convert in memory only; write nothing (exit status 3: a file would be converted)",
     "Nur im Speicher laden, prüfen und konvertieren; nichts schreiben (Rückgabewert 3: eine Datei würde "
     "konvertiert)",
     "Charger, vérifier et convertir en mémoire seulement ; ne rien écrire (code de sortie 3 : un fichier serait "
     "converti)"},
    {"Before a file is replaced, copy the original below this folder (never overwriting a copy)",
     "Bevor eine Datei ersetzt wird, das Original unter diesen Ordner kopieren (nie über eine Kopie)",
     "Avant de remplacer un fichier, copier l'original sous ce dossier (sans jamais écraser une copie)"},
    {"Keep no copy of the originals in the history of runs (no undo)",
     "Keine Kopie der Originale im Verlauf aufbewahren (kein Rückgängigmachen)",
     "Ne garder aucune copie des originaux dans l'historique (pas d'annulation)"},
    {"The card's drive (E:) or mount folder", "Das Laufwerk (E:) oder der Einhängeordner der Karte",
     "Le lecteur (E:) ou le dossier de montage de la carte"},
    {"Folder that becomes the card's root", "Ordner, der zur Wurzel der Karte wird",
     "Dossier qui devient la racine de la carte"},
    {"Write only the runs' ids, one a line, newest first (for scripts and completion)",
     "Nur die Kennungen der Läufe schreiben, eine pro Zeile, die neueste zuerst (für Skripte und Vervollständigung)",
     "N'écrire que les identifiants des conversions, un par ligne, la plus récente en premier (pour les scripts et "
     "la complétion)"},
    {"The run's id as history lists it", "Die Kennung des Laufs, wie history sie nennt",
     "L'identifiant de la conversion tel que history l'affiche"},
    {"A run's id as history lists it: what that run changed in its files",
     "Die Kennung eines Laufs, wie history sie nennt: was dieser Lauf in seinen Dateien geändert hat",
     "L'identifiant d'une conversion tel que history l'affiche : ce qu'elle a modifié dans ses fichiers"},
};

}  // namespace

// The result is a string of its own, so it does not depend on how long the caller keeps the text
// passed in. For example, "UINT" gives "ZAHL" in German, "NOMBRE" in French and "UINT" in English.
std::string CliHelpIn(std::string_view english, Language language) {
    // English needs no search, and a text without a row comes back unchanged here too.
    if (language == Language::English) return std::string(english);
    // The whole text must match, not just its beginning: the text about files and folders and the
    // longer one that goes on with "; with --run" start alike but have a row each. After the test
    // above, any language that is not German takes the French column, so a fourth language would
    // need a column and a case of its own here. The search goes through the rows one by one, which
    // is enough for a table this short.
    for (const HelpText& text : kHelp)
        if (text.english == english)
            return std::string(language == Language::German ? text.german : text.french);
    // A text without a row is shown in English instead of failing, so a help text added without a
    // translation can still be read. An empty text also ends here, since no row has an empty key,
    // and comes back empty.
    return std::string(english);
}

}  // namespace morvane
