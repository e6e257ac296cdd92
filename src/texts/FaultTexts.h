#pragma once

#include <string_view>

#include "texts/Texte.h"

namespace morvane {

// The words of a reason why a file could not be read, written or replaced,
// in the languages of the text table: what was being done (Step...), what
// this program found (Condition...), and the system's common faults (Code...).
// Each group keeps the order of the file code's own list of them. "%1" stands
// for what Fill puts in.
enum class FaultText {
    StepOpen,
    StepLock,
    StepExamine,
    StepReadOriginal,
    StepCreateTemporary,
    StepLockTemporary,
    StepWriteTemporary,
    StepFlushTemporary,
    StepKeepOwner,
    StepKeepPermissions,
    StepReadAttributes,
    StepKeepAttributes,
    StepReplace,
    StepFlushFolder,
    StepNameNewFile,
    StepCreate,
    StepWrite,
    StepFlush,
    StepCutBack,
    StepClose,
    StepRead,
    StepMakeFolder,

    ConditionInjected,
    ConditionReadOnly,
    ConditionNothingStaged,
    ConditionNotOpen,
    ConditionTooLarge,  // %1 the limit in bytes
    ConditionSymbolicLink,
    ConditionNotAFolder,
    ConditionNotRegularFile,
    ConditionOtherOwner,  // %1 the owner's user number
    ConditionOthersMayWrite,
    ConditionLinkNotFollowed,

    CodeNotFound,
    CodePathNotFound,
    CodeNotAFolder,
    CodeIsAFolder,
    CodeAccessDenied,
    CodeNotPermitted,
    CodeReadOnlyMedium,
    CodeNoSpace,
    CodeQuotaExceeded,
    CodeInputOutput,
    CodeBusy,
    CodeTextBusy,
    CodeNameTooLong,
    CodeTooManyLinks,
    CodeCrossDevice,
    CodeTooManyOpen,
    CodeOutOfMemory,
    CodeSharingViolation,
    CodeLockViolation,
    CodeNotReady,
    CodeCrcError,

    CodeOther,  // %1 the system's number, where the system has no message for it
};

std::string_view FaultTexte(FaultText text, Language language);

}  // namespace morvane
