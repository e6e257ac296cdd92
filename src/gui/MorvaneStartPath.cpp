// The paths the main window is handed: at the start, dropped on it, chosen
// in the file dialog.
#include "gui/MorvaneForm.h"

#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QUrl>

#include "gui/PathInput.h"
#include "gui/StartOptions.h"
#include "gui/UiText.h"

namespace morvane {
namespace {

// The one local file or folder that a drag brings, if it brings one.
QString DroppedPath(const QMimeData* data) {
    if (!data || !data->hasUrls()) return {};
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile()) continue;
        const QFileInfo dropped(url.toLocalFile());
        if (dropped.exists()) return QDir::toNativeSeparators(dropped.absoluteFilePath());
    }
    return {};
}

}  // namespace

QString StartPath(const QStringList& arguments) { return ReadStart(arguments).path; }

void MorvaneForm::Durchsuchen() {
    const QString filter = QtFilter(UiText(text::kOpenFilter, session_.language));
    QString folder = openDir_;
    // A file that cannot be written back is refused, with the reason, and the
    // dialog opens again in its folder: converting it would fail after the
    // user had chosen it.
    for (;;) {
        const QString chosen = services_.chooseFile(this, folder, filter);
        if (chosen.isEmpty()) return;
        const QString path = QDir::toNativeSeparators(chosen);
        const WriteBlock block = services_.writeBlock(chosen);
        if (block == WriteBlock::None) {
            dateiNameEdit_->setText(path);
            chosenFile_ = path;
            openDir_ = FolderPart(path);
            return;
        }
        const DesktopText why = block == WriteBlock::ReadOnlyFile ? DesktopText::ReadOnlyFile : DesktopText::ReadOnlyFolder;
        QMessageBox::warning(this, ProgramName(), UiText(why, session_.language).arg(path));
        folder = FolderPart(path);
    }
}

void MorvaneForm::dragEnterEvent(QDragEnterEvent* event) {
    if (!DroppedPath(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void MorvaneForm::dragMoveEvent(QDragMoveEvent* event) {
    if (!DroppedPath(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

// A dropped file is the single file to convert, a dropped folder the card's;
// the user starts the run.
void MorvaneForm::dropEvent(QDropEvent* event) {
    const QString path = DroppedPath(event->mimeData());
    if (path.isEmpty()) return;
    OpenPath(path);
    event->acceptProposedAction();
}

void MorvaneForm::OpenPath(const QString& path) {
    const QFileInfo given(path);
    const QString shown = QDir::toNativeSeparators(given.exists() ? given.absoluteFilePath() : path);
    if (given.isDir()) {
        driveComboBox_->setEditText(shown);
        handedOver_ = shown;
    } else
        dateiNameEdit_->setText(shown);
}

}  // namespace morvane
