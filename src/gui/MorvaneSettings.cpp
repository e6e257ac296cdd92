// What the main window keeps between starts, and the drive list it fills.
#include "gui/MorvaneForm.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <algorithm>

#include "gui/PathInput.h"

namespace morvane {

void MorvaneForm::LoadSettings() {
    const std::unique_ptr<QSettings> store = services_.openSettings();
    if (!store) return;
    const StoredSettings values = ReadSettings(*store);
    if (values.posX) move(*values.posX, y());
    if (values.posY) move(x(), *values.posY);
    if (values.openDir) openDir_ = *values.openDir;
    if (values.cardDrive) rememberedDrive_ = *values.cardDrive;
    if (values.cardFolder) rememberedFolder_ = *values.cardFolder;
    if (values.reportDir) reportDir_ = *values.reportDir;
    // Any value is taken here; applying the language turns an unknown one into German.
    if (values.language) session_.language = static_cast<Language>(*values.language);
    if (values.keepHistory) keepHistory_ = *values.keepHistory;
}

void MorvaneForm::SaveSettings() {
    const std::unique_ptr<QSettings> store = services_.openSettings();
    if (!store) return;
    StoredSettings values;
    values.posX = x();
    values.posY = y();
    values.openDir = FolderPart(chosenFile_);
    values.cardDrive = SelectedDriveIndex();
    const QString cardText = CleanPath(driveComboBox_->currentText());
    if (!handedOver_.isEmpty() && cardText == handedOver_) {
        // Still the folder handed over: the next start finds the card where it was.
        values.cardDrive = rememberedDrive_;
    } else if (*values.cardDrive < 0) {
        // The card folder is kept where the text names no drive of the list;
        // with a drive selected, the folder of an earlier session stays as it was.
        values.cardFolder = cardText;
    }
    values.language = static_cast<int>(session_.language);
    values.reportDir = reportDir_;
    values.keepHistory = keepHistory_;
    WriteSettings(*store, values);
}

void MorvaneForm::FillDriveList() {
    driveComboBox_->clear();
    for (const std::string& drive : services_.listDrives()) driveComboBox_->addItem(QString::fromStdString(drive));
    // Its drop-down shows every name in full, however narrow the list itself is.
    QAbstractItemView* view = driveComboBox_->view();
    view->setMinimumWidth(std::max(driveComboBox_->width(), view->sizeHintForColumn(0) + 2 * view->frameWidth() + 8));
}

// The selected item; a typed text that names no item selects nothing.
int MorvaneForm::SelectedDriveIndex() const {
    const int index = driveComboBox_->currentIndex();
    const QString text = driveComboBox_->currentText();
    if (index >= 0 && driveComboBox_->itemText(index) == text) return index;
    return driveComboBox_->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
}

}  // namespace morvane
