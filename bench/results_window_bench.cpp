// How long the results window takes to open over the details of a folder run
// of 100,000 files, and to scroll its detail list: a timed program on the
// offscreen platform (QT_QPA_PLATFORM=offscreen), fastest of a few rounds.
#include <QApplication>
#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "gui/ErgebnisForm.h"
#include "image/HeaderReport.h"

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::time_point since) {
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

// A run's lines as a folder run leaves them: an empty line, the file's report
// (kind line, FRONT, modules, calculations) and its outcome, for each file.
morvane::RunResult FolderRunResult(int files) {
    using namespace morvane;
    DataImage image{};
    image.SetU8(block::kKindByte, kKindBackup);
    image.SetU8(block::kMajorDigit, '5');
    image.SetU8(block::kMinorDigit, '1');
    RunResult result;
    for (int i = 0; i < files; ++i) {
        const std::string name =
            "/media/user/SMARTMEDIA/site " + std::to_string(i / 100) + "/BACKUP" + std::to_string(i % 100) + ".PAR";
        result.details.Add("");
        AppendHeaderLines(image, name, Language::German, result.details);
        result.details.Add("Konvertierung: OK");
    }
    result.counters.total = result.counters.converted = result.counters.backups = files;
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int files = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int rounds = 3;
    morvane::Session session;
    const morvane::RunResult result = FolderRunResult(files);
    std::printf("%d files, %zu detail lines\n", files, result.details.Lines().size());

    double bestOpen = 1e9, bestExpand = 1e9, bestScroll = 1e9;
    for (int round = 0; round < rounds; ++round) {
        morvane::ErgebnisForm window(result, session);
        auto* memo = window.findChild<QAbstractScrollArea*>(
            files * 8 > int(morvane::ErgebnisForm::kLargeDetailLines) ? "DetailList" : "Memo1");
        // Open: from show() until the window has painted once.
        auto start = Clock::now();
        window.show();
        window.grab();
        bestOpen = std::min(bestOpen, Milliseconds(start));
        start = Clock::now();
        window.DetailButtonClick();
        window.grab();
        bestExpand = std::min(bestExpand, Milliseconds(start));
        // Scroll: ten jumps across the list, each painted, as a drag of the scroll box does.
        QScrollBar* bar = memo->verticalScrollBar();
        start = Clock::now();
        for (int step = 1; step <= 10; ++step) {
            bar->setValue(bar->maximum() * step / 10);
            memo->viewport()->grab();
        }
        for (int step = 0; step < 10; ++step) {
            bar->triggerAction(QAbstractSlider::SliderPageStepSub);
            memo->viewport()->grab();
        }
        bestScroll = std::min(bestScroll, Milliseconds(start) / 20);
        window.accept();
    }
    std::printf("open (show and first paint): %.1f ms\n", bestOpen);
    std::printf("details shown (expand and paint): %.1f ms\n", bestExpand);
    std::printf("scroll, per step and paint: %.2f ms\n", bestScroll);
    return 0;
}
