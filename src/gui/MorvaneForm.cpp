// The main window: its controls, their places and the dialogs it asks.
#include "gui/MorvaneForm.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QToolButton>
#include <algorithm>

#include "gui/ControlHints.h"
#include "gui/DialogFont.h"
#include "gui/ErgebnisForm.h"
#include "gui/HintBar.h"
#include "gui/OutcomeWindow.h"
#include "gui/PathInput.h"
#include "gui/Pictures.h"
#include "gui/ScreenPlace.h"
#include "gui/UiText.h"

namespace morvane {
namespace {

constexpr int kClientWidth = 442, kClientHeight = 228;
constexpr int kStatusBarHeight = 19;
constexpr int kDesignLeft = 349, kDesignTop = 120;
constexpr int kPictureSize = 38;
// Right-hand limit of the controls left of the start buttons' column.
constexpr int kStartColumnLeft = 372;
constexpr int kGap = 4;
constexpr int kDriveListLeft = 204, kDriveListWidth = 49;

// Both groups use Arial for themselves and the controls inside them.
QGroupBox* Group(QWidget* parent, const char* name, int top) {
    auto* group = new QGroupBox(parent);
    SetName(group, name);
    group->setFont(GroupFont());
    group->setGeometry(8, top, 425, 85);
    return group;
}

QToolButton* PictureButton(QWidget* parent, const char* name, const QPixmap& picture, int left, int top) {
    auto* button = new QToolButton(parent);
    SetName(button, name);
    button->setIcon(QIcon(picture));
    button->setIconSize(QSize(kPictureSize, kPictureSize));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setGeometry(left, top, kPictureSize, kPictureSize);
    return button;
}

QLabel* StartLabel(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    SetName(label, name);
    label->setAlignment(Qt::AlignCenter);
    label->setGeometry(kStartColumnLeft, 60, 46, 16);
    return label;
}

// A control keeps its designed width unless its text needs more.
void GrowToText(QWidget* control, int designWidth, int limit) {
    const int width = std::max(designWidth, std::min(control->sizeHint().width(), limit));
    control->resize(width, control->height());
}

}  // namespace

QString ChooseFolderWithDialog(QWidget* parent, const QString& title, const QString& folder) {
    return QFileDialog::getExistingDirectory(parent, title, folder);
}

QString ChooseFileWithDialog(QWidget* parent, const QString& folder, const QString& filter) {
    QFileDialog dialog(parent, QString(), folder, filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setSizeGripEnabled(true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

// A locked memory card makes its whole medium read-only, the folder with the
// file: that is the more useful thing to say, so the folder is asked first.
WriteBlock WriteBlockOf(const QString& path) {
    const QFileInfo file(path);
    if (!file.exists()) return WriteBlock::None;  // the run says what is missing
    if (!QFileInfo(file.absolutePath()).isWritable()) return WriteBlock::ReadOnlyFolder;
    if (!file.isWritable()) return WriteBlock::ReadOnlyFile;
    return WriteBlock::None;
}

bool AskWithMessageBox(QWidget* parent, const QString& title, const QString& text) {
    return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
}

void TellWithMessageBox(QWidget* parent, const QString& title, const QString& text, bool ok) {
    if (OutcomeWindow::WantedFor(text)) {
        OutcomeWindow window(title, text, ok, parent);
        window.exec();
        return;
    }
    if (ok)
        QMessageBox::information(parent, title, text);
    else
        QMessageBox::warning(parent, title, text);
}

MorvaneForm::MorvaneForm(Session& session, MorvaneServices services, QWidget* parent)
    : QMainWindow(parent), session_(session), services_(std::move(services)) {
    SetName(this, "MorvaneForm");
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    QFont windowFont = QApplication::font();
    windowFont.setPixelSize(13);
    setFont(windowFont);
    setAcceptDrops(true);
    BuildMenus();
    BuildControls();
    move(kDesignLeft, kDesignTop);
    FormCreate();
}

MorvaneForm::~MorvaneForm() = default;

void MorvaneForm::SetResultsWindow(ErgebnisForm* results) {
    results_ = results;
    showResults_ = [results] { results->exec(); };
}

void MorvaneForm::BuildControls() {
    auto* panel = new QFrame(this);
    SetName(panel, "Panel1");
    panel->setFrameStyle(QFrame::Box | QFrame::Sunken);
    panel->setFixedSize(kClientWidth, kClientHeight - kStatusBarHeight);
    setCentralWidget(panel);

    groupBox1_ = Group(panel, "GroupBox1", 12);
    label1_ = new QLabel(groupBox1_);
    SetName(label1_, "Label1");
    label1_->setGeometry(12, 32, 142, 16);
    driveComboBox_ = new QComboBox(groupBox1_);
    SetName(driveComboBox_, "DriveComboBox");
    driveComboBox_->setEditable(true);
    driveText_ = new PathLineEdit(driveComboBox_);
    driveComboBox_->setLineEdit(driveText_);
    driveComboBox_->setInsertPolicy(QComboBox::NoInsert);
    // Its width is FitControls' alone (from its items and its text): a list
    // that adjusts to its contents resizes itself to its items a moment after
    // they change (a timer in QComboBox), narrowing a field that shows a long folder.
    driveComboBox_->setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);
    driveComboBox_->setGeometry(kDriveListLeft, 28, kDriveListWidth, 24);
    label1_->setBuddy(driveComboBox_);  // a screen reader names the list after its label
    speedButton1_ = PictureButton(groupBox1_, "SpeedButton1", CardPicture(kPictureSize), 376, 20);
    label3_ = StartLabel(groupBox1_, "Label3");

    groupBox2_ = Group(panel, "GroupBox2", 108);
    dateiNameEdit_ = new PathLineEdit(groupBox2_);
    SetName(dateiNameEdit_, "DateiNameEdit");
    dateiNameEdit_->setGeometry(12, 28, 241, 24);
    button1_ = new QPushButton(groupBox2_);
    SetName(button1_, "Button1");
    button1_->setGeometry(260, 28, 105, 25);
    button1_->setAutoDefault(true);  // Enter presses the focused button, as Space does
    speedButton2_ = PictureButton(groupBox2_, "SpeedButton2", FilePicture(kPictureSize), 376, 20);
    label2_ = StartLabel(groupBox2_, "Label2");

    setTabOrder(driveComboBox_, dateiNameEdit_);
    setTabOrder(dateiNameEdit_, button1_);

    statusBar_ = new HintBar(this);
    SetName(statusBar_, "StatusBar");
    statusBar_->setSizeGripEnabled(false);
    statusBar_->setFixedHeight(kStatusBarHeight);
    setStatusBar(statusBar_);

    connect(driveComboBox_, &QComboBox::editTextChanged, this, [this] { FitControls(); });
    connect(speedButton1_, &QToolButton::clicked, this, &MorvaneForm::CardConvert);
    connect(speedButton2_, &QToolButton::clicked, this, &MorvaneForm::DateiConvert);
    connect(button1_, &QPushButton::clicked, this, &MorvaneForm::Durchsuchen);

    setWindowIcon(ProgramIcon());
}

void MorvaneForm::FormCreate() {
    session_.language = Language::German;
    LoadSettings();
    FillDriveList();
    // The remembered index is applied once; one outside the list selects nothing.
    if (rememberedDrive_ >= 0 && rememberedDrive_ < driveComboBox_->count()) {
        driveComboBox_->setCurrentIndex(rememberedDrive_);
    } else {
        driveComboBox_->setCurrentIndex(-1);
        // Where no drive is selected, the card folder typed last time is back.
        driveComboBox_->setEditText(rememberedFolder_);
    }
    const std::int32_t stored = static_cast<std::int32_t>(session_.language);
    Deutsch1Click(stored == 1 ? englisch_ : stored == 2 ? franzoesisch_ : deutsch_);
    setFixedSize(kClientWidth, menuBar()->sizeHint().height() + kClientHeight);
    // A position stored while another screen was there may lie off every screen now.
    BringOntoScreen(*this, QPoint(kDesignLeft, kDesignTop));
    UpdateUndoItem();
}

// Texts that need more room than designed widen their control, never into the next one.
// A mount folder is longer than a drive letter: the drive list widens to the
// right up to the start button, then to the left up to its label.
void MorvaneForm::FitControls() {
    GrowToText(label1_, 142, kDriveListLeft - kGap - label1_->x());
    GrowToText(button1_, 105, kStartColumnLeft - kGap - button1_->x());
    const int right = kStartColumnLeft - kGap;
    const int leftmost = std::min(kDriveListLeft, label1_->x() + label1_->width() + 2 * kGap);
    // Its text or an item longer than the designed field widens the list, so
    // that more of it shows; a drive letter keeps the designed width.
    // Measured through the style, not through the field inside the list: until
    // the window is first shown the field has no place yet, and a folder put
    // there at the start (remembered, handed over) would get a width of its own.
    const QFontMetrics metrics = driveText_->fontMetrics();
    int widest = metrics.horizontalAdvance(driveText_->text());
    for (int i = 0; i < driveComboBox_->count(); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(driveComboBox_->itemText(i)));
    QStyleOptionComboBox frame;
    frame.initFrom(driveComboBox_);
    frame.editable = true;
    frame.frame = driveComboBox_->hasFrame();
    frame.rect = QRect(0, 0, kDriveListWidth, driveComboBox_->height());
    const int designedField =
        driveComboBox_->style()->subControlRect(QStyle::CC_ComboBox, &frame, QStyle::SC_ComboBoxEditField, driveComboBox_)
            .width();
    const QSize text(widest + 2 * kGap, driveComboBox_->height());
    const int wanted =
        widest + 2 * kGap <= designedField
            ? kDriveListWidth
            : driveComboBox_->style()->sizeFromContents(QStyle::CT_ComboBox, &frame, text, driveComboBox_).width();
    const int width = std::clamp(wanted, kDriveListWidth, right - leftmost);
    driveComboBox_->setGeometry(std::min(kDriveListLeft, right - width), driveComboBox_->y(), width,
                                driveComboBox_->height());
}

}  // namespace morvane
