// Conductivity slots (COND, CONDI): the shared section at 4.0, nothing else.
#include <gtest/gtest.h>

#include "support/MigrationReference.h"
#include "support/MigrationTesting.h"
#include "support/TestImages.h"

namespace morvane {
namespace {

using namespace morvane::testing;
using namespace morvane::testing::ref;

// Fits a conductivity module, code 16 or 24, into each module slot in turn, with the other slots
// empty and no calculation block. Stage 0x40 must put kConductivityRun at the offset that belongs
// to the code and leave the rest of both copies as they were; stages 0x50 and 0x60 must change
// neither copy.
TEST(CondSteps, Stage40WritesTheRunAndNothingElse) {
    struct Case {
        std::uint8_t code;
        std::size_t runAt;  // section offset of the run
    };
    const Case cases[] = {{16, 0x09}, {24, 0x0D}};
    for (const Case& c : cases) {
        for (int slot = 0; slot < block::kModuleSlots; ++slot) {
            DataImage image = MakeImage('3', '0');
            Scramble(image, 100 + slot);
            for (int s = 0; s < block::kModuleSlots; ++s) FitModule(image, s, s == slot ? c.code : 0xFF);
            FitCalc(image, 0, 0);
            FitCalc(image, 1, 0);
            Session session = SessionWith(image);
            MigrateStage(session, kStage40);
            const DataImage& out = session.image;
            EXPECT_EQ(Read(out, Section(slot) + c.runAt, kConductivityRun.size()), kConductivityRun) << int(c.code);
            // Section bytes before and after the run, and both copies outside the section, keep their values.
            EXPECT_EQ(Read(out, Lower(slot), 0x320 + c.runAt), Read(image, Lower(slot), 0x320 + c.runAt));
            // The section starts 0x320 into the lower copy, so for code 16 the bytes compared
            // before the run number 0x329, and the comparison resumes here up to the end of the
            // 0x400-byte record.
            const std::size_t after = Section(slot) + c.runAt + kConductivityRun.size();
            EXPECT_EQ(Read(out, after, Lower(slot) + 0x400 - after), Read(image, after, Lower(slot) + 0x400 - after));
            EXPECT_EQ(Read(out, Upper(slot), 0x400), Read(image, Upper(slot), 0x400));

            // Each later stage starts from the unconverted image, not from the result of stage
            // 0x40, so a write of its own cannot hide behind an earlier one.
            for (int stage : {kStage50, kStage60}) {
                Session later = SessionWith(image);
                MigrateStage(later, stage);
                EXPECT_EQ(Read(later.image, Lower(slot), 0x400), Read(image, Lower(slot), 0x400));
                EXPECT_EQ(Read(later.image, Upper(slot), 0x400), Read(image, Upper(slot), 0x400));
            }
        }
    }
}

}  // namespace
}  // namespace morvane
