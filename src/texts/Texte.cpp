/*
 * Stores the program's main text table, 61 numbered entries in German, English and French, and
 * returns one by entry number and language. The numbers are fixed by the constants in the header's
 * text namespace, so inserting or removing a row in the middle would shift each later text away
 * from its constant. The strings carry interface markup as well as words: captions rely on outer
 * spaces or hyphens, as when "Morvane" and entry 0 join to "Morvane - Converting Tool". Entries
 * 13, 15 and 17 repeat one sentence in all three columns, so each language's hint reads the same
 * whatever language is set.
 */
#include "texts/Texte.h"

#include <array>
#include <stdexcept>

#include "texts/TextTable.h"

namespace morvane {
namespace {

// German, English, French. Spaces at either end, "&" access keys, "|" hint
// separators and the CR LF of entry 54 are part of the texts.
constexpr std::array<TextEntry, kTextCount> kTexts{{
    /*  0 */ {" - Konvertierungstool", " - Converting Tool", " - Outil de conversion"},
    /*  1 */ {"Konvertierungstool für Backupdateien und Parametersätze auf der SmartMedia-Karte. konvertiert von ARDUNE Version ab 3.x nach 6.0", "Converting tool for backup files and parameter sets on SmartMedia Card. Converts ARDUNE Version from 3.x to 6.0", "Outil de conversion pour fichiers de sauvegarde et séquences de paramètres sur la carte SmartMedia. Conversion de ARDUNE Version 3.x à 6.0"},
    /*  2 */ {"&Datei", "&File", "&Fichier"},
    /*  3 */ {"Dateibefehle", "File commands", "Instructions fichier"},
    /*  4 */ {"Speicherkarte konvertieren", "Convert memory card", "Convertir la carte mémoire"},
    /*  5 */ {"Speicherkarte konvertieren|Backups und Parametersätze auf der Speicherkarte konvertieren", "Convert memory card|Convert backups and parameter sets on memory card", "Convertir la carte mémoire|Convertir les sauvegardes et les séquences de paramètres sur la carte mémoire"},
    /*  6 */ {"Einzelne Datei konvertieren", "Convert single file", "Convertir un fichier individuel"},
    /*  7 */ {"Einzelne Datei konvertieren|Backup oder einzelnen Parametersatz konvertieren", "Convert single file|Convert backup or single parameter set", "Convertir un fichier individuel|Convertir une sauvegarde ou une séquence de paramètres individuels"},
    /*  8 */ {"&Beenden", "&Exit", "&Fin"},
    /*  9 */ {"Beenden|Programm beenden", "Exit|Exit program", "Quitter|Quitter le programme"},
    /* 10 */ {"&Sprache", "&Language", "&Langue"},
    /* 11 */ {"Spracheinstellungen", "Language settings", "Paramètres de la langue"},
    /* 12 */ {"&Deutsch", "&German", "Alleman&d"},
    /* 13 */ {"Umschalten auf deutsche Sprache", "Umschalten auf deutsche Sprache", "Umschalten auf deutsche Sprache"},
    /* 14 */ {"&Englisch", "&English", "A&nglais"},
    /* 15 */ {"Switch to English language", "Switch to English language", "Switch to English language"},
    /* 16 */ {"&Französisch", "&French", "&Français"},
    /* 17 */ {"Commutation sur langue française", "Commutation sur langue française", "Commutation sur langue française"},
    /* 18 */ {"&Hilfe", "&Help", "A&ide"},
    /* 19 */ {"Hilfethemen", "Help Topics", "Sommaire de l'aide"},
    /* 20 */ {"Info...", "About...", "&Infos..."},
    /* 21 */ {"Info|Anzeige von Programminformationen, Versionsnummer und Copyright-Vermerk", "About| Display of Program Information, Release and Copyright", "Infos|Affichage d'informations sur le programme, numéro de version et Mention copyright"},
    /* 22 */ {"Ardune-Datensatz (*.par;*.set)|*.par;*.set|Backup (*.par)|*.par|Parametersatz (*.set)|*.set|Alle Dateien (*.*)|*.*", "Ardune data record (*.par;*.set)|*.par;*.set|Backup (*.par)|*.par|Parameter set (*.set)|*.set|All files (*.*)|*.*|", "Ardune bloc de données (*.par;*.set)|*.par;*.set|Backup (*.par)|*.par|Jeu de paramètres (*.set)|*.set|Tous les fichiers (*.*)|*.*|"},
    /* 23 */ {" Speicherkarte konvertieren ", " Convert memory card ", " Convertir la carte mémoire "},
    /* 24 */ {"Speicherkarten-Laufwerk", "Memory card drive", "Lecteur de carte mémoire"},
    /* 25 */ {"Kartenlaufwerk auswählen", "Select memory card drive", "Sélectionner le lecteur de carte"},
    /* 26 */ {"Speicherkarte konvertieren", "Convert memory card", "Convertir la carte mémoire"},
    /* 27 */ {"Start", "Start", "Départ"},
    /* 28 */ {"Start", "Start", "Départ"},
    /* 29 */ {" Einzelne Datei konvertieren ", " Convert single file ", " Convertir un fichier individuel "},
    /* 30 */ {"Backup- oder Parametersatzdatei eingeben", "Enter backup or parameter set file", "Entrer fichier de sauvegarde/jeu paramètres"},
    /* 31 */ {"Durchsuchen...", "Search...", "Rechercher..."},
    /* 32 */ {"Backup- oder Parametersatzdatei auswählen", "Enter backup or parameter set file", "Entrer fichier de sauvegarde/jeu paramètres"},
    /* 33 */ {"Dateikonvertierung starten", "Start file conversion", "Lancer la conversion du fichier"},
    /* 34 */ {"Info über ", "About ", "Infos sur de "},
    /* 35 */ {"-Ergebnisse", " Results", " Résultats"},
    /* 36 */ {"Konvertierung von Backup und Parametersätzen in die Version 6", "Conversion of backup and parameter sets to version 6", "Conversion sauvegarde et jeux paramètres dans la version 6"},
    /* 37 */ {"Dateien gesamt", "Total files", "Total fichiers"},
    /* 38 */ {"Backupdatei", "Backup file", "Fichier de sauvegarde"},
    /* 39 */ {"Parametersätze", "Parameter sets", "Jeux paramètres"},
    /* 40 */ {"Dateien sind aktuell", "Files are latest version", "Ce sont les fichiers actuels"},
    /* 41 */ {"Dateien konvertiert", "Files converted", "Fichiers convertis"},
    /* 42 */ {"Datei konnte nicht konvertiert werden", "File could not be converted", "Impossible de convertir le fichier"},
    /* 43 */ {"&Schließen", "&Close", "&Fin"},
    /* 44 */ {"Details", "Details", "Details"},
    /* 45 */ {"Backup: ", "Backup: ", "Sauvegarde: "},
    /* 46 */ {"Parametersatz: ", "Parameter set: ", "Jeu de paramètres: "},
    /* 47 */ {"Serien Nr ", "Serial No ", "N° de série "},
    /* 48 */ {"kein Modul", "No module", "Pas de module"},
    /* 49 */ {"Fehler in Datei ", "Error in file ", "Erreur dans le fichier "},
    /* 50 */ {"Fehler bei der Konvertierung in ", "Error during conversion to ", "Erreur lors de la conversion dans "},
    /* 51 */ {"Fehler beim Speichern in ", "Error during saving in ", "Erreur lors de l'enregistrement dans "},
    /* 52 */ {"Konvertierung: OK", "Conversion: OK", "Conversion: OK"},
    /* 53 */ {"keine Datei(en) gefunden", "No file(s) found", "Aucun(s) fichier(s) trouvé(s)"},
    /* 54 */ {"keine Konvertierung notwendig,\r\nVersion ist aktuell", "Latest version,\r\nno conversion required", "Aucune conversion nécessaire,\r\nil s'agit de la version actuelle"},
    /* 55 */ {"Konvertierung erfolgreich", "Conversion successful", "Conversion réussie"},
    /* 56 */ {"Datei nicht gefunden", "File not found", "Fichier non trouvé"},
    /* 57 */ {"Datei ist defekt - falsche Dateilänge", "File defective - incorrect file length", "Fichier défectueux - longueur fichier incorrecte"},
    /* 58 */ {"Datei ist defekt - Checksum-Fehler", "File defective - Checksum error", "Fichier défectueux - erreur de somme de contrôle"},
    /* 59 */ {"Unbekannter Dateiinhalt (Formatfehler)", "Unknown file content(format error)", "Contenu de fichier inconnu (format erroné)"},
    /* 60 */ {"Fehler beim Schreiben der Datei", "File could not be saved", "Erreur lors de l'écriture du fichier"},
}};

}  // namespace

// Looks up one text by number, unlike the enumerator-based tables, and checks both arguments
// before it reads. Texte(60, Language::English) returns "File could not be saved", while Texte(61,
// Language::English) throws. The view refers to a literal with static lifetime, so callers may
// keep it without copying. Its size counts UTF-8 bytes, so a text with umlauts or accents is
// longer than its number of visible characters.
std::string_view Texte(int entry, Language language) {
    // Language has a fixed 32-bit underlying type, so a cast can give it values beyond the three
    // named ones. The number is taken out as a signed value, so that the range check below can see
    // a negative one.
    const auto lang = static_cast<std::int32_t>(language);
    // An unknown language is an error here, whereas TextIn turns it into German. A caller with a
    // stored language number should pass it through LanguageFromIndex first: a stored 7 then
    // becomes German, but cast straight to Language it would throw. The tests have to come before
    // the casts to std::size_t, because a negative number would turn into a huge index there. The
    // upper limits are exclusive, leaving 0 to 60 for entries and 0 to 2 for languages.
    if (entry < 0 || entry >= kTextCount || lang < 0 || lang >= kLanguageCount)
        throw std::out_of_range("no such text entry");
    // The row comes first and the language second, so entry 37 with language 1 reads "Total
    // files". The array's size is set by kTextCount and not by the rows written: a row too many
    // fails to compile, but a row too few leaves the last entry as three empty texts. When entries
    // are added, kTextCount, the row and its constant in the header therefore have to change
    // together.
    return kTexts[static_cast<std::size_t>(entry)][static_cast<std::size_t>(lang)];
}

}  // namespace morvane
