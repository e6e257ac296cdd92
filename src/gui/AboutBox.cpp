#include "gui/AboutBox.h"

#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include "MorvaneVersion.h"
#include "gui/DialogFont.h"
#include "gui/Pictures.h"
#include "gui/UiText.h"

namespace morvane {
namespace {

constexpr int kClientWidth = 298, kClientHeight = 228;
const QString kCopyrightLine = QStringLiteral("Copyright \u00A9 2026 Zendrix");

QLabel* AddLabel(QWidget* parent, const char* name, int left, int top) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->move(left, top);
    return label;
}

// Labels size themselves to their text, growing to the right.
void SetAutoSizedText(QLabel* label, const QString& text) {
    // The size hint follows the text, so the text is set first; the other way round a longer one
    // would be cut off.
    label->setText(text);
    label->resize(label->sizeHint());
}

}  // namespace

// The session is kept by reference and must outlive the box.
AboutBox::AboutBox(const Session& session, QWidget* parent) : QDialog(parent), session_(session) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFont(DialogFont());
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, Qt::black);
    setPalette(colours);
    setFixedSize(kClientWidth, kClientHeight);

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setGeometry(8, 8, 281, 177);

    auto* icon = new QLabel(panel);
    icon->setObjectName(QStringLiteral("ProgramIcon"));
    icon->setGeometry(24, 20, 32, 32);
    icon->setPixmap(CardPicture(32));
    icon->setAccessibleName(ProgramName());

    productName_ = AddLabel(panel, "ProductName", 80, 20);
    QFont bold = font();
    bold.setBold(true);
    productName_->setFont(bold);
    version_ = AddLabel(panel, "Version", 80, 36);
    copyright_ = AddLabel(panel, "Copyright", 80, 68);
    comments_ = AddLabel(panel, "Comments", 80, 88);
    comments_->setWordWrap(true);
    comments_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // This label wraps, so it gets a fixed area inside the panel: 80 + 185 = 265 of 281 across and
    // 88 + 81 = 169 of 177 down.
    comments_->resize(185, 81);

    okButton_ = new QPushButton(QStringLiteral("OK"), this);
    okButton_->setObjectName(QStringLiteral("OKButton"));
    okButton_->setGeometry(117, 196, 65, 25);
    okButton_->setDefault(true);
    connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);
}

void AboutBox::showEvent(QShowEvent* event) {
    FormActivate();
    okButton_->setFocus();
    // Moves the frame by the distance between the two centres: with the screen's at x 960, the
    // frame's at 400 and pos() at 250, the new x is 960 - 400 + 250 = 810.
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - frameGeometry().center() + pos());
    QDialog::showEvent(event);
}

void AboutBox::changeEvent(QEvent* event) {
    // The event also comes when the box stops being active, hence the second test.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
    QDialog::changeEvent(event);
}

void AboutBox::FormActivate() {
    const Language language = session_.language;
    setWindowTitle(UiText(text::kAboutCaptionPrefix, language) + ProgramName());
    SetAutoSizedText(productName_, ProgramCaption(text::kTitleSuffix, language));
    // The same in every language.
    SetAutoSizedText(version_, QStringLiteral("Version ") + QLatin1String(kMorvaneVersion));
    SetAutoSizedText(copyright_, kCopyrightLine);
    comments_->setText(UiText(text::kAboutComment, language));
}

}  // namespace morvane
