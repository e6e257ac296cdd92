#pragma once

#include <QClipboard>
#include <QLineEdit>
#include <QString>

namespace morvane {

// A path as users bring it: the Windows Explorer's "Copy as path" wraps it in
// double quotes, file managers and shells in single ones, and a copy from a
// terminal or a mail brings blanks or a line break around it. Gives the path
// without them: the first line that holds anything, trimmed, and without one
// pair of enclosing quotes. A path that needs none of this comes back as it is.
QString CleanPath(const QString& text);

// A single-line field for a path: what is pasted into it (keyboard, context
// menu, middle button) arrives as CleanPath makes it. Drops are left to the
// window, which knows whether a file or a folder was dropped. Its whole text
// is its tooltip, as a long path does not fit.
class PathLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit PathLineEdit(QWidget* parent = nullptr);

    // The field's path, cleaned; the field is set to it when it differed, so
    // that the user sees the path that is used.
    QString TakePath();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Left, the field shows the end of its path: the card folder's or the file's own name.
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void PasteCleaned(QClipboard::Mode mode);
};

}  // namespace morvane
