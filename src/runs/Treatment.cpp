#include "runs/Treatment.h"

#include "image/ImageFile.h"
#include "image/Session.h"
#include "migration/Migration.h"

namespace morvane {
namespace {

using O = FileOutcome;

void NoteFacts(const Session& session, FileFacts& facts) {
    facts.reported = true;
    facts.kind = session.image.U8(block::kKindByte);
    facts.majorDigit = session.image.U8(block::kMajorDigit);
    facts.minorDigit = session.image.U8(block::kMinorDigit);
    facts.frontSerial = session.image.I32(block::kFrontSerial);
    facts.header = session.header;
}

FileOutcome Decide(Session& session, const FileContent& content, Treatment treatment, ContentTreatment& treated) {
    LoadImageFromBytes(session, content.bytes, content.readError);
    treated.loadStatus = session.status;
    // Past a short read the image holds nothing of this file: nothing of it is reported.
    if (session.status != status::kShortFile) {
        ReportHeader(session, content.shown, treated.report);
        NoteFacts(session, treated.facts);
    }
    // A defective file is never up to date, whatever its version digits say.
    if (session.status != status::kOk) return O::Defective;
    if (session.header.versionCode >= kStage60) return O::UpToDate;
    if (treatment == Treatment::Inspect) return O::NeedsConversion;
    try {
        MigrateToCurrent(session);
    } catch (const ConversionError&) {
        // A value the migration cannot carry over ends this file only.
        return O::ConversionFailed;
    }
    // The whole conversion in memory, stamp and checksum included: the
    // history records what will be written before it is.
    StampCurrentVersion(session.image);
    return treatment == Treatment::Check ? O::WouldConvert : O::Converted;
}

}  // namespace

ContentTreatment TreatContent(const FileContent& content, Treatment treatment, Language language) {
    Session session;
    session.language = language;
    ContentTreatment treated;
    treated.outcome = Decide(session, content, treatment, treated);
    treated.image = session.image;
    return treated;
}

}  // namespace morvane
