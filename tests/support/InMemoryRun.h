#pragma once

// One file's way through a run, in memory: load, report, the stages it
// needs, stamp and checksum. What the file on disk must hold afterwards.
#include <cstdint>
#include <span>

#include "image/DetailList.h"
#include "image/HeaderReport.h"
#include "image/ImageFile.h"
#include "migration/Migration.h"

namespace morvane::testing {

struct InMemoryRun {
    bool converted = false;  // false: the run leaves the file as it is
    RunStatus loadStatus = status::kOk;
    HeaderSummary header;
    DataImage image;  // the image as saved, when converted
};

inline InMemoryRun ConvertInMemory(std::span<const std::uint8_t> file, Language language = Language::German) {
    Session session;
    session.language = language;
    LoadImageFromBytes(session, file);
    InMemoryRun run;
    run.loadStatus = session.status;
    DetailList details;
    if (session.status != status::kShortFile) ReportHeader(session, "FILE.PAR", details);
    run.header = session.header;
    if (session.status != status::kOk || session.header.versionCode >= kStage60) return run;
    try {
        MigrateToCurrent(session);
    } catch (const ConversionError&) {
        return run;
    }
    StampCurrentVersion(session.image);
    run.converted = true;
    run.image = session.image;
    return run;
}

}  // namespace morvane::testing
