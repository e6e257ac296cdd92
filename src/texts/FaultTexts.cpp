#include "texts/FaultTexts.h"

#include "texts/TextTable.h"

namespace morvane {
namespace {

// German, English, French, in the order of FaultText.
constexpr TextEntry kTexts[] = {
    // What was being done.
    {"Datei kann nicht geöffnet werden", "The file cannot be opened", "Impossible d'ouvrir le fichier"},
    {"Datei kann nicht gesperrt werden", "The file cannot be locked", "Impossible de verrouiller le fichier"},
    {"Kann nicht untersucht werden", "Cannot be examined", "Impossible d'examiner"},
    {"Original kann nicht gelesen werden", "The original cannot be read", "Impossible de lire l'original"},
    {"Temporäre Datei kann nicht angelegt werden", "The temporary file cannot be created",
     "Impossible de créer le fichier temporaire"},
    {"Temporäre Datei kann nicht gesperrt werden", "The temporary file cannot be locked",
     "Impossible de verrouiller le fichier temporaire"},
    {"Temporäre Datei kann nicht geschrieben werden", "The temporary file cannot be written",
     "Impossible d'écrire le fichier temporaire"},
    {"Temporäre Datei kann nicht auf den Datenträger gebracht werden",
     "The temporary file cannot be flushed to the medium",
     "Impossible de porter le fichier temporaire sur le support"},
    {"Besitzer der Datei kann nicht beibehalten werden", "The file's owner cannot be kept",
     "Impossible de conserver le propriétaire du fichier"},
    {"Zugriffsrechte der Datei können nicht beibehalten werden", "The file's permissions cannot be kept",
     "Impossible de conserver les droits d'accès du fichier"},
    {"Erweiterte Attribute der Datei können nicht gelesen werden", "The file's extended attributes cannot be read",
     "Impossible de lire les attributs étendus du fichier"},
    {"Attribute der Datei können nicht beibehalten werden", "The file's attributes cannot be kept",
     "Impossible de conserver les attributs du fichier"},
    {"Original kann nicht ersetzt werden", "The original cannot be replaced", "Impossible de remplacer l'original"},
    {"Ordner kann nicht auf den Datenträger gebracht werden, der neue Inhalt ist womöglich noch nicht dort",
     "The folder cannot be flushed, the new content may not have reached the medium",
     "Impossible de porter le dossier sur le support, le nouveau contenu n'y est peut-être pas encore"},
    {"Neue Datei kann ihren Namen nicht erhalten", "The new file cannot be given its name",
     "Impossible de donner son nom au nouveau fichier"},
    {"Datei kann nicht angelegt werden", "The file cannot be created", "Impossible de créer le fichier"},
    {"Datei kann nicht geschrieben werden", "The file cannot be written", "Impossible d'écrire le fichier"},
    {"Datei kann nicht auf den Datenträger gebracht werden", "The file cannot be flushed to the medium",
     "Impossible de porter le fichier sur le support"},
    {"Datei kann nicht gekürzt werden", "The file cannot be cut back", "Impossible de raccourcir le fichier"},
    {"Datei kann nicht geschlossen werden", "The file cannot be closed", "Impossible de fermer le fichier"},
    {"Datei kann nicht gelesen werden", "The file cannot be read", "Impossible de lire le fichier"},
    {"Ordner kann nicht angelegt werden", "The folder cannot be created", "Impossible de créer le dossier"},

    // What this program found.
    {"simulierte Störung", "simulated failure", "défaillance simulée"},
    {"Datei oder Ordner ist schreibgeschützt", "the file or its folder is read-only",
     "le fichier ou son dossier est en lecture seule"},
    {"zuvor wurde nichts geschrieben", "nothing was written to replace it", "rien n'a été écrit pour le remplacer"},
    {"Datei ist nicht geöffnet", "the file is not open", "le fichier n'est pas ouvert"},
    {"größer als %1 Bytes", "larger than %1 bytes", "plus de %1 octets"},
    {"es ist eine symbolische Verknüpfung", "it is a symbolic link", "c'est un lien symbolique"},
    {"kein Ordner", "not a folder", "pas un dossier"},
    {"keine gewöhnliche Datei", "not a regular file", "pas un fichier ordinaire"},
    {"gehört einem anderen Benutzer (Nr. %1)", "it belongs to another user (uid %1)",
     "appartient à un autre utilisateur (n° %1)"},
    {"auch andere dürfen hineinschreiben", "others may write to it", "d'autres peuvent aussi y écrire"},
    {"eine symbolische Verknüpfung", "a symbolic link", "un lien symbolique"},

    // The system's common faults.
    {"Datei oder Ordner nicht vorhanden", "No such file or folder", "Fichier ou dossier introuvable"},
    {"Ein Ordner des Pfads ist nicht vorhanden", "A folder of the path does not exist",
     "Un dossier du chemin n'existe pas"},
    {"Ein Teil des Pfads ist kein Ordner", "A part of the path is not a folder",
     "Une partie du chemin n'est pas un dossier"},
    {"Ist ein Ordner", "It is a folder", "C'est un dossier"},
    {"Zugriff verweigert", "Access denied", "Accès refusé"},
    {"Vorgang nicht erlaubt", "Operation not permitted", "Opération non permise"},
    {"Datenträger ist schreibgeschützt", "The medium is write-protected", "Le support est protégé en écriture"},
    {"Kein Platz mehr auf dem Datenträger", "No space left on the medium", "Plus de place sur le support"},
    {"Speicherkontingent überschritten", "Disk quota exceeded", "Quota de disque dépassé"},
    {"Ein-/Ausgabefehler des Datenträgers", "Input/output error of the medium",
     "Erreur d'entrée-sortie du support"},
    {"Gerät oder Ressource belegt", "Device or resource busy", "Périphérique ou ressource occupé"},
    {"Datei wird als Programm ausgeführt", "The file is a program being run",
     "Le fichier est un programme en cours d'exécution"},
    {"Name oder Pfad zu lang", "Name or path too long", "Nom ou chemin trop long"},
    {"Zu viele Ebenen symbolischer Verknüpfungen", "Too many levels of symbolic links",
     "Trop de niveaux de liens symboliques"},
    {"Über Datenträger hinweg nicht möglich", "Not possible across media", "Impossible d'un support à l'autre"},
    {"Zu viele offene Dateien", "Too many open files", "Trop de fichiers ouverts"},
    {"Nicht genug Arbeitsspeicher", "Not enough memory", "Mémoire insuffisante"},
    {"Die Datei ist in einem anderen Programm geöffnet", "The file is open in another program",
     "Le fichier est ouvert dans un autre programme"},
    {"Ein Teil der Datei ist von einem anderen Programm gesperrt", "Part of the file is locked by another program",
     "Une partie du fichier est verrouillée par un autre programme"},
    {"Laufwerk nicht bereit (kein Datenträger eingelegt?)", "The drive is not ready (no medium in it?)",
     "Le lecteur n'est pas prêt (aucun support inséré ?)"},
    {"Datenfehler auf dem Datenträger (CRC)", "Data error on the medium (CRC)", "Erreur de données sur le support (CRC)"},
    {"Systemfehler %1", "System error %1", "Erreur système %1"},
};
static_assert(std::size(kTexts) == static_cast<std::size_t>(FaultText::CodeOther) + 1,
              "one entry per FaultText, in its order");

}  // namespace

std::string_view FaultTexte(FaultText text, Language language) { return TextIn(kTexts, text, language); }

}  // namespace morvane
