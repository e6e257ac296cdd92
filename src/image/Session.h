#pragma once

#include "image/DataImage.h"
#include "image/HeaderReport.h"
#include "image/RunStatus.h"
#include "texts/Texte.h"

namespace morvane {

// The state one conversion works on: the image in work, the status of the
// file in hand, the summary of the last header report and the language of
// every text written. The desktop program keeps one for its whole life; each
// worker of a batch has its own.
struct Session {
    DataImage image;
    RunStatus status = status::kOk;
    HeaderSummary header;
    Language language = Language::German;
};

}  // namespace morvane
