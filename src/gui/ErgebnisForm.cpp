#include "gui/ErgebnisForm.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QToolTip>
#include <algorithm>

#include "gui/DetailListView.h"
#include "gui/DetailTabStop.h"
#include "gui/DialogFont.h"
#include "gui/ScreenPlace.h"
#include "gui/UiText.h"

namespace morvane {
namespace {

constexpr int kDesignWidth = 237;
// The designed window has a 237 x 347 client area in a 374-pixel outer frame.
constexpr int kDesignFrameHeight = 374 - 347;
constexpr int kCountRightEdge = 25;
constexpr int kCaptionLeft = 36;
constexpr int kFirstCountTop = 48, kCountStep = 16;
constexpr int kCollapsedButtonTop = 158, kExpandedButtonTop = 312;
constexpr int kMargin = 4;
constexpr QPoint kDesignPlace(682, 166);
constexpr QPoint kMainDesignPlace(349, 120);  // the main window's

const QString kDetailsMore = QStringLiteral("  >>");
const QString kDetailsLess = QStringLiteral("<<  ");

QFrame* HorizontalLine(QWidget* parent, const char* name, int top) {
    auto* line = new QFrame(parent);
    line->setObjectName(QLatin1String(name));
    line->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    line->setGeometry(kMargin, top, kDesignWidth - 2 * kMargin, 2);
    return line;
}

}  // namespace

ErgebnisForm::ErgebnisForm(const RunResult& result, const Session& session, QWidget* parent)
    : QDialog(parent), result_(result), session_(session) {
    setObjectName(QStringLiteral("ErgebnisForm"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFont(DialogFont());
    setFixedSize(kDesignWidth, kExpandedHeight - kDesignFrameHeight);
    move(kDesignPlace);  // first showing at its designed place (frame included); afterwards where the user left it

    heading_ = new QLabel(this);
    heading_->setObjectName(QStringLiteral("Label1"));
    heading_->setGeometry(20, 8, 209, 26);
    heading_->setWordWrap(true);
    heading_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    bevel1_ = HorizontalLine(this, "Bevel1", 40);

    for (int row = 0; row < 6; ++row) {
        const int top = kFirstCountTop + row * kCountStep;
        counts_[row] = new QLabel(this);
        counts_[row]->setObjectName(QStringLiteral("Label%1").arg(2 + 2 * row));
        counts_[row]->setAlignment(Qt::AlignRight | Qt::AlignTop);
        counts_[row]->move(0, top);
        captions_[row] = new QLabel(this);
        captions_[row]->setObjectName(QStringLiteral("Label%1").arg(3 + 2 * row));
        captions_[row]->move(kCaptionLeft, top);
    }

    bevel2_ = HorizontalLine(this, "Bevel2", 148);
    memo_ = new QPlainTextEdit(this);
    memo_->setObjectName(QStringLiteral("Memo1"));
    memo_->setGeometry(kMargin, 148, kDesignWidth - 2 * kMargin, 157);
    memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Lines wrap at the box's width: like the designed box, it scrolls only up and down.
    memo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Tab moves on along the keyboard order, as in the standard edit box.
    memo_->setTabChangesFocus(true);
    memo_->setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
    QPalette memoColours = memo_->palette();
    memoColours.setColor(QPalette::Base, QToolTip::palette().color(QPalette::ToolTipBase));
    memoColours.setColor(QPalette::Text, QToolTip::palette().color(QPalette::ToolTipText));
    memo_->setPalette(memoColours);
    list_ = new DetailListView(this);
    list_->setObjectName(QStringLiteral("DetailList"));
    list_->setGeometry(memo_->geometry());
    list_->setFrameStyle(memo_->frameStyle());
    list_->setPalette(memoColours);
    list_->hide();
    closing_ = new QLabel(this);
    closing_->setObjectName(QStringLiteral("ClosingLines"));
    closing_->setWordWrap(true);
    closing_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    closing_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    closing_->setAutoFillBackground(true);
    closing_->setFrameStyle(memo_->frameStyle());
    closing_->setMargin(2);
    closing_->setPalette(memoColours);
    closing_->hide();

    okButton_ = new QPushButton(this);
    okButton_->setObjectName(QStringLiteral("OKErgebnis"));
    okButton_->setDefault(true);
    detailButton_ = new QPushButton(this);
    detailButton_->setObjectName(QStringLiteral("DetailButton"));
    // Enter presses the focused button; with the focus elsewhere, the default one.
    detailButton_->setAutoDefault(true);
    connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);
    connect(detailButton_, &QPushButton::clicked, this, &ErgebnisForm::DetailButtonClick);
    setTabOrder(okButton_, detailButton_);
    setTabOrder(detailButton_, memo_);
    setTabOrder(memo_, list_);
    PlaceButtons(kCollapsedButtonTop);
}

// Laid out before the window is created and mapped: a window resized between
// the two would be placed by its inside, not by its frame.
void ErgebnisForm::setVisible(bool visible) {
    if (visible && !isVisible()) {
        FormShow();
        // Near the main window, on its screen, wherever that is.
        const QWidget* main = parentWidget() ? parentWidget()->window() : nullptr;
        if (main && main->isVisible())
            BringNear(*this, *main, kDesignPlace - kMainDesignPlace);
        else
            BringOntoScreen(*this, kDesignPlace);
    }
    QDialog::setVisible(visible);
    // The lines belong to the run: the next run replaces them.
    if (!visible) list_->SetLines(nullptr, 0);
}

// The window manager tells the frame only once the window is mapped; where it
// differs from the one assumed, the outer height is set again.
void ErgebnisForm::moveEvent(QMoveEvent* event) {
    QDialog::moveEvent(event);
    if (isVisible()) SetOuterHeight(expanded_ ? ExpandedHeight() : CollapsedHeight());
}

void ErgebnisForm::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (isVisible()) SetOuterHeight(expanded_ ? ExpandedHeight() : CollapsedHeight());
}

// Only the close button and the title bar's close box end the showing.
void ErgebnisForm::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ErgebnisForm::FormShow() {
    const Language language = session_.language;
    setWindowTitle(ProgramCaption(text::kResultsCaptionSuffix, language));
    QString heading = nothingWritten_ ? UiText(DesktopText::NothingWritten, language)
                                      : UiText(text::kResultsHeading, language);
    // A paragraph of its own: run into the heading, it would read as part of it.
    if (notUndoable_ && !nothingWritten_) heading += QStringLiteral("\n\n") + UiText(DesktopText::NotUndoable, language);
    heading_->setText(heading);
    const int captionEntries[6] = {text::kCountTotal,    text::kCountBackups,   text::kCountParameterSets,
                                   text::kCountUpToDate, text::kCountConverted, text::kCountFailed};
    for (int row = 0; row < 6; ++row) {
        captions_[row]->setText(UiText(captionEntries[row], language));
        captions_[row]->resize(captions_[row]->sizeHint());
    }
    okButton_->setText(UiText(text::kClose, language));
    memo_->setAccessibleName(UiText(text::kDetails, language));
    list_->setAccessibleName(UiText(text::kDetails, language));

    const QString serialNo = UiText(text::kSerialNo, language);
    large_ = result_.details.Lines().size() > kLargeDetailLines;
    if (large_) {
        memo_->clear();
        list_->setFont(memo_->font());
        closing_->setFont(memo_->font());
        const std::vector<std::string>& lines = result_.details.Lines();
        const std::size_t closingStart = ClosingLinesStart(result_.details);
        QStringList closing;
        for (std::size_t line = closingStart; line < lines.size(); ++line)
            if (!lines[line].empty()) closing << QString::fromStdString(lines[line]);
        closing_->setText(closing.join(u'\n'));
        list_->SetLines(&result_.details,
                        DetailTabStop(list_->font(), TabStopSamples(result_.details, serialNo), serialNo),
                        closingStart);
    } else {
        closing_->clear();
        list_->SetLines(nullptr, 0);
        QStringList lines;
        for (const std::string& line : result_.details.Lines()) lines << QString::fromStdString(line);
        memo_->setPlainText(lines.join(u'\n'));
        // The module labels end in tabs so that the serial numbers line up.
        memo_->setTabStopDistance(DetailTabStop(memo_->font(), lines, serialNo));
    }

    const RunCounters& c = result_.counters;
    const std::int32_t values[6] = {c.total, c.backups, c.parameterSets, c.upToDate, c.converted, c.failed};
    for (int row = 0; row < 6; ++row) counts_[row]->setText(QString::number(values[row]));
    // Numbers grow to the left so that they stay aligned at their right edge.
    // The designed column holds four digits; a wider number (a folder run of
    // 10,000 files and more) moves the column's edge and the captions right
    // by as much as it needs, and the window widens with them.
    const QFontMetrics digits = counts_[0]->fontMetrics();
    int widest = 0, widestText = 0;
    for (const QLabel* count : counts_) {
        widest = std::max(widest, count->sizeHint().width());
        widestText = std::max(widestText, digits.horizontalAdvance(count->text()));
    }
    const bool wide = widestText > digits.horizontalAdvance(QStringLiteral("9999"));
    const int shift = wide ? std::max(0, widest + kMargin - kCountRightEdge) : 0;
    countRightEdge_ = kCountRightEdge + shift;
    for (int row = 0; row < 6; ++row) {
        QLabel* count = counts_[row];
        const QSize size = count->sizeHint();
        count->setGeometry(countRightEdge_ - size.width(), count->y(), size.width(), size.height());
        captions_[row]->move(kCaptionLeft + shift, captions_[row]->y());
    }
    FitWidth();
    FitToFont();
    Collapse();
}

void ErgebnisForm::DetailButtonClick() {
    if (expanded_)
        Collapse();
    else
        Expand();
}

void ErgebnisForm::Collapse() {
    expanded_ = false;
    shrunk_ = 0;
    memo_->hide();
    list_->hide();
    closing_->hide();
    bevel2_->show();
    detailButton_->setText(UiText(text::kDetails, session_.language) + kDetailsMore);
    PlaceButtons(rows_.collapsedButtonTop);
    SetOuterHeight(CollapsedHeight());
}

void ErgebnisForm::Expand() {
    expanded_ = true;
    // On a small screen or at a large scale factor the designed height may not
    // fit: the list gives up rows (it scrolls), never the buttons.
    shrunk_ = 0;
    if (const QScreen* shown = screen()) {
        const int room = shown->availableGeometry().height();
        const int keep = 4 * QFontMetrics(memo_->font()).height();
        shrunk_ = std::clamp(ExpandedHeight() - room, 0, std::max(0, rows_.memoHeight - keep));
    }
    memo_->resize(memo_->width(), rows_.memoHeight - shrunk_);
    PlaceList();
    SetOuterHeight(ExpandedHeight());
    PlaceButtons(rows_.expandedButtonTop - shrunk_);
    // Grown down past the screen's edge: moved up onto it.
    if (isVisible()) BringOntoScreen(*this, pos());
    detailButton_->setText(kDetailsLess + UiText(text::kDetails, session_.language));
    bevel2_->hide();
    (large_ ? static_cast<QWidget*>(list_) : memo_)->show();
    closing_->setVisible(large_ && !closing_->text().isEmpty());
}

// The closing lines take what they need of the list's room, up to half of it;
// the list scrolls.
void ErgebnisForm::PlaceList() {
    const QRect room = memo_->geometry();
    if (!large_ || closing_->text().isEmpty()) {
        list_->setGeometry(room);
        return;
    }
    const int height = std::min(closing_->heightForWidth(room.width()), room.height() / 2);
    list_->setGeometry(room.adjusted(0, 0, 0, -height - 1));
    closing_->setGeometry(room.left(), room.bottom() - height + 1, room.width(), height);
}

// The frame is the platform's: the client area takes what the outer height leaves.
void ErgebnisForm::SetOuterHeight(int height) {
    const int client = height - FrameHeight();
    if (minimumHeight() != client || maximumHeight() != client) setFixedHeight(client);
}

// The frame's share of the outer height. Until the window manager has framed
// the window, the platform does not know it; the main window's, drawn by the
// same window manager, stands for it then.
int ErgebnisForm::FrameHeight() const {
    const int own = frameGeometry().height() - geometry().height();
    if (own > 0) return own;
    const QWidget* main = parentWidget() ? parentWidget()->window() : nullptr;
    if (main && main->isVisible()) return main->frameGeometry().height() - main->geometry().height();
    return 0;
}

// Centred as designed: 39 and 123 in the designed width.
void ErgebnisForm::PlaceButtons(int top) {
    const int gap = 9;
    const int left = (width() - 2 * rows_.buttonWidth - gap) / 2;
    okButton_->setGeometry(left, top, rows_.buttonWidth, rows_.buttonHeight);
    detailButton_->setGeometry(left + rows_.buttonWidth + gap, top, rows_.buttonWidth, rows_.buttonHeight);
}

// The designed layout holds the designed font; a larger one (a larger system
// font, a higher font resolution) moves the rows down and apart and makes the
// buttons larger, and the window grows by as much.
void ErgebnisForm::FitToFont() {
    const QFontMetrics metrics(font());
    Rows rows;
    rows.headingHeight = std::max(26, heading_->heightForWidth(heading_->width()));
    rows.bevel1Top = std::max(40, 8 + rows.headingHeight + 6);
    rows.firstCountTop = rows.bevel1Top + 8;
    rows.countStep = std::max(16, metrics.height() + 2);
    rows.bevel2Top = std::max(148, rows.firstCountTop + 6 * rows.countStep + 4);
    rows.memoHeight = std::max(157, 157 * rows.countStep / 16);
    rows.collapsedButtonTop = rows.bevel2Top + 10;
    rows.expandedButtonTop = rows.bevel2Top + rows.memoHeight + 7;
    rows.buttonHeight = std::max(25, metrics.height() + 10);
    rows.buttonWidth = rows_.buttonWidth;  // FitWidth's
    rows_ = rows;
    const int buttonGrowth = rows.buttonHeight - 25;
    grown_.collapsed = rows.collapsedButtonTop - kCollapsedButtonTop + buttonGrowth;
    grown_.expanded = rows.expandedButtonTop - kExpandedButtonTop + buttonGrowth;

    heading_->resize(heading_->width(), rows.headingHeight);
    bevel1_->move(kMargin, rows.bevel1Top);
    for (int row = 0; row < 6; ++row) {
        const int top = rows.firstCountTop + row * rows.countStep;
        counts_[row]->move(counts_[row]->x(), top);
        captions_[row]->move(captions_[row]->x(), top);
    }
    bevel2_->move(kMargin, rows.bevel2Top);
    memo_->setGeometry(kMargin, rows.bevel2Top, memo_->width(), rows.memoHeight);
    PlaceList();
}

// The widest line with a serial number, as the detail list lays it out.
int ErgebnisForm::SerialLinesWidth() const {
    const QString serialNo = UiText(text::kSerialNo, session_.language);
    const QFontMetrics metrics(memo_->font());
    const int stop = qRound(large_ ? list_->TabStop() : memo_->tabStopDistance());
    int widest = 0;
    const auto measure = [&](const QString& line) {
        widest = std::max(widest, metrics.size(Qt::TextExpandTabs | Qt::TextSingleLine, line, stop).width());
    };
    if (large_) {
        // The labels up to "Serial No", and room for the longest serial number after them.
        for (const QString& sample : TabStopSamples(result_.details, serialNo))
            measure(sample + QStringLiteral(" -2147483648"));
    } else {
        for (const std::string& line : result_.details.Lines())
            if (line.find(serialNo.toStdString()) != std::string::npos) measure(QString::fromStdString(line));
    }
    return widest;
}

// A caption longer than the designed window widens it rather than being cut.
void ErgebnisForm::FitWidth() {
    const QFontMetrics metrics(font());
    rows_.buttonWidth = 75;
    // Both texts of the detail button, so that it keeps its width when clicked.
    const QString details = UiText(text::kDetails, session_.language);
    for (const QString& shown : {okButton_->text(), details + kDetailsMore, kDetailsLess + details})
        rows_.buttonWidth = std::max(rows_.buttonWidth, metrics.horizontalAdvance(shown) + 16);
    // Not the style's size hint: it holds a least width of its own (80 pixels
    // in Fusion) that would widen the designed 75-pixel buttons for no text.

    int needed = kDesignWidth;
    for (const QLabel* caption : captions_) needed = std::max(needed, caption->x() + caption->width() + kMargin);
    needed = std::max(needed, 2 * rows_.buttonWidth + 9 + 2 * kMargin);
    // No serial number wraps: the detail list is as wide as its widest such line
    // and what the box takes around the text (frame, scroll bar, margins).
    const int aroundText = 2 * memo_->frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, memo_) +
                           2 * int(memo_->document()->documentMargin()) + 2;
    needed = std::max(needed, SerialLinesWidth() + aroundText + 2 * kMargin);
    setFixedWidth(needed);
    // The heading keeps its designed margins: a wider window gives it more room per line.
    heading_->resize(needed - kDesignWidth + 209, heading_->height());
    bevel1_->resize(needed - 2 * kMargin, 2);
    bevel2_->resize(needed - 2 * kMargin, 2);
    memo_->resize(needed - 2 * kMargin, memo_->height());
    PlaceList();
}

}  // namespace morvane
