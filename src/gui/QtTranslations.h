#pragma once

#include <QString>
#include <QStringList>
#include <memory>

#include "texts/Texte.h"

class QTranslator;

namespace morvane {

// Qt's own texts (the file dialog, the buttons of message boxes, the edit
// menus of text fields) in the program's language. English is Qt's own
// language and needs no file.
class QtTranslations {
public:
    QtTranslations();
    ~QtTranslations();
    QtTranslations(const QtTranslations&) = delete;
    QtTranslations& operator=(const QtTranslations&) = delete;

    // Where the catalogues qtbase_de.qm and qtbase_fr.qm are looked for, in
    // this order: built into the program (resource folder ":/translations"),
    // a folder "translations" beside the program (how a Windows installation
    // brings them), and Qt's own translations folder.
    static QStringList Places();

    // Puts the catalogue of `language` in place of the one installed before.
    // Gives the file that was loaded; empty for English and when no catalogue
    // was found (Qt then speaks English).
    QString Apply(Language language);

private:
    std::unique_ptr<QTranslator> installed_;
};

}  // namespace morvane
