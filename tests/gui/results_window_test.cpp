// The results window: counters, detail list, its size and place, saving the report.
#include "GuiFixture.h"
#include "texts/ChangesWindowTexts.h"

namespace morvane::gui_testing {

// Qt Test calls each private slot by itself; a slot whose name ends in _data fills the table from
// which the slot of the same name is then run once per row. Some tests drive a whole Program built
// from Services(), others construct ErgebnisForm directly on a hand-made RunResult and Session,
// which is quicker where only the layout matters. Since a class with Q_OBJECT is defined here in a
// .cpp, the moc include at the end of the file has to stay, or the class has no meta-object code.
class ResultsWindowTest : public GuiFixture {
    Q_OBJECT

private slots:
    // One card holds a file for each outcome: a 5.1 backup that is converted, a 6.0 parameter set
    // that is already up to date, and a 5.1 parameter set with a wrong checksum that fails. The
    // window is then checked as first shown, while its detail button is clicked, and once more
    // after a second run over the same card.
    void cardRunShowsItsCountersAndDetails() {
        testing::TempDir card;
        DataImage backup = testing::MakeImage('5', '1', kKindBackup);
        testing::WriteImage(card / "BACKUP/BACKUP01.PAR", backup);
        testing::WriteImage(card / "PARASET/2.SET", testing::MakeImage('6', '0', kKindParameterSet));
        DataImage broken = testing::MakeImage('5', '1', kKindParameterSet);
        // XOR with 0xFF flips all eight bits, so the stored checksum differs from the right one
        // whatever that was.
        broken.SetU8(block::kChecksum, static_cast<std::uint8_t>(broken.U8(block::kChecksum) ^ 0xFF));
        testing::WriteImage(card / "PARASET/5.SET", broken);

        Program program(Services());
        program.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(program.form.get()));
        // The folder is typed key by key into the combo box's edit field, as a user would do it,
        // so it never becomes the current item of the drive list; the stored index checked at the
        // end of the test depends on that.
        QLineEdit* driveText = program.Drives()->lineEdit();
        driveText->clear();
        QTest::keyClicks(driveText, QString::fromStdString(PathText(card.path())));

        QList<int> heightsWhileShown;
        QStringList detailTexts;
        // The values in seen describe the window as it opened, before the callback clicks
        // anything: the checks below expect them collapsed although the callback leaves the window
        // expanded.
        const ResultsSeen seen = RunAndSeeResults(
            program, [&] { program.Find<QToolButton>("SpeedButton1")->click(); },
            [&](ErgebnisForm& window) {
                auto* details = window.findChild<QPushButton*>(QStringLiteral("DetailButton"));
                auto* memo = window.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
                // Three clicks expand, collapse and expand again, giving the pairs 374 with the
                // memo visible, 220 with it hidden, and 374 visible. An odd number of clicks
                // leaves the window open, which the second showing needs in order to prove that it
                // starts collapsed.
                for (int i = 0; i < 3; ++i) {
                    details->click();
                    heightsWhileShown << window.OuterHeight() << (memo->isVisible() ? 1 : 0);
                    detailTexts << details->text();
                }
            });
        QVERIFY(seen.shown);
        QVERIFY(!seen.waitCursor);
        QCOMPARE(seen.title, QStringLiteral("Morvane-Ergebnisse"));
        // The order is total, backups, parameter sets, up to date, converted, failed. Kinds and
        // outcomes each add up to the total: 1 + 2 = 3 files and 1 + 1 + 1 = 3 results, so the
        // broken file is still counted as a parameter set.
        QCOMPARE(seen.counts, (QStringList{"3", "1", "2", "1", "1", "1"}));
        QCOMPARE(seen.countRightEdges, (QStringList{"25", "25", "25", "25", "25", "25"}));
        QCOMPARE(seen.captions.first(), QStringLiteral("Dateien gesamt"));
        QCOMPARE(seen.captions.last(), QStringLiteral("Datei konnte nicht konvertiert werden"));
        QCOMPARE(seen.memo, Joined(program.form->Result().details));
        QVERIFY(seen.memo.contains(QStringLiteral("Konvertierung: OK")));
        QVERIFY(!seen.expanded);
        QCOMPARE(seen.height, ErgebnisForm::kCollapsedHeight);
        QCOMPARE(seen.detailText, QStringLiteral("Details  >>"));
        QCOMPARE(heightsWhileShown, (QList<int>{374, 1, 220, 0, 374, 1}));
        QCOMPARE(detailTexts, (QStringList{"<<  Details", "Details  >>", "<<  Details"}));
        QVERIFY(QApplication::overrideCursor() == nullptr);
        // The conversion happens in the file on the card itself: its major version digit was '5'
        // before the run.
        QCOMPARE(testing::ReadBytes(card / "BACKUP/BACKUP01.PAR").at(block::kMajorDigit), '6');

        // Left expanded; the next showing starts collapsed again, here from the menu item.
        const ResultsSeen again =
            RunAndSeeResults(program, [&] { program.Action("Speicherkartekonvertieren1")->trigger(); });
        QVERIFY(again.shown);
        QVERIFY(!again.expanded);
        QCOMPARE(again.height, ErgebnisForm::kCollapsedHeight);
        // The backup converted by the first run now counts as up to date, so that counter goes
        // from 1 to 2 and converted from 1 to 0. The broken file fails again, and the totals stay
        // as they were.
        QCOMPARE(again.counts, (QStringList{"3", "1", "2", "2", "0", "1"}));
        program.form->close();
        QCOMPARE(Stored("CardDrive").toInt(), -1);  // a typed folder is no item of the list
    }

    // Detail lines are text made during the run, in the language of that moment, while title,
    // captions and buttons follow the current language. The test runs German, switches to English
    // without a run, then runs again: only the last step may turn the detail line into English.
    void linesKeepTheirLanguageAndTheWindowFollowsTheSwitch() {
        testing::TempDir emptyCard;
        Program program(Services());
        program.Drives()->setEditText(QString::fromStdString(PathText(emptyCard.path())));
        const ResultsSeen german =
            RunAndSeeResults(program, [&] { program.Find<QToolButton>("SpeedButton1")->click(); });
        QCOMPARE(german.memo, QStringLiteral("keine Datei(en) gefunden"));
        QCOMPARE(german.counts, (QStringList{"0", "0", "0", "0", "0", "0"}));

        // After the switch both the stored result and the memo must still hold the German line;
        // retranslating the window must neither rebuild nor clear the details.
        program.Action("Englisch1")->trigger();
        QCOMPARE(Joined(program.form->Result().details), QStringLiteral("keine Datei(en) gefunden"));
        QCOMPARE(program.results->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))->toPlainText(),
                 QStringLiteral("keine Datei(en) gefunden"));

        const ResultsSeen english =
            RunAndSeeResults(program, [&] { program.Find<QToolButton>("SpeedButton1")->click(); });
        QCOMPARE(english.title, QStringLiteral("Morvane Results"));
        QCOMPARE(english.memo, QStringLiteral("No file(s) found"));
        QCOMPARE(english.captions.first(), QStringLiteral("Total files"));
        QCOMPARE(english.detailText, QStringLiteral("Details  >>"));
    }

    // Builds the window on a report with a line for each module and measures the laid-out text: a
    // line with a serial number must fit the memo without wrapping, and the serial numbers must
    // begin at the same x. A longer translation or a wrong tab stop shows up here.
    void detailListLinesUpTheSerials() {
        for (const Language language : {Language::German, Language::English, Language::French}) {
            Session session;
            session.language = language;
            const RunResult result = EveryModuleReport(language);
            ErgebnisForm window(result, session);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            window.DetailButtonClick();
            auto* memo = window.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
            const QString serialNo = UiText(text::kSerialNo, language);
            // The text has the viewport's width less the document margin on the left and on the
            // right, hence twice the margin.
            const int room = memo->viewport()->width() - 2 * int(memo->document()->documentMargin());
            QList<qreal> serialsAt;
            int moduleLines = 0;
            for (QTextBlock block = memo->document()->begin(); block.isValid(); block = block.next()) {
                const qsizetype serial = block.text().indexOf(serialNo);
                if (serial < 0) continue;  // kind lines: the file's name may wrap
                // A plain text edit lays its blocks out lazily. Asking for the bounding rectangle
                // forces the layout of this block; without it, a block outside the visible part
                // could still report no lines at all.
                const QRectF bounds = memo->document()->documentLayout()->blockBoundingRect(block);
                QVERIFY(bounds.isValid());
                const QTextLayout* layout = block.layout();
                QVERIFY2(layout->lineCount() == 1, qPrintable(block.text()));
                QVERIFY2(layout->lineAt(0).naturalTextWidth() <= room, qPrintable(block.text()));
                // The x of the cursor in front of the serial number's label, that is, where the
                // label starts after the tab has been applied.
                serialsAt << layout->lineAt(0).cursorToX(int(serial));
                if (block.text().contains(u'\t') && !block.text().startsWith(QStringLiteral("FRONT"))) ++moduleLines;
            }
            // Makes sure the column check is not passed by an empty or short list: apart from the
            // FRONT line there must be exactly one tabbed serial line for each module code.
            QCOMPARE(moduleLines, int(std::size(kModuleCodes)));
            // FRONT and every module: the serial numbers start in one column.
            for (const qreal x : serialsAt) QCOMPARE(x, serialsAt.first());
            window.close();
        }
    }

    // The counters of a folder run of any size show whole, their captions
    // beside them, in every language; up to four digits the column stands where
    // it was designed (right edge 25, captions at 36).
    void countersOfAnySizeShowWhole_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("rightEdge");  // 0: further right than designed
        // The number is cast to Language in the test, so the names below have to stand in the
        // order of that enumeration: 0 German, 1 English, 2 French.
        for (int language = 0; language < 3; ++language) {
            const char* names[] = {"German", "English", "French"};
            // 9999 is the largest number with four digits and must leave the column at its
            // designed edge; 10000 in the next row is the first that needs more room, so the two
            // rows pin down the boundary from both sides.
            QTest::addRow("%s 9999", names[language]) << language << 9999 << 25;
            QTest::addRow("%s 10000", names[language]) << language << 10000 << 0;
            QTest::addRow("%s 100200", names[language]) << language << 100200 << 0;
            QTest::addRow("%s 10000000", names[language]) << language << 10000000 << 0;
        }
    }
    void countersOfAnySizeShowWhole() {
        QFETCH(int, language);
        QFETCH(int, total);
        QFETCH(int, rightEdge);
        Session session;
        session.language = Language(language);
        RunResult result;
        // The counters are kept consistent for a run of parameter sets only: for 9999, one file is
        // up to date and 9998 are converted. Three of the six numbers therefore have the full or
        // nearly the full width, and the others stay short, so that wide and narrow counts share
        // one column.
        result.counters.total = total;
        result.counters.backups = 0;
        result.counters.parameterSets = total;
        result.counters.upToDate = 1;
        result.counters.converted = total - 1;
        ErgebnisForm window(result, session);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        for (int row = 0; row < 6; ++row) {
            // Counts and captions alternate by number: row 0 is Label2 with Label3, row 5 is
            // Label12 with Label13. Renumbering the labels in the form breaks this lookup.
            const QLabel* count = window.findChild<QLabel*>(QStringLiteral("Label%1").arg(2 + 2 * row));
            const QLabel* caption = window.findChild<QLabel*>(QStringLiteral("Label%1").arg(3 + 2 * row));
            const QString what = count->text() + u' ' + caption->text();
            // The counts end at a common right edge, so a long one grows to the left. The first
            // half catches a number pushed out of the window there, the second a number cut off by
            // a label that is too narrow.
            QVERIFY2(count->x() >= 0 && count->width() >= count->sizeHint().width(), qPrintable(what));
            QVERIFY2(caption->x() > count->geometry().right() + 4, qPrintable(what));
            QVERIFY2(caption->geometry().right() < window.width(), qPrintable(what));
            if (rightEdge) {
                // QRect::right() is x + width - 1, so a column that ends at 25 has right() == 24
                // and needs the 1 added. The caption at 36 then also passes the gap check above,
                // since 36 > 24 + 4.
                QCOMPARE(count->geometry().right() + 1, rightEdge);
                QCOMPARE(caption->x(), 36);
            }
        }
    }

    // A larger font (Windows' "Make text bigger", a higher font resolution)
    // grows the results window: the heading's second line, every row apart,
    // the buttons' texts whole, and no serial number wrapped; the designed
    // font keeps the designed size.
    void resultsWindowGrowsForALargeFont_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("pixels");
        for (int language = 0; language < 3; ++language) {
            // 0 stands for leaving the window's own font alone; 18 and 24 are pixel sizes set from
            // outside. With three languages this makes nine rows.
            for (const int pixels : {0, 18, 24}) {
                const QString name = QStringLiteral("%1, %2")
                                         .arg(kLanguageItems[language])
                                         .arg(pixels ? QString::number(pixels) + " px" : "designed font");
                QTest::newRow(qPrintable(name)) << language << pixels;
            }
        }
    }

    // Checks the collapsed window from top to bottom (heading, first bevel, six rows, second
    // bevel), then expands it and checks the buttons and the memo. With the designed font the
    // sizes must be exact; with a larger one the collapsed height must grow and nothing may be cut
    // off or overlap.
    void resultsWindowGrowsForALargeFont() {
        QFETCH(int, language);
        QFETCH(int, pixels);
        Session session;
        session.language = Language(language);
        const RunResult result = EveryModuleReport(Language(language));
        ErgebnisForm window(result, session);
        if (pixels > 0) {
            QFont large = DialogFont();
            large.setPixelSize(pixels);
            // The font is set after construction but before the window is shown, so the form has
            // to redo its layout for a font it was not built with.
            window.setFont(large);
        }
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (pixels == 0) {
            QCOMPARE(window.width(), 237);
            QCOMPARE(window.CollapsedHeight(), ErgebnisForm::kCollapsedHeight);
            QCOMPARE(window.ExpandedHeight(), ErgebnisForm::kExpandedHeight);
        } else {
            QVERIFY(window.CollapsedHeight() > ErgebnisForm::kCollapsedHeight);
        }
        auto* heading = window.findChild<QLabel*>(QStringLiteral("Label1"));
        // The height that the wrapped heading needs at its present width must fit into the label;
        // otherwise its second line would be cut off.
        QVERIFY2(heading->heightForWidth(heading->width()) <= heading->height(), qPrintable(heading->text()));
        QList<QRect> rows;
        for (int label = 2; label <= 13; ++label) {
            const QLabel* shown = window.findChild<QLabel*>(QStringLiteral("Label%1").arg(label));
            QVERIFY2(shown->height() >= shown->sizeHint().height() && shown->width() >= shown->sizeHint().width(),
                     qPrintable(shown->text()));
            QVERIFY(shown->geometry().right() < window.width());
            // Odd numbers are the captions, so rows ends up with six rectangles from top to
            // bottom, one for each counter.
            if (label % 2 == 1) rows << shown->geometry();
        }
        QVERIFY(window.findChild<QFrame*>(QStringLiteral("Bevel1"))->y() >= heading->geometry().bottom());
        // QRect::bottom() is y + height - 1, so a row directly touching the one above has top() ==
        // bottom() + 1. The strict comparison asks for at least one free pixel: after a row with
        // bottom 62, the next may start at 64 but not at 63.
        for (int row = 1; row < rows.size(); ++row) QVERIFY(rows[row].top() > rows[row - 1].bottom() + 1);  // apart
        QVERIFY(window.findChild<QFrame*>(QStringLiteral("Bevel2"))->y() > rows.last().bottom());
        // The buttons are measured with the window expanded, because the memo then lies above them
        // and they must still fit inside the window's larger height.
        window.DetailButtonClick();
        for (const char* name : {"OKErgebnis", "DetailButton"}) {
            const QPushButton* button = window.findChild<QPushButton*>(QLatin1String(name));
            // Its text whole inside the button's frame and margins (the style's
            // size hint adds a least width of its own, which the designed 75 pixels are under).
            const int around = 2 * (button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) +
                                    button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button));
            QVERIFY2(button->width() >= button->fontMetrics().horizontalAdvance(button->text()) + around &&
                         button->height() >= button->sizeHint().height(),
                     name);
            QVERIFY(button->geometry().bottom() < window.height());
        }
        QCOMPARE(window.OuterHeight(), window.ExpandedHeight());
        auto* memo = window.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
        QVERIFY(memo->geometry().bottom() < window.findChild<QPushButton*>(QStringLiteral("OKErgebnis"))->y());
        const QString serialNo = UiText(text::kSerialNo, Language(language));
        int serialLines = 0;
        for (QTextBlock block = memo->document()->begin(); block.isValid(); block = block.next()) {
            if (!block.text().contains(serialNo)) continue;
            // Called only for its effect: it makes the document lay out this block, so that
            // lineCount() below is the real number of lines.
            memo->document()->documentLayout()->blockBoundingRect(block);
            QVERIFY2(block.layout()->lineCount() == 1, qPrintable(block.text()));
            ++serialLines;
        }
        // There are more serial lines than modules because the FRONT line carries a serial number
        // too. The check also keeps the loop from passing when no line matched.
        QVERIFY(serialLines > int(std::size(kModuleCodes)));
        window.close();
    }

    // A large run's lines show in a list that makes text only of the lines in
    // sight: every line there, the serials lined up as in the edit box, and
    // the selected lines copied.
    void largeRunsShowTheirDetailsInAList() {
        // Fills a result until it is above the limit for the edit box, checks that the list takes
        // the memo's place with the same lines, tab stop and copied text, then reuses the same
        // window for a one-line result to see it change back.
        Session session;
        RunResult result;
        const RunResult one = EveryModuleReport(Language::German);
        // Whole reports are appended until the limit is exceeded, not just reached: exactly
        // kLargeDetailLines lines would not leave the loop. The final count may lie above the
        // limit by up to one report, which is why later checks use lines.size().
        while (result.details.Lines().size() <= ErgebnisForm::kLargeDetailLines)
            for (const std::string& line : one.details.Lines()) result.details.Add(line);
        QStringList lines;
        for (const std::string& line : result.details.Lines()) lines << QString::fromStdString(line);

        ErgebnisForm window(result, session);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* list = window.findChild<DetailListView*>(QStringLiteral("DetailList"));
        auto* memo = window.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
        QVERIFY(!list->isVisible());
        window.DetailButtonClick();
        QVERIFY(list->isVisible());
        QVERIFY(!memo->isVisible());
        QCOMPARE(window.OuterHeight(), ErgebnisForm::kExpandedHeight);
        // The list must cover exactly the place of the memo, although the memo is hidden at that
        // moment; the hidden widget has to be kept laid out as well.
        QCOMPARE(list->geometry(), memo->geometry());
        QCOMPARE(list->model()->rowCount(), lines.size());
        // Samples the first rows, the middle and the last row, so an index shifted by one or a
        // list that ends early is noticed without comparing thousands of rows.
        for (const int row : {0, 1, 7, int(lines.size()) / 2, int(lines.size()) - 1})
            QCOMPARE(list->model()->index(row, 0).data().toString(), lines[row]);
        // The list has to derive its tab stop from all lines, not only from those in sight;
        // otherwise the serial column would move while scrolling.
        QCOMPARE(list->TabStop(), DetailTabStop(list->font(), lines, UiText(text::kSerialNo, Language::German)));

        list->setFocus();
        // Select all and copy must work on lines that were never painted, and the clipboard gets
        // them in order, joined by a plain line feed with none after the last.
        QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), lines.join(u'\n'));
        // Shown again for a small run, the edit box is back.
        window.accept();
        // The window was given this result at construction and reads it again on the next show(),
        // so changing it here is enough to switch views. The result must therefore outlive the
        // window, which the order of the declarations ensures.
        result.details.Clear();
        result.details.Add("keine Datei(en) gefunden");
        window.show();
        window.DetailButtonClick();
        QVERIFY(memo->isVisible());
        QVERIFY(!list->isVisible());
        QCOMPARE(memo->toPlainText(), QStringLiteral("keine Datei(en) gefunden"));
        window.accept();
    }

    // The lines about the whole run at the end of a large one (interrupted,
    // older runs removed) show whole, wrapped below the list, in the
    // languages whose words are longest.
    void largeRunsShowTheirClosingLinesWhole() {
        // Appends two closing messages to a large result and expects them to leave the list and
        // appear in a label of their own, wrapped, inside the window and below the list, which
        // must still be tall enough to be of use.
        for (const Language language : {Language::German, Language::French}) {
            Session session;
            session.language = language;
            RunResult result;
            const RunResult one = EveryModuleReport(language);
            while (result.details.Lines().size() <= ErgebnisForm::kLargeDetailLines)
                for (const std::string& line : one.details.Lines()) result.details.Add(line);
            // Taken before the closing lines are added: the list must show exactly this many rows,
            // so neither the messages nor the empty lines in front of them may count as rows.
            const std::size_t fileLines = result.details.Lines().size();
            const QStringList closing{
                Qt8(BatchTexte(BatchText::Interrupted, language)),
                Qt8(Fill(HistoryTexte(HistoryText::PrunedForSize, language), {"2", "500 MB"}))};
            for (const QString& line : closing) {
                // Each closing message follows an empty line. That separator is dropped in the
                // label, whose text is just the two messages joined by one line feed.
                result.details.Add("");
                result.details.Add(line.toStdString());
            }
            ErgebnisForm window(result, session);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            window.DetailButtonClick();
            auto* list = window.findChild<DetailListView*>(QStringLiteral("DetailList"));
            auto* shown = window.findChild<QLabel*>(QStringLiteral("ClosingLines"));
            QVERIFY(shown);
            QVERIFY(list->isVisible());
            QVERIFY(shown->isVisible());
            QCOMPARE(shown->text(), closing.join(u'\n'));
            QCOMPARE(std::size_t(list->model()->rowCount()), fileLines);
            // Whole: the label has the height its wrapped lines need, inside the window, below the list.
            QVERIFY(shown->height() >= shown->heightForWidth(shown->width()));
            // Two messages would fill two lines if neither wrapped, so a needed height above two
            // font heights shows that at least one did. Without this the check of the full height
            // would prove little.
            QVERIFY(shown->heightForWidth(shown->width()) > 2 * shown->fontMetrics().height());  // wrapped
            QVERIFY(window.rect().contains(shown->geometry()));
            QVERIFY(shown->geometry().top() > list->geometry().bottom());
            // The closing label takes its room from the list; at least four lines of the list must
            // remain.
            QVERIFY(list->height() >= 4 * list->fontMetrics().height());
            window.accept();
        }
    }

    // The labels' tabs were laid out for one face; the Windows dialog face,
    // Linux's and a user's larger or other font must line the serials up too.
    void detailTabStopLinesUpTheSerialsInAnyFace() {
        // Qt replaces a family that is not installed by another face, so the test also runs where
        // some of these are absent; it then merely covers fewer different faces.
        const QStringList families = {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans"),
                                      QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif"),
                                      QStringLiteral("DejaVu Sans Mono")};
        for (const Language language : {Language::German, Language::English, Language::French}) {
            const RunResult report = EveryModuleReport(language);
            QStringList lines;
            for (const std::string& line : report.details.Lines()) lines << QString::fromStdString(line);
            const QString serialNo = UiText(text::kSerialNo, language);
            for (const QString& family : families) {
                // Thirteen sizes for five families in three languages make 195 layouts of the
                // whole report. Widths are rounded differently at each small size, so a stop that
                // fits at one size may be too short at the next.
                for (int pixels = 8; pixels <= 20; ++pixels) {
                    QFont font(family);
                    font.setPixelSize(pixels);
                    const qreal stop = DetailTabStop(font, lines, serialNo);
                    const QString face = QStringLiteral("%1 %2 px").arg(family).arg(pixels);
                    QList<qreal> serialsAt;
                    // Joining and splitting again breaks up an entry that itself contains line
                    // feeds, because a single QTextLayout handles one paragraph only.
                    for (const QString& line : lines.join(u'\n').split(u'\n')) {
                        const qsizetype serial = line.indexOf(serialNo);
                        if (serial < 0) continue;
                        QTextLayout layout(line, font);
                        QTextOption option;
                        option.setTabStopDistance(stop);
                        // The tab stop has to be set before beginLayout(), as the line created
                        // there is measured with it. The width of 10000 is far beyond any of the
                        // texts, so nothing wraps and lineAt(0) holds the whole line.
                        layout.setTextOption(option);
                        layout.beginLayout();
                        layout.createLine().setLineWidth(10000);
                        layout.endLayout();
                        serialsAt << layout.lineAt(0).cursorToX(int(serial));
                    }
                    QVERIFY(serialsAt.size() > int(std::size(kModuleCodes)));
                    // The comparison is exact, without tolerance: when every label is reached by
                    // the same tab stop, the positions are the same number. A single text reaching
                    // past the stop would jump to the next one and fail here.
                    for (const qreal x : serialsAt)
                        QVERIFY2(x == serialsAt.first(), qPrintable(face + QStringLiteral(": a serial at %1, the first at %2").arg(x).arg(serialsAt.first())));
                }
            }
        }
    }

    // Tab in the memo must move the focus on instead of typing a tab. The key presses happen in
    // the callback while the window is open, and their results are compared after the click below
    // has returned.
    void tabLeavesTheDetailList() {
        testing::TempDir emptyCard;
        Program program(Services());
        program.form->show();
        program.Drives()->setEditText(QString::fromStdString(PathText(emptyCard.path())));
        QStringList order;
        QString memoAfter;
        WhenShown(program.results, [&] {
            ErgebnisForm& window = *program.results;
            window.activateWindow();
            // A failed QVERIFY would return from the lambda only and leave the window open, so the
            // failure is noted in order, where the comparison at the end finds it.
            if (!QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; })) order << "inactive";
            window.DetailButtonClick();
            auto* memo = window.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
            memo->setFocus();
            // With the whole text selected, a Tab that reached the editor would replace all of it,
            // so the unchanged memo at the end is a strong sign that the key only moved the focus.
            QTest::keyClick(memo, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(memo, Qt::Key_Tab);
            order << QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            order << QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            order << QApplication::focusWidget()->objectName();
            memoAfter = memo->toPlainText();
            window.accept();
        });
        program.Find<QToolButton>("SpeedButton1")->click();
        QCOMPARE(order, (QStringList{"OKErgebnis", "Memo1", "DetailButton"}));
        QCOMPARE(memoAfter, QStringLiteral("keine Datei(en) gefunden"));  // the selected list is left whole
    }

    // Return, keypad Enter and Space must press the button that has the focus, in the main window
    // and in the results window. In the main window each press opens the folder dialog once more,
    // counted by dialogFolders_; in the results window each press toggles the height.
    void enterPressesTheFocusedButton() {
        Program program(Services());
        program.form->show();
        program.form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(program.form.get()));
        auto* browse = program.Find<QPushButton>("Button1");
        browse->setFocus();
        QTest::keyClick(browse, Qt::Key_Return);
        QCOMPARE(dialogFolders_.size(), 1);
        QTest::keyClick(browse, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(dialogFolders_.size(), 2);
        QTest::keyClick(browse, Qt::Key_Space);
        QCOMPARE(dialogFolders_.size(), 3);

        QList<int> heights;
        bool stillOpen = false;
        WhenShown(program.results, [&] {
            ErgebnisForm& window = *program.results;
            window.activateWindow();
            // The -1 makes the list one entry too long, so the comparison of the heights fails if
            // the window never became active.
            if (!QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; })) heights << -1;
            auto* details = window.findChild<QPushButton*>(QStringLiteral("DetailButton"));
            details->setFocus();
            QTest::keyClick(details, Qt::Key_Return);  // the focused button, not the default one
            heights << window.OuterHeight();
            QTest::keyClick(details, Qt::Key_Space);
            heights << window.OuterHeight();
            stillOpen = window.isVisible();
            auto* ok = window.findChild<QPushButton*>(QStringLiteral("OKErgebnis"));
            ok->setFocus();
            QTest::keyClick(ok, Qt::Key_Return);
            if (window.isVisible()) window.reject();
        });
        program.form->DateiConvert();
        QCOMPARE(heights, (QList<int>{ErgebnisForm::kExpandedHeight, ErgebnisForm::kCollapsedHeight}));
        QVERIFY(stillOpen);
        QVERIFY(!program.results->isVisible());
    }

    // Left partly off the screen (or designed for a larger one), the results
    // window opens whole on the main window's screen.
    void resultsWindowOpensWholeOnTheMainWindowsScreen() {
        // The window is put with its left edge 100 pixels from the screen's right edge. On a
        // screen 1024 pixels wide that is x = 923, and with the designed width of 237 it would
        // reach to 1159, so it has to be moved left when it opens.
        Program program(Services());
        program.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(program.form.get()));
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        program.results->move(screen.right() - 100, screen.top() + 40);  // its title bar still reachable
        QRect resultsAt;
        WhenShown(program.results, [&] {
            // Read while the window is shown and before accept() hides it. The frame geometry
            // includes the title bar and borders, so the whole window has to be on the screen, not
            // just its contents.
            resultsAt = program.results->frameGeometry();
            program.results->accept();
        });
        program.form->DateiConvert();
        QVERIFY2(screen.contains(resultsAt), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                            .arg(resultsAt.x())
                                                            .arg(resultsAt.y())
                                                            .arg(resultsAt.width())
                                                            .arg(resultsAt.height())));
        program.form->close();
    }

    // The last run's report as the command line writes it: text or JSON, as
    // the filter chosen in the save dialog says.
    void saveReportAsTextOrJson_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QStringList>("texts");  // the item, its hint, the two filters, the failure
        QTest::newRow("de") << 0
                            << QStringList{"Bericht &speichern...",
                                           "Den Bericht der letzten Konvertierung als Text oder JSON speichern",
                                           "Textdatei (*.txt)", "JSON-Dokument (*.json)",
                                           "Der Bericht konnte nicht gespeichert werden:\n"};
        QTest::newRow("en") << 1
                            << QStringList{"&Save report...", "Save the report of the last conversion as text or JSON",
                                           "Text file (*.txt)", "JSON document (*.json)",
                                           "The report could not be saved:\n"};
        QTest::newRow("fr") << 2
                            << QStringList{"&Enregistrer le rapport...",
                                           "Enregistrer le rapport de la dernière conversion en texte ou en JSON",
                                           "Fichier texte (*.txt)", "Document JSON (*.json)",
                                           "Impossible d'enregistrer le rapport :\n"};
    }

    // Goes through the life of the save command in one program: disabled before a run, text, JSON,
    // a new report after a single-file run, a failing save and a cancelled one. Each entry of
    // saveChoices_ answers one save dialog with a path and the selected filter; when the list is
    // used up, the dialog counts as cancelled.
    void saveReportAsTextOrJson() {
        QFETCH(int, language);
        QFETCH(QStringList, texts);
        testing::TempDir card;
        testing::WriteImage(card / "BACKUP/BACKUP01.PAR", testing::MakeImage('5', '1', kKindBackup));
        testing::WriteImage(card / "PARASET/1.SET", testing::MakeImage('6', '0', kKindParameterSet));
        testing::TempDir reports;
        Program program(Services());
        program.Action(kLanguageItems[language])->trigger();
        QAction* save = program.Action("BerichtSpeichern1");
        const auto* fileMenu = program.form->findChild<QMenu*>(QStringLiteral("File1"));
        // actions() lists separators too, so this index also changes when one is added above the
        // command.
        QCOMPARE(fileMenu->actions().indexOf(save), 5);  // after Show changes
        QCOMPARE(save->text(), texts[0]);
        QCOMPARE(save->statusTip(), texts[1]);
        QVERIFY(!save->isEnabled());  // no run, no report

        program.Drives()->setEditText(QString::fromStdString(PathText(card.path())));
        RunAndSeeResults(program, [&] { program.Find<QToolButton>("SpeedButton1")->click(); });
        QVERIFY(save->isEnabled());

        // Text: the detail list, an empty line, the six counters with their captions.
        saveChoices_ = {{QString::fromStdString(PathText(reports / "card")), ReportForm::Text}};
        save->trigger();
        // One dialog has been opened so far, so there is one entry, with three filters in this
        // order: text, JSON, PDF.
        QCOMPARE(saveFilters_,
                 QList<QStringList>{(QStringList{texts[2], texts[3],
                                                 Qt8(ChangesWindowTexte(ChangesWindowText::PdfFilter, Language(language)))})});
        const auto text = [&](int entry) { return UiText(entry, Language(language)); };
        // With the line ends of the platform's text files, as the command line writes them.
        const QString end = QString::fromLatin1(TextLineEnd());
        // The first line end closes the last detail line, the second makes the empty line before
        // the counters. Line feeds inside the details are replaced first, so the whole file uses
        // one kind of line end.
        QString expected = Joined(program.form->Result().details).replace(u'\n', end) + end + end;
        const std::pair<int, int> counters[] = {{2, text::kCountTotal},         {1, text::kCountBackups},
                                                {1, text::kCountParameterSets}, {1, text::kCountUpToDate},
                                                {1, text::kCountConverted},     {0, text::kCountFailed}};
        // A counter line is the number, a tab and the caption. The failed counter is written as
        // well although it is 0.
        for (const auto& [count, caption] : counters) expected += QString::number(count) + '\t' + text(caption) + end;
        // The chosen path had no suffix; the one of the selected filter was added, here .txt and
        // further down .json.
        QCOMPARE(QString::fromStdString(FileText(reports / "card.txt")), expected);

        // JSON: each file the card had, and the counters.
        saveChoices_ = {{QString::fromStdString(PathText(reports / "card")), ReportForm::Json}};
        save->trigger();
        const auto cardJson = nlohmann::json::parse(FileText(reports / "card.json"));
        QCOMPARE(cardJson["files"].size(), std::size_t{2});
        QCOMPARE(cardJson["files"][0]["path"].get<std::string>(), PathText(CardPath(PathText(card.path()), 0)));
        // These words are expected unchanged in all three language rows: kind and outcome in the
        // JSON are fixed English values for programs to read, unlike the message, which is a
        // detail line.
        QCOMPARE(cardJson["files"][0]["outcome"].get<std::string>(), std::string("converted"));
        QCOMPARE(cardJson["files"][0]["kind"].get<std::string>(), std::string("backup"));
        QCOMPARE(cardJson["files"][1]["outcome"].get<std::string>(), std::string("up to date"));
        QCOMPARE(cardJson["problems"].size(), std::size_t{0});
        QCOMPARE(cardJson["counters"]["total"].get<int>(), 2);
        QCOMPARE(cardJson["counters"]["converted"].get<int>(), 1);

        // The single-file run replaces the report; its message is the run's last line.
        const auto single = card / "single.set";
        testing::WriteImage(single, testing::MakeImage('4', '2', kKindParameterSet));
        program.Find<QLineEdit>("DateiNameEdit")->setText(QString::fromStdString(PathText(single)));
        RunAndSeeResults(program, [&] { program.Find<QToolButton>("SpeedButton2")->click(); });
        saveChoices_ = {{QString::fromStdString(PathText(reports / "single.json")), ReportForm::Json}};
        save->trigger();
        const auto singleJson = nlohmann::json::parse(FileText(reports / "single.json"));
        QCOMPARE(singleJson["files"].size(), std::size_t{1});
        QCOMPARE(singleJson["files"][0]["path"].get<std::string>(), PathText(single));
        QCOMPARE(singleJson["files"][0]["outcome"].get<std::string>(), std::string("converted"));
        QCOMPARE(QString::fromStdString(singleJson["files"][0]["message"].get<std::string>()),
                 QString::fromStdString(program.form->Result().details.Lines().back()));
        // The counter starts again with each run: 1 for the single file, not 3 together with the
        // two files of the card.
        QCOMPARE(singleJson["counters"]["total"].get<int>(), 1);

        // A file that cannot be written is told, with the reason; nothing is left behind.
        const auto nowhere = reports / "missing" / "report.txt";
        saveChoices_ = {{QString::fromStdString(PathText(nowhere)), ReportForm::Text}};
        save->trigger();
        QCOMPARE(told_.size(), 1);
        // Only the beginning is compared, the translated sentence and the path in the platform's
        // notation, as the reason that follows depends on the system.
        QVERIFY2(told_[0].startsWith(texts[4] + QDir::toNativeSeparators(QString::fromStdString(PathText(nowhere)))),
                 qPrintable(told_[0]));
        QVERIFY(!toldOk_[0]);
        QVERIFY(!std::filesystem::exists(reports / "missing"));
        // Cancelled: nothing written, nothing told.
        save->trigger();
        QCOMPARE(told_.size(), 1);
    }

    // The form follows a typed suffix whatever filter is selected; the dialog
    // proposes a name of the run's kind and start, in the Documents folder at
    // first and then where the last report went, also after a restart. A
    // report saved over another keeps its permissions and goes through a link.
    void saveReportFollowsTheTypedSuffixAndProposesAName() {
        // Two programs run one after the other in this test on the same stored settings, standing
        // for a restart. The first checks the suffix rule and the proposed names, the second the
        // remembered folder and what happens when an existing file is saved over.
        testing::TempDir card;
        testing::WriteImage(card / "PARASET/1.SET", testing::MakeImage('4', '2', kKindParameterSet));
        testing::TempDir reports;
        const auto at = [&](const char* name) { return QString::fromStdString(PathText(reports / name)); };
        const QRegularExpression name(QStringLiteral("^Morvane-Speicherkarte-\\d{4}-\\d\\d-\\d\\d-\\d{6}\\.txt$"));
        {
            Program program(Services());
            program.Drives()->setEditText(QString::fromStdString(PathText(card.path())));
            RunAndSeeResults(program, [&] { program.Find<QToolButton>("SpeedButton1")->click(); });
            QAction* save = program.Action("BerichtSpeichern1");
            // Suffix and filter contradict each other on purpose: a.json with the text filter must
            // become JSON, b.TXT with the JSON filter must become text, which also shows that the
            // suffix is matched regardless of case.
            saveChoices_ = {{at("a.json"), ReportForm::Text}, {at("b.TXT"), ReportForm::Json}};
            save->trigger();
            save->trigger();
            QVERIFY(nlohmann::json::accept(FileText(reports / "a.json")));
            QVERIFY(!std::filesystem::exists(reports / "a.json.txt"));
            // accept() returns false for text that is not JSON, whereas parse() would throw.
            QVERIFY(!nlohmann::json::accept(FileText(reports / "b.TXT")));
            QVERIFY(FileText(reports / "b.TXT").find(PathText(card.path())) != std::string::npos);
            QCOMPARE(saveProposed_.size(), 2);
            const QFileInfo first(saveProposed_[0]);
            QVERIFY2(name.match(first.fileName()).hasMatch(), qPrintable(saveProposed_[0]));
            const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
            // The first proposal falls back to the home folder if the system names no Documents
            // folder. Both sides go through cleanPath so that a trailing slash makes no
            // difference.
            QCOMPARE(QDir::cleanPath(first.path()), QDir::cleanPath(documents.isEmpty() ? QDir::homePath() : documents));
            QCOMPARE(QDir::cleanPath(QFileInfo(saveProposed_[1]).path()), QDir::cleanPath(at("")));
            program.form->close();
        }
        Program program(Services());
        program.Drives()->setEditText(QString::fromStdString(PathText(card.path())));
        RunAndSeeResults(program, [&] { program.Find<QToolButton>("SpeedButton1")->click(); });
        QAction* save = program.Action("BerichtSpeichern1");
        // No choice is left, so this dialog is cancelled and writes nothing, but the name it
        // proposed is still recorded as the third entry.
        save->trigger();
        QCOMPARE(QDir::cleanPath(QFileInfo(saveProposed_[2]).path()), QDir::cleanPath(at("")));

        // Over an existing report: its permissions stay, a link stays a link.
        std::filesystem::permissions(reports / "b.TXT", std::filesystem::perms::owner_read |
                                                            std::filesystem::perms::owner_write |
                                                            std::filesystem::perms::group_read);
        // Read back instead of using the requested bits, since a file system may not store all of
        // them; what counts is that saving does not change them.
        const auto before = std::filesystem::status(reports / "b.TXT").permissions();
        saveChoices_ = {{at("b.TXT"), ReportForm::Text}};
        save->trigger();
        QCOMPARE(std::filesystem::status(reports / "b.TXT").permissions(), before);
        std::error_code linked;
        // The target is relative and so is looked up in the link's own folder. The error_code
        // overload does not throw: where links cannot be created, the part below is skipped.
        std::filesystem::create_symlink("b.TXT", reports / "link.txt", linked);
        if (!linked) {
            // Overwrites the earlier report with a single letter, so finding the card's path in
            // b.TXT afterwards proves that the new report was written through the link and is not
            // the old content.
            testing::WriteBytes(reports / "b.TXT", std::vector<std::uint8_t>{'x'});
            saveChoices_ = {{at("link.txt"), ReportForm::Text}};
            save->trigger();
            QVERIFY(std::filesystem::is_symlink(reports / "link.txt"));
            QVERIFY(FileText(reports / "b.TXT").find(PathText(card.path())) != std::string::npos);
        }
        // None of the saves in either program may have shown a message, including the cancelled
        // one.
        QVERIFY(told_.isEmpty());
    }
};

MORVANE_GUI_TESTS(ResultsWindowTest)

}  // namespace morvane::gui_testing

#include "results_window_test.moc"
