#pragma once

#include <functional>

#include "image/DataImage.h"
#include "image/HeaderReport.h"
#include "image/RunStatus.h"
#include "texts/Texte.h"

namespace morvane {

// Where a save can fail; tests use it to make the save fail at each point.
enum class SaveStep { CreateTemporary, Write, Flush, Replace };

// The state one conversion works on: the image in work, the status of the
// file in hand, the summary of the last header report and the language of
// every text written. The desktop program keeps one for its whole life.
struct Session {
    DataImage image;
    RunStatus status = status::kOk;
    HeaderSummary header;
    Language language = Language::German;
    // Returns true to make the save fail at that step (short write for Write).
    std::function<bool(SaveStep)> saveFault;
};

}  // namespace morvane
