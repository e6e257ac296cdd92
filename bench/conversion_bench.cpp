// One image through the whole conversion in memory: validate, report, the
// three stages, stamp and checksum; no file is touched.
#include <benchmark/benchmark.h>

#include "image/Crc16.h"
#include "image/DetailList.h"
#include "image/HeaderReport.h"
#include "image/ImageFile.h"
#include "image/Session.h"
#include "migration/Migration.h"

namespace {

using namespace morvane;

// A 3.x backup with a module of each migrated family and calculation blocks.
DataImage OldBackup() {
    DataImage image;
    image.SetU8(block::kMajorDigit, '3');
    image.SetU8(block::kMinorDigit, '0');
    image.SetU8(block::kKindByte, kKindBackup);
    const std::uint8_t modules[] = {8, 32, 128};  // pH, oxygen, output
    for (int slot = 0; slot < block::kModuleSlots; ++slot) image.SetU8(block::ModuleCodeAt(slot), modules[slot]);
    image.SetU8(block::CalcCodeAt(0), 129);
    image.SetU8(block::CalcCodeAt(1), 131);
    StoreChecksum(image);
    return image;
}

void BM_ConvertImageInMemory(benchmark::State& state) {
    const DataImage original = OldBackup();
    Session session;
    DetailList details;
    for (auto _ : state) {
        session.image = original;
        const bool valid = ImageChecksum(session.image) == StoredChecksum(session.image) &&
                           (session.image.U8(block::kKindByte) == kKindBackup ||
                            session.image.U8(block::kKindByte) == kKindParameterSet);
        details.Clear();
        ReportHeader(session, "BACKUP01.PAR", details);
        if (valid) MigrateToCurrent(session);
        StampCurrentVersion(session.image);
        benchmark::DoNotOptimize(session.image.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kImageSize));
}
BENCHMARK(BM_ConvertImageInMemory);

}  // namespace
