#include "gui/OutcomeWindow.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "gui/DetailListView.h"
#include "gui/ScreenPlace.h"

namespace morvane {
namespace {

// A message box holds this many lines before it outgrows a small screen.
constexpr int kMessageBoxLines = 16;

}  // namespace

bool OutcomeWindow::WantedFor(const QString& text) { return text.count(u'\n') >= kMessageBoxLines; }

OutcomeWindow::OutcomeWindow(const QString& title, const QString& text, bool ok, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("OutcomeWindow"));
    setWindowTitle(title);
    setSizeGripEnabled(true);
    QStringList all = text.split(u'\n');
    const QString summary = all.takeFirst();
    // The blank line that parts the summary from the files in a message box.
    if (!all.isEmpty() && all.constFirst().isEmpty()) all.removeFirst();
    for (const QString& line : std::as_const(all)) lines_.Add(line.toStdString());

    auto* icon = new QLabel(this);
    const QStyle::StandardPixmap kind = ok ? QStyle::SP_MessageBoxInformation : QStyle::SP_MessageBoxWarning;
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(kind, nullptr, this).pixmap(iconSize, iconSize));
    icon->setAlignment(Qt::AlignTop);
    summary_ = new QLabel(summary, this);
    summary_->setObjectName(QStringLiteral("Summary"));
    summary_->setWordWrap(true);
    summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    list_ = new DetailListView(this);
    list_->setObjectName(QStringLiteral("OutcomeList"));
    list_->SetLines(&lines_, 0);
    list_->setAccessibleName(summary);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    closeButton_ = buttons->button(QDialogButtonBox::Ok);
    closeButton_->setObjectName(QStringLiteral("OutcomeClose"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* top = new QHBoxLayout;
    top->addWidget(icon);
    top->addWidget(summary_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(list_, 1);
    layout->addWidget(buttons);

    // As wide as the longer lines want, as high as 24 of them, and never more
    // than the screen's usable area: the list scrolls, the button stays in sight.
    const QScreen* screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const QFontMetrics metrics = list_->fontMetrics();
    int widest = metrics.horizontalAdvance(summary) / 2;
    for (int i = 0; i < std::min<int>(int(all.size()), 200); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(all[i]));
    const int width = std::clamp(widest + 80, 420, std::max(420, area.width() * 9 / 10));
    const int height = std::clamp(metrics.height() * 24 + 120, 260, std::max(260, area.height() * 8 / 10));
    resize(std::min(width, area.width() - 40), std::min(height, area.height() - 60));
    setMaximumSize(area.size());
}

}  // namespace morvane
