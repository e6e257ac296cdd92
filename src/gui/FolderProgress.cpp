#include "gui/FolderProgress.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

#include "gui/DialogFont.h"
#include "gui/UiText.h"

namespace morvane {
namespace {

constexpr int kWidth = 420;
constexpr int kMargin = 12;
constexpr int kRefreshMs = 100;

}  // namespace

void RunProgress::FileFound() {
    const std::lock_guard lock(mutex_);
    ++seen_.found;
}

void RunProgress::FileDone(std::string shownPath) {
    const std::lock_guard lock(mutex_);
    ++seen_.done;
    current_ = std::move(shownPath);
}

RunProgress::Seen RunProgress::Now() const {
    const std::lock_guard lock(mutex_);
    Seen seen = seen_;
    // The path is kept as a std::string and converted only here, so a finished file costs the
    // writer no conversion; seen_.current itself stays empty.
    seen.current = QString::fromStdString(current_);
    // The search that counts may lag behind the run: what is done was found.
    seen.found = std::max(seen.found, seen.done);
    return seen;
}

FolderProgress::FolderProgress(const RunProgress& progress, Language language, std::function<void()> cancel,
                               QWidget* parent, DesktopText counts)
    : QDialog(parent),
      progress_(progress),
      language_(language),
      countsText_(counts),
      cancel_(std::move(cancel)),
      clock_([] { return std::chrono::steady_clock::now(); }),
      start_(clock_()) {
    setObjectName(QStringLiteral("FolderProgress"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Not modal: a window-modal one would swallow the main window's close box,
    // which ends the run after the files in hand and then closes the program.
    // The main window keeps its run controls off meanwhile.
    setWindowModality(Qt::NonModal);
    setFont(DialogFont());
    setWindowTitle(UiText(DesktopText::FolderTitle, language));

    const int lineHeight = QFontMetrics(font()).height() + 4;
    const auto label = [&](const char* name, int top) {
        auto* shown = new QLabel(this);
        shown->setObjectName(QLatin1String(name));
        shown->setGeometry(kMargin, top, kWidth - 2 * kMargin, lineHeight);
        return shown;
    };
    counts_ = label("Counts", kMargin);
    current_ = label("CurrentFile", kMargin + lineHeight);
    rate_ = label("Rate", kMargin + 2 * lineHeight);
    cancelButton_ = new QPushButton(UiText(DesktopText::ProgressCancel, language), this);
    cancelButton_->setObjectName(QStringLiteral("CancelButton"));
    cancelButton_->setDefault(true);
    const int buttonWidth = std::max(90, cancelButton_->sizeHint().width());
    const int buttonTop = kMargin + 3 * lineHeight + 8;
    cancelButton_->setGeometry((kWidth - buttonWidth) / 2, buttonTop, buttonWidth, 25);
    setFixedSize(kWidth, buttonTop + 25 + kMargin);
    connect(cancelButton_, &QPushButton::clicked, this, &FolderProgress::Cancel);

    timer_ = new QTimer(this);
    connect(timer_, &QTimer::timeout, this, &FolderProgress::Refresh);
    timer_->start(kRefreshMs);
    Refresh();
}

void FolderProgress::SetClock(std::function<std::chrono::steady_clock::time_point()> clock) {
    clock_ = std::move(clock);
    // Start and end must come from the same clock, so the measurement begins again.
    start_ = clock_();
}

void FolderProgress::Refresh() {
    const RunProgress::Seen seen = progress_.Now();
    const QLocale locale = QLocale(language_ == Language::German   ? QLocale::German
                                   : language_ == Language::French ? QLocale::French
                                                                   : QLocale::English);
    counts_->setText(UiText(countsText_, language_)
                         .arg(locale.toString(qulonglong(seen.done)), locale.toString(qulonglong(seen.found))));
    // A deep path keeps its drive and its file name: the middle goes.
    current_->setText(QFontMetrics(current_->font()).elidedText(seen.current, Qt::ElideMiddle, current_->width()));
    current_->setToolTip(seen.current);
    const double seconds = std::chrono::duration<double>(clock_() - start_).count();
    const double rate = seconds > 0 ? double(seen.done) / seconds : 0.0;
    rate_->setText(UiText(DesktopText::ProgressRate, language_).arg(locale.toString(rate, 'f', 0)));
}

// Does not call QDialog::reject, which would hide the window while the run is still finishing.
void FolderProgress::reject() { Cancel(); }

void FolderProgress::Cancel() {
    // Escape and the close box still arrive after the button is disabled.
    if (cancelled_) return;
    cancelled_ = true;
    cancelButton_->setEnabled(false);
    cancelButton_->setText(UiText(DesktopText::ProgressStopping, language_));
    // Grows for a longer text but never shrinks, and is centred again.
    const int width = std::max(cancelButton_->width(), cancelButton_->sizeHint().width());
    cancelButton_->setGeometry((this->width() - width) / 2, cancelButton_->y(), width, cancelButton_->height());
    if (cancel_) cancel_();
}

}  // namespace morvane
