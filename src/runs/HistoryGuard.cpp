/*
 * Owns the optional history of a run: everything goes through one pointer, and without it
 * finishing does nothing and the notice is empty.
 */
#include "runs/HistoryGuard.h"

#include "runs/HistoryLines.h"

namespace morvane {

HistoryGuard::HistoryGuard(const HistoryPlace& place, RunKind kind, const std::vector<std::string>& named) {
    // A card run passes on just its first entry, or an empty text when there is none.
    const bool card = kind == RunKind::Card;
    history_ = std::make_unique<RunHistory>(place, kind, card && !named.empty() ? named.front() : std::string(),
                                            card ? std::vector<std::string>{} : named);
}

void HistoryGuard::Finish() {
    if (history_) history_->Finish();
}

std::string HistoryGuard::Notice(Language language) const {
    return history_ ? PrunedNotice(*history_, language) : std::string();
}

std::string HistoryGuard::Finish(Language language) {
    Finish();
    return Notice(language);
}

}  // namespace morvane
