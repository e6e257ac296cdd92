// What each run shape says of one file, for every outcome and in every
// language: the single-file run, the card run and a file of a batch's list.
// The texts were taken from the program as it stood before its wording was
// gathered in one place, so that moving it around changes none of them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>

#include "image/Crc16.h"
#include "runs/Batch.h"
#include "runs/FileTreatment.h"
#include "runs/RunHistory.h"
#include "runs/Runs.h"
#include "support/TestImages.h"

// The system's reasons and the paths in the texts are POSIX's.
#ifndef _WIN32
namespace morvane {
namespace {

namespace fs = std::filesystem;
using namespace morvane::testing;

struct WordingCase {
    const char* name;
    std::function<void(const fs::path& file)> make;  // nothing: the file is not there
    Treatment treatment = Treatment::Convert;
    bool backupBlocked = false;  // the folder for copies of originals is a file
    bool historyFails = false;   // the history's folder cannot be made
    // Asked at the steps of a save: true makes that step fail, and an exception stands for an
    // internal error. Left empty, it injects no fault.
    SaveFault saveFault;
};

DataImage BrokenChecksum(DataImage image) {
    // XOR with a nonzero constant changes the byte whatever it held, for example 0x00 to 0x5A, so
    // the checksum cannot hold by chance. The result must not be sealed again.
    image.SetU8(block::kChecksum, static_cast<std::uint8_t>(image.U8(block::kChecksum) ^ 0x5A));
    return image;
}

// A CO2 module whose stored value cannot be carried over.
DataImage Unconvertible() {
    DataImage image = MakeImage('3', '0', kKindBackup);
    FitModule(image, 0, 40, 77);
    // The bit pattern of a quiet NaN, written as an integer so that no float conversion can alter
    // it.
    image.SetU32(block::ModuleRecordLower(0) + 0x44, 0x7FC00000u);
    // Sealing after the edit lets the file pass the checksum test and fail in the conversion
    // itself, which is the outcome this case needs.
    return Seal(image);
}

void Old(const fs::path& file) { WriteImage(file, MakeImage('5', '1', kKindParameterSet)); }

// The golden text holds these names and their order, so renaming, moving or adding a case changes
// what it must contain.
std::vector<WordingCase> Cases() {
    std::vector<WordingCase> cases = {
        {"not there", {}, Treatment::Convert, false, false, {}},
        {"a folder in its place",
         [](const fs::path& f) { fs::create_directories(f); },
         Treatment::Convert,
         false,
         false,
         {}},
        {"bad checksum",
         [](const fs::path& f) { WriteImage(f, BrokenChecksum(MakeImage('6', '0'))); },
         Treatment::Convert,
         false,
         false,
         {}},
        {"short",
         [](const fs::path& f) { WriteBytes(f, std::vector<std::uint8_t>(100, 'P')); },
         Treatment::Convert,
         false,
         false,
         {}},
        {"unknown kind",
         [](const fs::path& f) { WriteImage(f, MakeImage('5', '1', 'b')); },
         Treatment::Convert,
         false,
         false,
         {}},
        {"up to date",
         [](const fs::path& f) { WriteImage(f, MakeImage('6', '1', kKindParameterSet)); },
         Treatment::Convert,
         false,
         false,
         {}},
        {"needs conversion", Old, Treatment::Inspect, false, false, {}},
        {"would convert", Old, Treatment::Check, false, false, {}},
        {"converted", Old, Treatment::Convert, false, false, {}},
        {"conversion failed",
         [](const fs::path& f) { WriteImage(f, Unconvertible()); },
         Treatment::Convert,
         false,
         false,
         {}},
        {"backup failed", Old, Treatment::Convert, true, false, {}},
        {"history failed", Old, Treatment::Convert, false, true, {}},
        {"save failed", Old, Treatment::Convert, false, false, [](SaveStep step) { return step == SaveStep::Write; }},
        {"internal error", Old, Treatment::Convert, false, false,
         [](SaveStep step) -> bool {
             // Throws instead of returning true, so the error arrives as an exception from the
             // middle of a save and not as an ordinary failed step.
             if (step == SaveStep::Flush) throw std::logic_error("broken");
             return false;
         }},
    };
    cases.push_back({"write protected",
                     [](const fs::path& f) {
                         Old(f);
                         // Only after the file is written, since this replaces all its permissions
                         // by reading for the owner. The folder stays writable, which is what
                         // POSIX asks for when the next Shape deletes the file.
                         fs::permissions(f, fs::perms::owner_read);
                     },
                     Treatment::Convert,
                     false,
                     false,
                     {}});
    return cases;
}

// The temporary folder's name differs from run to run.
std::string Placed(std::string text, const fs::path& dir) {
    const std::string from = PathText(dir);
    // The search goes on from the start of the inserted text. That cannot loop for ever, because
    // "<dir>" does not contain the folder's path.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at))
        text.replace(at, from.size(), "<dir>");
    return text;
}

// Lays out the card folder for one run of a case and gives the options that belong to it. It keeps
// a reference to the case and owns the history its options point to, so both must outlive the run.
class Shape {
public:
    Shape(const WordingCase& c, const fs::path& dir) : case_(c), dir_(dir) {
        std::error_code ec;
        // Clears what the run before left in the same temporary folder, such as a file already
        // converted. The error code keeps a folder that does not exist yet from throwing.
        fs::remove_all(dir / "CARD", ec);
        fs::remove_all(dir / "copies", ec);
        // Only the parent folder, so that a case can leave the file out or put a folder in its
        // place.
        fs::create_directories(file().parent_path());
        // Calling an empty std::function would throw, and the case "not there" has none.
        if (c.make) c.make(file());
        // A file under the name of the backup folder, so that the folder cannot be created there.
        if (c.backupBlocked) WriteBytes(dir / "copies", std::vector<std::uint8_t>(1, 0));
        if (c.historyFails) {
            // The fault is injected at the step that makes the folder, so the failure does not
            // depend on the rights of the user running the test.
            HistoryPlace place(dir / "history", {}, [](HistoryStep step) { return step == HistoryStep::MakeFolder; });
            history_ =
                std::make_unique<RunHistory>(std::move(place), RunKind::SingleFile, "", std::vector<std::string>{});
        }
    }
    fs::path card() const { return dir_ / "CARD"; }
    fs::path file() const { return dir_ / "CARD" / "PARASET" / "1.SET"; }
    FileOptions options() const {
        FileOptions options;
        options.treatment = case_.treatment;
        if (case_.backupBlocked) {
            options.backupDir = dir_ / "copies";
            options.backupName = "1.SET";
        }
        // Null unless the case asks for a failing history; otherwise borrowed from this Shape.
        options.history = history_.get();
        options.saveFault = case_.saveFault;
        return options;
    }

private:
    const WordingCase& case_;
    fs::path dir_;
    std::unique_ptr<RunHistory> history_;
};

void Put(std::ostream& out, const char* title, const std::vector<std::string>& lines) {
    out << title << ":\n";
    // The bar marks where a line starts, so leading blanks and empty lines show in a mismatch.
    for (const std::string& line : lines) out << "  |" << line << "\n";
}

// Everything each run shape says of the file of case `c`.
std::string Said(const WordingCase& c, Language language) {
    TempDir dir;
    std::ostringstream out;
    out << "== " << c.name << " ==\n";
    {
        // Each run shape gets its own block with a fresh Shape and Session, because the run before
        // may have converted the file or changed its session.
        const Shape shape(c, dir.path());
        Session session;
        session.language = language;
        RunResult result;
        FileResult file = DateiConvert(session, PathText(shape.file()), shape.options(), result);
        Put(out, "single", result.details.Lines());
        // Takes over `file`, which must not be used afterwards. The plain details are printed
        // before this call so that both stages of the report are recorded.
        const FileReport report = SingleFileReportOf(std::move(file), language, PathText(shape.file()), result);
        Put(out, "single with reason", report.result.details.Lines());
        out << "single message: " << report.message << "\nsingle reason: " << report.reason
            << "\nsingle status: " << report.status << "\n";
    }
    {
        const Shape shape(c, dir.path());
        Session session;
        session.language = language;
        RunResult result;
        CardConvert(session, PathText(shape.card()), shape.options(), result);
        Put(out, "card", result.details.Lines());
    }
    {
        const Shape shape(c, dir.path());
        Session session;
        session.language = language;
        const std::string shown = ShownPath(shape.file());
        const FileResult file = TreatFile(session, shape.file(), shown, shape.options());
        const FileReport report = ListedFileReport(file, shape.file(), shown, language);
        Put(out, "listed", report.result.details.Lines());
        out << "listed message: " << report.message << "\nlisted reason: " << report.reason
            << "\nlisted status: " << report.status << "\n";
    }
    // Replaced once over the whole text, so a path is covered whichever run shape mentioned it.
    return Placed(out.str(), dir.path());
}

std::string SaidInAll() {
    std::string said;
    // Language outside, cases inside: the golden text holds all cases in German, then in English,
    // then in French.
    for (const Language language : {Language::German, Language::English, Language::French})
        for (const WordingCase& c : Cases()) said += Said(c, language);
    return said;
}

#include "file_wording_golden.inc"

TEST(FileWording, EveryRunShapeSaysWhatItSaidForEveryOutcomeInEveryLanguage) {
    const std::string said = SaidInAll();
    // With the variable set, the text is also written to the file it names, as material for a new
    // golden text. The comparison below still runs. Binary mode keeps the line ends as they are.
    if (const char* to = std::getenv("MORVANE_WRITE_WORDING")) std::ofstream(to, std::ios::binary) << said;
    EXPECT_EQ(said, kWordingGolden);
}

}  // namespace
}  // namespace morvane
#endif
