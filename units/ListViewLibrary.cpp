/*
 * Builds the extended interface library's record. Its data-type table puts the list view in the
 * fourth slot, with operations routed to StandardOperations<ListView> and one hook that offers
 * window messages to the unit. It also holds a table of sixteen command functions. Each command
 * finds the list in its first argument and reads the rest with defaults when they are absent. It
 * then calls the unit or its model and writes a Triplet result, which keeps a default value when
 * no list is found. Text results are copied into blocks allocated through the runtime, which the
 * call wrappers adopt.
 */
#include "units/ListViewLibrary.h"

#include "runtime/DataTypeDescriptor.h"
#include "runtime/window/UnitType.h"
#include "units/ListView.h"

#include <algorithm>
#include <cstring>

namespace units {
namespace {

using rt::Arg;
using rt::Triplet;

// --- Unit type ---------------------------------------------------------------------------

constexpr int32_t kTypeSlots = 5;

// This entry appears only in the list view's operation table, so the unit it receives is taken to
// be a ListView.
bool OfferMessage(rt::UnitObject& unit, QObject* target, QEvent* event) {
    return static_cast<ListView&>(unit).offerMessage(target, event);
}

using Standard = rt::StandardOperations<ListView>;
// The descriptor's kOffersMessages flag pairs with the kOfferMessage entry, which sends offered
// messages to the unit.
const rt::OperationEntry kOperations[] = {
    {rt::op::kCreate, rt::AsOperation(static_cast<rt::op::Create>(&Standard::Create))},
    {rt::op::kPropertyChanged, rt::AsOperation(static_cast<rt::op::PropertyChanged>(&Standard::PropertyChanged))},
    {rt::op::kGetAllData, rt::AsOperation(static_cast<rt::op::GetAllData>(&Standard::AllData))},
    {rt::op::kGetProperty, rt::AsOperation(static_cast<rt::op::GetProperty>(&Standard::GetProperty))},
    {rt::op::kOfferMessage, rt::AsOperation(rt::op::OfferMessage(&OfferMessage))},
};

// Built as a constant at compile time. The property count and pointer must describe the same
// descriptor array.
constexpr rt::DataTypeDescriptor ListViewDescriptor() {
    rt::DataTypeDescriptor d;
    d.name = "\xB3\xAC\xBC\xB6\xC1\xD0\xB1\xED\xBF\xF2"; // 超级列表框
    d.englishName = "ListView";
    d.flags = rt::typeflag::kWindowUnit | rt::typeflag::kOffersMessages;
    d.propertyCount = kListViewPropertyCount;
    d.properties = kListViewPropertyDescriptors.data();
    d.interfaceEntry = &rt::InterfaceEntryOf<kOperations>;
    return d;
}

// The list view is data type 4; the other slots are types this program does not hold.
const rt::DataTypeDescriptor kDataTypes[kTypeSlots] = {{}, {}, {}, ListViewDescriptor(), {}};

// --- Commands ------------------------------------------------------------------------------

// A text result: a new block from RuntimeNotify 2024, or the null text when empty.
char* NewResultText(std::string_view gbk) {
    // An empty text and a missing list both return the null text.
    if (gbk.empty())
        return nullptr;
    // One extra byte is allocated for the terminator. The block comes from the runtime's allocator
    // rather than new, so the runtime's side can free it.
    auto* block =
        reinterpret_cast<char*>(rt::RuntimeNotify(rt::notify::kAllocate, static_cast<intptr_t>(gbk.size() + 1), 0));
    std::memcpy(block, gbk.data(), gbk.size());
    block[gbk.size()] = '\0';
    return block;
}

// The list view named by the first argument; the runtime reports a unit that is not loaded.
ListView* ListArgument(int32_t count, const Triplet* args) {
    // With no arguments there is no list, and every command keeps its default result.
    if (count < 1)
        return nullptr;
    // A unit that is not a list view gives null, which turns each command into a no-op.
    return dynamic_cast<ListView*>(&rt::UnitOf(args[0]));
}

int32_t IntOr(int32_t count, const Triplet* args, int32_t i, int32_t absent) {
    Triplet t = Arg(count, args, i);
    // A command given only the list reads its row and column as 0, so GetCellText without them
    // returns row 0, column 0.
    return t.given() ? t.asInt() : absent;
}

void GetCellText(Triplet* result, int32_t count, const Triplet* args) {
    *result = Triplet::Text(nullptr);
    if (ListView* list = ListArgument(count, args))
        *result =
            Triplet::Text(NewResultText(list->model().cellText(IntOr(count, args, 1, 0), IntOr(count, args, 2, 0))));
}

void SetCellText(Triplet*, int32_t count, const Triplet* args) {
    if (ListView* list = ListArgument(count, args))
        list->model().setCellText(IntOr(count, args, 1, 0), IntOr(count, args, 2, 0), Arg(count, args, 3).text());
}

void GetRowCount(Triplet* result, int32_t count, const Triplet* args) {
    ListView* list = ListArgument(count, args);
    *result = Triplet::Int(list ? list->model().rowTotal() : 0);
}

void InsertRow(Triplet* result, int32_t count, const Triplet* args) {
    *result = Triplet::Int(-1);
    ListView* list = ListArgument(count, args);
    if (!list)
        return;
    // An absent position is -1, which the model treats as out of range and appends.
    int32_t position = IntOr(count, args, 1, -1);
    const char* caption = Arg(count, args, 2).text();
    // Image indices below -1 all become -1.
    int32_t image = std::max(IntOr(count, args, 3, -1), -1);
    Triplet state = Arg(count, args, 4);
    // The argument counts from 0, with -1 meaning none; the stored state image counts from 1. So 0
    // becomes 1 (unchecked), 1 becomes 2 (checked), and an absent argument or any value up to -1
    // becomes 0, meaning no state image.
    int32_t stateImage = state.given() ? std::max(state.asInt(), -1) + 1 : 0;
    // Negative indents become 0.
    int32_t indent = std::max(IntOr(count, args, 5, 0), 0);
    int32_t data = IntOr(count, args, 6, 0);
    *result = Triplet::Int(list->model().insertRow(position, caption, image, stateImage, indent, data));
}

void DeleteAllRows(Triplet*, int32_t count, const Triplet* args) {
    if (ListView* list = ListArgument(count, args))
        list->model().removeAllRows();
}

void GetColumnTitle(Triplet* result, int32_t count, const Triplet* args) {
    *result = Triplet::Text(nullptr);
    if (ListView* list = ListArgument(count, args))
        *result = Triplet::Text(NewResultText(list->columnTitle(IntOr(count, args, 1, 0))));
}

void GetColumnCount(Triplet* result, int32_t count, const Triplet* args) {
    ListView* list = ListArgument(count, args);
    *result = Triplet::Int(list ? list->headerItemCount() : 0);
}

void SetEmptyHint(Triplet*, int32_t count, const Triplet* args) {
    if (ListView* list = ListArgument(count, args)) {
        const char* text = Arg(count, args, 1).text();
        // A null text becomes the empty text, which shows no hint.
        list->setEmptyHint(text ? text : "");
    }
}

void SetRowTint(Triplet*, int32_t count, const Triplet* args) {
    if (ListView* list = ListArgument(count, args))
        list->model().setRowTint(IntOr(count, args, 1, 0), IntOr(count, args, 2, 0));
}

void SetRowTip(Triplet*, int32_t count, const Triplet* args) {
    if (ListView* list = ListArgument(count, args))
        list->model().setRowTip(IntOr(count, args, 1, 0), Arg(count, args, 2).text());
}

void SetHiddenTints(Triplet*, int32_t count, const Triplet* args) {
    // The integer is taken bit for bit, so -1 sets all 32 bits.
    if (ListView* list = ListArgument(count, args))
        list->model().setHiddenTints(static_cast<uint32_t>(IntOr(count, args, 1, 0)));
}

void SetRowGroup(Triplet*, int32_t count, const Triplet* args) {
    if (ListView* list = ListArgument(count, args))
        list->model().setRowGroup(IntOr(count, args, 1, 0), IntOr(count, args, 2, 0));
}

void SetHiddenGroups(Triplet*, int32_t count, const Triplet* args) {
    if (ListView* list = ListArgument(count, args))
        list->model().setHiddenGroups(static_cast<uint32_t>(IntOr(count, args, 1, 0)));
}

void SetRowBold(Triplet*, int32_t count, const Triplet* args) {
    // Any nonzero value means bold.
    if (ListView* list = ListArgument(count, args))
        list->model().setRowBold(IntOr(count, args, 1, 0), IntOr(count, args, 2, 0) != 0);
}

void GetRowPopupPoint(Triplet* result, int32_t count, const Triplet* args) {
    *result = Triplet::Long(0);
    if (ListView* list = ListArgument(count, args)) {
        // With no row argument, -1 is passed.
        const QPoint point = list->rowPopupPoint(IntOr(count, args, 1, -1));
        *result = Triplet::Long(static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(point.y())) << 32 |
                                                     static_cast<uint32_t>(point.x())));
    }
}

void SetFillColumn(Triplet*, int32_t count, const Triplet* args) {
    if (ListView* list = ListArgument(count, args))
        list->setFillColumn(IntOr(count, args, 1, -1));
}

// In ListViewCommand order.
constexpr rt::CommandEntry kCommands[] = {
    &GetCellText,     &SetCellText,  &GetRowCount,      &InsertRow,     &DeleteAllRows,  &GetColumnTitle,
    &GetColumnCount,  &SetEmptyHint, &SetRowTint,       &SetRowTip,     &SetHiddenTints, &SetRowGroup,
    &SetHiddenGroups, &SetRowBold,   &GetRowPopupPoint, &SetFillColumn,
};
// Only the count is checked against the enum; the order must be kept by hand.
static_assert(std::size(kCommands) == static_cast<size_t>(ListViewCommand::SetFillColumn) + 1);

} // namespace

intptr_t ListViewLibraryNotify(int32_t code, intptr_t, intptr_t) {
    // Start and shutdown return 0; every other code returns -1.
    return code == rt::kNotifyStart || code == rt::kNotifyShutdown ? 0 : -1;
}

const rt::LibraryRecord& ListViewLibrary() {
    // Built once, on the first call, and returned by reference from then on.
    static const rt::LibraryRecord record = rt::MakeLibraryRecord(rt::kLibraryInfo[rt::kListViewLibraryIndex],
                                                                  kDataTypes, kCommands, &ListViewLibraryNotify);
    return record;
}

} // namespace units
