#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "image/DataImage.h"
#include "texts/Texte.h"

namespace morvane {

// One file of the demo card: its path below the card's root and its image.
struct SampleCardFile {
    std::string_view relative;
    DataImage image;
};

// The demo card for trying the program without an instrument: a 3.x backup
// and five parameter sets (4.x, 5.x, 6.0, 3.x and a 5.x one whose checksum is
// broken), with every module family and calculation block fitted somewhere.
// A card run over it finds 6 files: 1 backup, 5 parameter sets, 1 up to date,
// 4 converted, 1 failed.
std::vector<SampleCardFile> SampleCardFiles();

// Where a file of the demo card goes below `root`, with the platform's separators.
std::filesystem::path SampleCardPath(const std::filesystem::path& root, std::string_view relative);

// Writes the demo card below `root` (folders BACKUP and PARASET). An existing
// file is never replaced: the card is written only when none of its six files
// is there. False, with a message naming the path, when it could not be written.
bool WriteSampleCard(const std::filesystem::path& root, Language language, std::string& message);

}  // namespace morvane
