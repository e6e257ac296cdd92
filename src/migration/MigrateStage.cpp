#include "migration/Migration.h"

namespace morvane {

void MigrateStage(Session& session, int stage) {
    (void)session;
    (void)stage;
}

void MigrateToCurrent(Session& session) {
    const std::uint8_t version = session.header.versionCode;
    for (std::uint8_t stage : {kStage40, kStage50, kStage60})
        if (version < stage) MigrateStage(session, stage);
}

}  // namespace morvane
