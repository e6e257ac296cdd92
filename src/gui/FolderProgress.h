#pragma once

#include <QDialog>
#include <QString>
#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>

#include "texts/DesktopTexts.h"
#include "texts/Texte.h"

class QLabel;
class QPushButton;
class QTimer;

namespace morvane {

// How far a folder run has come: written by the run's threads (the search
// that counts and the batch), read by the progress window.
class RunProgress {
public:
    void FileFound();
    void FileDone(std::string shownPath);

    struct Seen {
        std::size_t done = 0;
        std::size_t found = 0;
        QString current;
    };
    Seen Now() const;

private:
    mutable std::mutex mutex_;
    Seen seen_;
    std::string current_;
};

// The progress window of a folder run: files done and found so far, the file
// in hand, files per second, and Cancel, which ends the run after the file in
// hand. It shows itself and follows the run until it is closed.
class FolderProgress : public QDialog {
    Q_OBJECT
public:
    // `counts`: the words of the counts line (a folder run's files found so far, or an undo's files).
    FolderProgress(const RunProgress& progress, Language language, std::function<void()> cancel,
                   QWidget* parent = nullptr, DesktopText counts = DesktopText::ProgressCounts);

    // Reads the progress again (a timer does it a few times a second).
    void Refresh();
    // The rate is measured from the window's start; tests set the clock.
    void SetClock(std::function<std::chrono::steady_clock::time_point()> clock);

protected:
    void reject() override;  // Escape and the title bar's close box cancel, as the button does

private:
    void Cancel();

    const RunProgress& progress_;
    Language language_;
    DesktopText countsText_;
    std::function<void()> cancel_;
    std::function<std::chrono::steady_clock::time_point()> clock_;
    std::chrono::steady_clock::time_point start_;
    bool cancelled_ = false;
    QLabel* counts_;
    QLabel* current_;
    QLabel* rate_;
    QPushButton* cancelButton_;
    QTimer* timer_;
};

}  // namespace morvane
