#pragma once

#include <QFont>
#include <QStatusBar>
#include <QString>

namespace morvane {

// A hint as the status bar shows it.
struct FittedHint {
    QFont font;
    QString text;
};

// Fits a hint into `width` pixels: in `font` when it fits there; otherwise a
// little smaller, within what still reads well; a text that fits none of these
// is cut after a whole glyph, with "…" at its end, so that no hint is ever cut
// without a sign.
FittedHint FitHint(const QString& text, const QFont& font, int width);

// The status bar of the main window: shows the long part of the hint under the
// pointer, fitted to its width.
class HintBar : public QStatusBar {
    Q_OBJECT
public:
    explicit HintBar(QWidget* parent = nullptr);

    // Room the text has: the bar less its margins.
    int TextWidth() const;
    // What the bar says while no hint shows: a state the user should keep in
    // mind (nothing is written); empty for none.
    void SetIdleText(const QString& text);
    const QString& IdleText() const { return idle_; }
    // The hint, or the idle text, as it is shown at the moment.
    FittedHint Shown() const { return FitHint(ShownText(), font(), TextWidth()); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString ShownText() const { return currentMessage().isEmpty() ? idle_ : currentMessage(); }
    QString idle_;
};

}  // namespace morvane
