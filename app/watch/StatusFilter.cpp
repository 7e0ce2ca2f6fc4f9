/*
 * Holds the fixed submenu table and answers, for each choice, which statuses it shows. The answer
 * comes as a bool, as a hidden-status bit mask, or as a caption count summed from per-status
 * totals. HiddenStatuses and FilterCaption both loop over every RowStatus value and defer to
 * FilterShows, so all three agree.
 */
#include "StatusFilter.h"

#include <iterator>

namespace app {
namespace {

using Kind = FilterChoice::Kind;

// The statuses in the order people deal with them: the settled ones, those on their way,
// then those that need someone to act.
constexpr FilterChoice kChoices[] = {
    {Kind::All, RowStatus::NotQueried},
    {Kind::Status, RowStatus::Signed},
    {Kind::Status, RowStatus::Delivering},
    {Kind::Status, RowStatus::InTransit},
    {Kind::Status, RowStatus::PickedUp},
    {Kind::Status, RowStatus::Exception},
    {Kind::Status, RowStatus::Stalled},
    {Kind::Status, RowStatus::NoRecord},
    {Kind::Status, RowStatus::Failed},
    {Kind::Status, RowStatus::EmptyNumber},
    {Kind::NeedsAttention, RowStatus::NotQueried},
};

// Keeps the table in step with the count that the header declares.
static_assert(std::size(kChoices) == kFilterChoiceCount);

bool NeedsAttention(RowStatus status) {
    return status == RowStatus::Exception || status == RowStatus::Stalled || status == RowStatus::NoRecord ||
           status == RowStatus::Failed;
}

} // namespace

std::span<const FilterChoice> FilterChoices() { return kChoices; }

bool FilterShows(const FilterChoice& choice, RowStatus status) {
    switch (choice.kind) {
    case Kind::All:
        return true;
    case Kind::Status:
        return status == choice.status;
    case Kind::NeedsAttention:
        return NeedsAttention(status);
    }
    // Reached only with a Kind value outside its enumerators.
    return true;
}

uint32_t HiddenStatuses(const FilterChoice& choice) {
    uint32_t mask = 0;
    // Bit s stands for status s; the Signed choice, for instance, sets every bit except Signed's.
    for (int32_t s = 0; s < kRowStatusCount; ++s)
        if (!FilterShows(choice, static_cast<RowStatus>(s)))
            mask |= 1u << static_cast<uint32_t>(s);
    return mask;
}

std::string FilterCaption(const FilterChoice& choice, const StatusCounts& counts) {
    int32_t shown = 0;
    for (int32_t s = 0; s < kRowStatusCount; ++s)
        if (FilterShows(choice, static_cast<RowStatus>(s)))
            shown += counts[static_cast<size_t>(s)];
    // A Status choice takes its status's name, while All and NeedsAttention use fixed captions.
    std::string name = choice.kind == Kind::All              ? "全部"
                       : choice.kind == Kind::NeedsAttention ? "需要处理的"
                                                             : std::string(StatusName(choice.status));
    return name + " (" + std::to_string(shown) + ")";
}

} // namespace app
