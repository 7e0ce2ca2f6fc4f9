/*
 * Keeps a status and a reason per row, each distinct reason text stored once: rows hold an index
 * into reasons_, whose slot 0 is the empty reason, and reasonIdOf_ maps text to index.
 */
#include "RowResults.h"

#include <algorithm>

namespace app {

void RowResults::reset(int32_t rowCount) {
    // A negative count gives an empty table.
    statuses_.assign(static_cast<size_t>(std::max(rowCount, 0)), RowStatus::NotQueried);
    reasonIds_.assign(statuses_.size(), 0);
    reasons_.assign(1, std::string());
    reasonIdOf_.clear();
}

void RowResults::set(int32_t row, RowStatus status, std::string_view reasonGbk) {
    if (row < 0 || row >= rowCount())
        return;
    int32_t id = 0;
    if (!reasonGbk.empty()) {
        // A new text gets the next free index; a repeated one reuses its id, so two rows with the
        // same reason both get id 1. Reasons stay until reset.
        auto [it, added] = reasonIdOf_.try_emplace(std::string(reasonGbk), static_cast<int32_t>(reasons_.size()));
        if (added)
            reasons_.emplace_back(reasonGbk);
        id = it->second;
    }
    statuses_[static_cast<size_t>(row)] = status;
    reasonIds_[static_cast<size_t>(row)] = id;
}

RowStatus RowResults::status(int32_t row) const {
    return row >= 0 && row < rowCount() ? statuses_[static_cast<size_t>(row)] : RowStatus::NotQueried;
}

std::string_view RowResults::reason(int32_t row) const {
    return row >= 0 && row < rowCount()
               ? std::string_view(reasons_[static_cast<size_t>(reasonIds_[static_cast<size_t>(row)])])
               : std::string_view();
}

int32_t RowResults::count(RowStatus status) const {
    return static_cast<int32_t>(std::count(statuses_.begin(), statuses_.end(), status));
}

} // namespace app
