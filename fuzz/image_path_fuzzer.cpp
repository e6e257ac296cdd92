// libFuzzer target: the whole way of one file through the tool, in memory.
// The input is the file. It is validated as it stands; then, so that the
// fuzzer gets past the checksum, its first 16,384 bytes are sealed with a
// checksum that holds and taken through report, every stage it needs, stamp
// and checksum, checking what a converted file must be.
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <span>

#include "image/Crc16.h"
#include "image/DetailList.h"
#include "image/HeaderReport.h"
#include "image/ImageFile.h"
#include "migration/Migration.h"

namespace {

using namespace morvane;

void Require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
}

// One file as a run treats it; returns whether it was converted.
bool ConvertInMemory(Session& session, std::span<const std::uint8_t> file) {
    LoadImageFromBytes(session, file);
    DetailList details;
    if (session.status != status::kShortFile) ReportHeader(session, "FUZZ.PAR", details);
    if (session.status != status::kOk || session.header.versionCode >= kStage60) return false;
    try {
        MigrateToCurrent(session);
    } catch (const ConversionError&) {
        return false;
    }
    StampCurrentVersion(session.image);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Language language = static_cast<Language>(size % kLanguageCount);
    Session asGiven;
    asGiven.language = language;
    ConvertInMemory(asGiven, {data, size});

    Session sealed;
    sealed.language = language;
    std::copy_n(data, std::min(size, kImageSize), sealed.image.bytes().begin());
    StoreChecksum(sealed.image);
    const DataImage before = sealed.image;
    if (!ConvertInMemory(sealed, sealed.image.bytes())) return 0;

    const DataImage converted = sealed.image;
    Require(VersionCodeOf(converted) == kStage60, "a converted image reads 6.0");
    Require(ImageChecksum(converted) == StoredChecksum(converted), "a converted image has a valid checksum");
    Require(converted.U8(block::kKindByte) == before.U8(block::kKindByte), "the kind byte stays");
    // Converting the result again finds it current and changes nothing.
    Session again;
    again.language = language;
    Require(!ConvertInMemory(again, converted.bytes()), "a converted image is up to date");
    Require(again.status == status::kOk && again.image == converted, "reading a converted image changes nothing");
    return 0;
}
