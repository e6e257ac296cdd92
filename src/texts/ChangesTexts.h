#pragma once

#include <string_view>

#include "texts/Texte.h"

namespace morvane {

// Texts of the list of what a conversion changes, field by field, in the
// command line, the desktop program's Changes window and the service record.
enum class ChangesText {
    BlockHeader,  // checksum and version digits
    BlockDeviceBlock,
    BlockModuleTable,
    BlockGeneralLower,
    BlockGeneralUpper,
    BlockModuleSlot,  // followed by the slot's number and its module
    BlockCalcSlot,    // followed by the slot's number and its calculation block
    PartRecordLower,  // of a module or calculation slot
    PartRecordUpper,
    PartShared,
    BlockOther,  // bytes of no block the migration writes
    KindByte,
    KindU16,
    KindU32,
    KindSingle,
    KindText,
    KindRaw,
    OnSaving,        // the step of the checksum and the version digits
    FieldsChanged,   // before the count of a file's changes
    NoConversion,    // before why a file has no changes to show
    RunNotFound,     // before the run id
    FileNotInRun,    // before the path
    CopyDamaged,     // the run's copy of the original cannot be read or does not match its record
    StillHolds,      // the file still holds what the run wrote
    ChangedSince,    // the file holds other bytes now
    FileGone,        // the file is gone
    WrittenDiffers,  // this program's conversion of the original is not what the run wrote
};

std::string_view ChangesTexte(ChangesText text, Language language);

}  // namespace morvane
