#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "image/Session.h"
#include "platform/Files.h"

namespace morvane {

// Reads the file into the session's image and sets the session status to 0 or
// to the first failure found: cannot open (4096), fewer than 16,384 bytes
// (512), checksum (1024), kind byte (2048). Bytes beyond 16,384 are ignored.
void LoadImage(Session& session, const std::filesystem::path& path);

// LoadImage's validation of what a read delivered: the bytes replace the front
// of the image (the rest keeps what it held) and set the status as above, a
// read error counting as a short file.
void LoadImageFromBytes(Session& session, std::span<const std::uint8_t> bytes, bool readError = false);

// Stamps data version 6.0, stores the new checksum and replaces the file with
// the 16,384 bytes of the image. Sets the status to 65536 on failure and leaves
// it unchanged on success; the original file is intact after any failure.
void SaveImage(Session& session, const std::filesystem::path& path, const SaveFault& fault = {});

// The stamp and checksum that SaveImage applies, without writing.
void StampCurrentVersion(DataImage& image);

// True when the path names something on disk (a file the run failed to open
// is then reported rather than skipped).
bool PathExists(const std::filesystem::path& path);

}  // namespace morvane
