/*
 * Loads an image into a session and saves it back with a fresh version stamp. Loading checks
 * length, checksum and kind in that order and stops at the first failure, which the session's
 * status reports. Callers must look at the status, since the image is overwritten before the
 * checks.
 */
#include "image/ImageFile.h"

#include <algorithm>
#include <array>
#include <system_error>

#include "image/Crc16.h"

namespace morvane {

void LoadImage(Session& session, const std::filesystem::path& path) {
    session.status = status::kOk;
    std::array<std::uint8_t, kImageSize> buffer;
    const auto read = ReadExclusive(path, buffer);
    if (!read) {
        session.status = status::kCannotOpen;
        return;
    }
    // Only the bytes read are passed on; the rest of the buffer is uninitialised.
    LoadImageFromBytes(session, std::span(buffer).first(read->bytes), read->readError);
}

void LoadImageFromBytes(Session& session, std::span<const std::uint8_t> bytes, bool readError) {
    session.status = status::kOk;
    // Like a read straight into the image: what arrived replaces the front,
    // the rest keeps what it held.
    const std::size_t arrived = std::min(bytes.size(), kImageSize);
    std::copy_n(bytes.begin(), arrived, session.image.bytes().begin());
    if (readError || arrived != kImageSize) {
        session.status = status::kShortFile;
        return;
    }
    if (ImageChecksum(session.image) != StoredChecksum(session.image)) {
        session.status = status::kChecksumError;
        return;
    }
    const std::uint8_t kind = session.image.U8(block::kKindByte);
    if (kind != kKindBackup && kind != kKindParameterSet) session.status = status::kUnknownKind;
}

void StampCurrentVersion(DataImage& image) {
    image.SetU8(block::kMajorDigit, '6');
    image.SetU8(block::kMinorDigit, '0');
    // Must come last, because both digits lie inside the checksummed range.
    StoreChecksum(image);
}

void SaveImage(Session& session, const std::filesystem::path& path, const SaveFault& fault) {
    StampCurrentVersion(session.image);
    // Success leaves the status untouched; after a failure the image keeps its new stamp.
    if (!ReplaceExclusive(path, session.image.bytes(), fault)) session.status = status::kCannotSave;
}

bool PathExists(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

}  // namespace morvane
