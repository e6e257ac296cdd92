/*
 * Holds the words that describe what a conversion changed, in three languages, and hands out one
 * by its ChangesText value. They are mostly pieces, not sentences: block names, parts of a slot,
 * kinds of value and line openings that callers put together. "Module slot " and "Calculation slot
 * " therefore end in a space for the number, and "Fields changed: " for the count. The rows are
 * found by position, so they must follow the enum.
 */
#include "texts/ChangesTexts.h"

#include "texts/TextTable.h"

namespace morvane {
namespace {

// German, English, French, in the order of ChangesText.
constexpr TextEntry kTexts[] = {
    {"Dateikopf", "Header", "En-tête"},
    {"Geräteblock", "Device block", "Bloc de l'appareil"},
    {"Modultabelle", "Module table", "Table des modules"},
    {"Allgemeiner Datensatz, untere Kopie", "General record, lower copy", "Enregistrement général, copie inférieure"},
    {"Allgemeiner Datensatz, obere Kopie", "General record, upper copy", "Enregistrement général, copie supérieure"},
    {"Modulplatz ", "Module slot ", "Emplacement de module "},
    {"Rechenplatz ", "Calculation slot ", "Emplacement de calcul "},
    {"Datensatz, untere Kopie", "record, lower copy", "enregistrement, copie inférieure"},
    {"Datensatz, obere Kopie", "record, upper copy", "enregistrement, copie supérieure"},
    {"gemeinsamer Abschnitt", "shared section", "section commune"},
    {"Übrige Bytes", "Other bytes", "Autres octets"},
    {"Byte", "byte", "octet"},
    {"16-Bit-Zahl", "16-bit number", "nombre 16 bits"},
    {"32-Bit-Zahl", "32-bit number", "nombre 32 bits"},
    {"Gleitkommazahl", "single", "réel simple"},
    {"Text", "text", "texte"},
    {"Rohbytes", "raw bytes", "octets bruts"},
    {"beim Speichern", "on saving", "à l'enregistrement"},
    {"Geänderte Felder: ", "Fields changed: ", "Champs modifiés : "},
    {"Keine Änderungen: ", "No changes: ", "Aucune modification : "},
    {"Keine solche Konvertierung im Verlauf: ", "No such conversion in the history: ",
     "Aucune conversion de ce nom dans l'historique : "},
    {"Die Konvertierung hat diese Datei nicht ersetzt: ", "The conversion did not replace this file: ",
     "La conversion n'a pas remplacé ce fichier : "},
    {"Die aufbewahrte Kopie des Originals fehlt oder ist beschädigt",
     "The kept copy of the original is missing or damaged",
     "La copie conservée de l'original est introuvable ou endommagée"},
    {"Die Datei enthält noch, was die Konvertierung geschrieben hat", "The file still holds what the conversion wrote",
     "Le fichier contient toujours ce que la conversion a écrit"},
    {"Die Datei wurde seitdem geändert", "The file has been changed since", "Le fichier a été modifié depuis"},
    {"Die Datei fehlt", "The file is missing", "Le fichier est introuvable"},
    {"Die Konvertierung hat andere Bytes geschrieben, als diese Version von Morvane schreiben würde",
     "The conversion wrote other bytes than this version of Morvane would write",
     "La conversion a écrit d'autres octets que cette version de Morvane"},
};
// WrittenDiffers is the last enumerator, with the value 26, so 27 rows are needed. This catches a
// forgotten row, but not two rows in the wrong order, which would swap their words in the output.
// An enumerator added at the end must be named here instead.
static_assert(std::size(kTexts) == static_cast<std::size_t>(ChangesText::WrittenDiffers) + 1,
              "one entry per ChangesText");

}  // namespace

// Gives back only the piece itself; numbers, paths and run ids are added by the caller.
std::string_view ChangesTexte(ChangesText text, Language language) { return TextIn(kTexts, text, language); }

}  // namespace morvane
