#pragma once

#include <QDialog>
#include <array>

#include "runs/Runs.h"
#include "image/Session.h"

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace morvane {

class DetailListView;

// The results window: the six counters of the run that has just ended and,
// on demand, its detail lines. It only presents what the run left behind.
class ErgebnisForm : public QDialog {
    Q_OBJECT
public:
    // Outer heights of the two layouts.
    static constexpr int kCollapsedHeight = 220;
    static constexpr int kExpandedHeight = 374;
    // Beyond this many detail lines (a large folder run) they show in a list
    // that makes text only of the lines in sight, instead of the edit box.
    static constexpr std::size_t kLargeDetailLines = 20000;

    ErgebnisForm(const RunResult& result, const Session& session, QWidget* parent = nullptr);

    bool IsExpanded() const { return expanded_; }
    // The outer heights in use: the designed ones, or taller for a larger font.
    int CollapsedHeight() const { return kCollapsedHeight + grown_.collapsed; }
    int ExpandedHeight() const { return kExpandedHeight + grown_.expanded - shrunk_; }
    int OuterHeight() const { return frameGeometry().height(); }

    void DetailButtonClick();

    // The run only checked: the heading says that nothing was written.
    void SetNothingWritten(bool nothingWritten) { nothingWritten_ = nothingWritten; }
    // The run wrote without keeping its originals: the heading says that it cannot be undone.
    void SetNotUndoable(bool notUndoable) { notUndoable_ = notUndoable; }

    // Every showing is laid out before the window reaches the screen.
    void setVisible(bool visible) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FormShow();
    void Collapse();
    void Expand();
    void SetOuterHeight(int height);
    int FrameHeight() const;
    void PlaceButtons(int top);
    void FitWidth();
    void FitToFont();
    int SerialLinesWidth() const;
    // The list of a large run, with its closing lines whole below it.
    void PlaceList();

    const RunResult& result_;
    const Session& session_;
    bool expanded_ = false;
    bool nothingWritten_ = false;
    bool notUndoable_ = false;
    // The places of the designed layout, moved down and apart for a font
    // larger than the designed one so that no text is cut and no row touches the next.
    struct Rows {
        int headingHeight = 26;
        int bevel1Top = 40;
        int firstCountTop = 48;
        int countStep = 16;
        int bevel2Top = 148;
        int memoHeight = 157;
        int collapsedButtonTop = 158;
        int expandedButtonTop = 312;
        int buttonWidth = 75;
        int buttonHeight = 25;
    } rows_;
    struct Growth {
        int collapsed = 0;
        int expanded = 0;
    } grown_;
    QLabel* heading_;
    std::array<QLabel*, 6> counts_{};
    std::array<QLabel*, 6> captions_{};
    QFrame* bevel1_;
    QFrame* bevel2_;
    QPlainTextEdit* memo_;
    DetailListView* list_;
    // A large run's closing lines (interrupted, older runs removed), wrapped
    // whole: in the list's rows they would be cut.
    QLabel* closing_;
    bool large_ = false;
    int shrunk_ = 0;  // what the expanded layout gave up to fit the screen
    int countRightEdge_ = 25;  // the counters' right edge: the designed one, or further right for wide numbers
    QPushButton* okButton_;
    QPushButton* detailButton_;
};

}  // namespace morvane
