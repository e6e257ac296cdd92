// A save that fails at any step is a failed file with the reason in words,
// whichever run treats it.
#include <gtest/gtest.h>

#include <string>

#include "image/Crc16.h"
#include "runs/FileTreatment.h"
#include "runs/Runs.h"
#include "support/Leftovers.h"
#include "support/TestImages.h"

namespace morvane {
namespace {

namespace fs = std::filesystem;
using namespace morvane::testing;

struct StepCase {
    SaveStep step;
    bool renamed;  // the new content stands under the name, but may not have reached the medium
    const char* reasonHas;
};

TEST(TreatFile, EveryFailingSaveStepIsAFailedSaveWithAReason) {
    const StepCase cases[] = {
        {SaveStep::CreateTemporary, false, "temporary"},
        {SaveStep::Write, false, "written"},
        {SaveStep::Flush, false, "flush"},
        {SaveStep::Replace, false, "replace"},
        // A card pulled out after the rename: the folder entry may never have
        // reached it, so the conversion did not happen as far as anyone can tell.
        {SaveStep::SyncFolder, true, "folder"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const fs::path path = dir / "BACKUP01.PAR";
        WriteImage(path, MakeImage('5', '1'));
        const auto original = ReadBytes(path);
        FileOptions options;
        options.saveFault = [&](SaveStep step) { return step == c.step; };
        Session session;
        const FileResult result = TreatFile(session, path, PathText(path), options);

        const std::string name = std::to_string(static_cast<int>(c.step));
        EXPECT_EQ(result.outcome, FileOutcome::SaveFailed) << name;
        EXPECT_EQ(StatusOf(result), status::kCannotSave) << name;
        EXPECT_EQ(RuleFor(result.outcome).tally, Tally::Failed) << name;
        for (const Language language : {Language::German, Language::English, Language::French}) {
            const std::string reason = ReasonText(result, language);
            EXPECT_FALSE(reason.empty()) << name;
        }
        EXPECT_NE(ReasonText(result, Language::English).find(c.reasonHas), std::string::npos)
            << name << ": " << ReasonText(result, Language::English);
        if (!c.renamed) {
            EXPECT_EQ(ReadBytes(path), original) << name;
        }
        EXPECT_TRUE(TemporaryFilesIn(dir.path()).empty()) << name;
    }
}

}  // namespace
}  // namespace morvane
