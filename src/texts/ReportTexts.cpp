#include "texts/ReportTexts.h"

#include "texts/TextTable.h"

namespace morvane {
namespace {

// German, English, French, in the order of ReportText.
constexpr TextEntry kTexts[] = {
    {"Bericht &speichern...", "&Save report...", "&Enregistrer le rapport..."},
    {"Bericht speichern|Den Bericht der letzten Konvertierung als Text oder JSON speichern",
     "Save report|Save the report of the last conversion as text or JSON",
     "Enregistrer le rapport|Enregistrer le rapport de la dernière conversion en texte ou en JSON"},
    {"Textdatei (*.txt)", "Text file (*.txt)", "Fichier texte (*.txt)"},
    {"JSON-Dokument (*.json)", "JSON document (*.json)", "Document JSON (*.json)"},
    {"Der Bericht konnte nicht gespeichert werden:\n%1\n\n%2", "The report could not be saved:\n%1\n\n%2",
     "Impossible d'enregistrer le rapport :\n%1\n\n%2"},
    {"Speicherkarte", "card", "carte"},
    {"Datei", "file", "fichier"},
    {"Ordner", "folder", "dossier"},
};
static_assert(std::size(kTexts) == static_cast<std::size_t>(ReportText::NameFolder) + 1, "one entry per ReportText");

}  // namespace

// SaveFailed comes back with %1 and %2 still in it, for Fill to replace.
std::string_view ReportTexte(ReportText text, Language language) { return TextIn(kTexts, text, language); }

}  // namespace morvane
