/*
 * Keeps a path field's text usable as a path however it gets in. CleanPath does the string work;
 * the key, context-menu and middle-button handlers all end in PasteCleaned, which inserts its
 * result in place of Qt's raw paste. Typed text is cleaned later, when TakePath reads the field.
 */
#include "gui/PathInput.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QRegularExpression>
#include <memory>

namespace morvane {

QString CleanPath(const QString& text) {
    QString path;
    for (const QString& line : text.split(QRegularExpression(QStringLiteral("[\r\n]+")))) {
        // When no line holds anything, the loop ends with an empty path.
        path = line.trimmed();
        if (!path.isEmpty()) break;
    }
    for (const QChar quote : {u'"', u'\''}) {
        // The size test keeps a lone quote from counting as a pair. The break limits removal to
        // one pair: "'a'" in double quotes gives 'a'.
        if (path.size() >= 2 && path.front() == quote && path.back() == quote) {
            path = path.mid(1, path.size() - 2).trimmed();
            break;
        }
    }
    return path;
}

PathLineEdit::PathLineEdit(QWidget* parent) : QLineEdit(parent) {
    setAcceptDrops(false);
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) { setToolTip(text); });
}

void PathLineEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // end(false) would drop a selection that outlives the focus loss, as when a popup menu opens.
    if (!hasSelectedText()) end(false);
}

QString PathLineEdit::TakePath() {
    const QString path = CleanPath(text());
    // setText clears the undo history, so an already clean text is left alone.
    if (path != text()) setText(path);
    return path;
}

void PathLineEdit::PasteCleaned(QClipboard::Mode mode) {
    // insert() also works on a read-only field, so the check has to be here.
    if (isReadOnly()) return;
    const QString pasted = CleanPath(QGuiApplication::clipboard()->text(mode));
    // insert() replaces the selection; an empty paste therefore still deletes selected text.
    if (!pasted.isEmpty() || hasSelectedText()) insert(pasted);
}

void PathLineEdit::keyPressEvent(QKeyEvent* event) {
    if (event == QKeySequence::Paste) {
        PasteCleaned(QClipboard::Clipboard);
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void PathLineEdit::contextMenuEvent(QContextMenuEvent* event) {
    const std::unique_ptr<QMenu> menu(createStandardContextMenu());
    for (QAction* action : menu->actions()) {
        if (action->objectName() != QLatin1String("edit-paste")) continue;
        // Without this, Qt's own slot would paste the raw text as well.
        disconnect(action, &QAction::triggered, nullptr, nullptr);
        connect(action, &QAction::triggered, this, [this] { PasteCleaned(QClipboard::Clipboard); });
    }
    menu->exec(event->globalPos());
}

// The X11 habit: the middle button pastes the selection.
void PathLineEdit::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection() &&
        rect().contains(event->position().toPoint())) {
        // Qt's own handling would paste the raw text; the cursor goes where the user clicked first.
        setCursorPosition(cursorPositionAt(event->position().toPoint()));
        PasteCleaned(QClipboard::Selection);
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

}  // namespace morvane
