// Checksum throughput on one image-sized buffer, against copying the same buffer.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "image/Crc16.h"
#include "image/DataImage.h"

namespace {

// The fixed seed gives the benchmarks the same bytes on every run, so their times compare. Each
// draw is 32 bits wide and the cast keeps its low 8.
std::vector<std::uint8_t> RandomImage() {
    std::vector<std::uint8_t> bytes(morvane::kImageSize);
    std::mt19937 random(1);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    return bytes;
}

void BM_Memcpy16K(benchmark::State& state) {
    const auto source = RandomImage();
    std::vector<std::uint8_t> target(source.size());
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), source.size());
        // Nothing reads the target, so without these two barriers the compiler could drop the copy
        // and the loop would time nothing.
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * source.size()));
}
BENCHMARK(BM_Memcpy16K);

void BM_Crc16K(benchmark::State& state) {
    const auto bytes = RandomImage();
    // Passing the result on keeps the call alive, as an unused checksum could be optimised away.
    for (auto _ : state) benchmark::DoNotOptimize(morvane::Crc(bytes));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_Crc16K);

// Each form on its own, where the processor runs it.
void BM_CrcForm16K(benchmark::State& state) {
    const auto form = static_cast<morvane::CrcForm>(state.range(0));
    // SkipWithError only marks the run, so the return is needed to keep CrcIn from running a form
    // the processor lacks.
    if (!morvane::CrcFormAvailable(form)) {
        state.SkipWithError("form not run by this processor");
        return;
    }
    const auto bytes = RandomImage();
    for (auto _ : state) benchmark::DoNotOptimize(morvane::CrcIn(form, bytes));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
// Arguments travel as integers and are cast back to CrcForm from range(0). A form not listed here
// is not measured.
BENCHMARK(BM_CrcForm16K)
    ->ArgName("form")
    ->Arg(static_cast<int>(morvane::CrcForm::Sliced))
    ->Arg(static_cast<int>(morvane::CrcForm::Fold128))
    ->Arg(static_cast<int>(morvane::CrcForm::Fold256))
    ->Arg(static_cast<int>(morvane::CrcForm::Fold512));

void BM_CrcBytewise16K(benchmark::State& state) {
    const auto bytes = RandomImage();
    for (auto _ : state) benchmark::DoNotOptimize(morvane::CrcBytewise(bytes));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_CrcBytewise16K);

}  // namespace
