/*
 * Implements the common dialog unit. Create reads its block and gives it a window that never
 * shows. Property calls store values in CommonDialogData through the shared rows. ShowCommonDialog
 * runs the dialog on the main thread and returns whether the user confirmed it; FileName and the
 * current directory change only then.
 */
#include "CommonDialog.h"

#include "CommonDialogFileDialog.h"

#include "runtime/Gbk.h"
#include "runtime/MainThreadCalls.h"

#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace units {
namespace {

// A window that stays hidden whatever is asked of it: the unit has no visible window.
class HiddenWindow : public QWidget {
public:
    // WA_DontShowOnScreen together with the setVisible override keeps the window off screen even
    // when the window layer shows its units.
    explicit HiddenWindow(QWidget* parent) : QWidget(parent) {
        setObjectName(CommonDialog::kClassName);
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_DontShowOnScreen);
        QWidget::setVisible(false);
    }
    // The requested state is ignored; every call hides the window.
    void setVisible(bool) override { QWidget::setVisible(false); }
};

} // namespace

CommonDialog::CommonDialog(const rt::UnitCreateInfo& info, QWidget* window, CommonDialogData data)
    : UnitObject(info, window), data_(std::move(data)) {}

rt::UnitObject* CommonDialog::Create(const rt::UnitCreateInfo& info) {
    std::optional<CommonDialogData> data = ReadCommonDialogData(info.typeData);
    if (!data)
        return nullptr;
    auto* window = new HiddenWindow(info.parent);
    window->setGeometry(info.left, info.top, info.width, info.height);
    return new CommonDialog(info, window, std::move(*data));
}

bool CommonDialog::show() {
    switch (data_.dialogType) {
    case CommonDialogData::OpenFile:
    case CommonDialogData::SaveFile:
        return showFileDialog();
    default:
        return false;
    }
}

bool CommonDialog::showFileDialog() {
    // The top-level window owns the dialog so it stays modal over it; with no widget the dialog
    // has no owner.
    QWidget* owner = widget() ? widget()->window() : nullptr;
    CommonDialogFileDialog dialog(owner, data_);
    // A cancelled dialog leaves fileName and the current directory unchanged.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    QString path = dialog.chosenPath();
    // An accepted dialog with an empty path counts as not confirmed.
    if (path.isEmpty())
        return false;
    data_.fileName = rt::PathFromSystem(path.toStdString());
    if (!data_.noChangeDirectory) {
        // As the platform's dialogs do, the chosen file's directory becomes current.
        std::error_code ignored;
        // The error_code overload reports failure instead of throwing; a failed change is ignored
        // and the call still answers true.
        std::filesystem::current_path(QFileInfo(path).absolutePath().toStdString(), ignored);
    }
    return true;
}

int32_t CommonDialog::setProperty(int32_t typeProperty, const rt::PropertyValue& value) {
    if (const CommonDialogPropertyRow* row = FindCommonDialogProperty(typeProperty))
        rt::StoreKept(data_, *row, value);
    // Always 0: nothing on screen depends on these values, so no re-creation is needed, and
    // unknown numbers are skipped.
    return 0;
}

rt::PropertyValue CommonDialog::property(int32_t typeProperty) const {
    const CommonDialogPropertyRow* row = FindCommonDialogProperty(typeProperty);
    return row ? rt::LoadKept<rt::PropertyValue>(data_, *row) : rt::PropertyValue{};
}

void ShowCommonDialog(rt::Triplet* result, int32_t count, const rt::Triplet* args) {
    // Argument 0 is the unit reference.
    rt::Triplet unitReference = rt::Arg(count, args, 0);
    // Dialogs run where the windows live.
    bool confirmed = rt::RunOnMainThread([&] {
        // A missing argument or a reference to another unit type gives null, and the command
        // answers false.
        auto* dialog = unitReference.given() ? dynamic_cast<CommonDialog*>(&rt::UnitOf(unitReference)) : nullptr;
        return dialog && dialog->show();
    });
    *result = rt::Triplet::Bool(confirmed);
}

// --- Descriptor -------------------------------------------------------------------------

namespace {

int32_t PropertyChanged(rt::UnitObject& unit, int32_t typeProperty, const rt::PropertyValue& value) {
    return static_cast<CommonDialog&>(unit).setProperty(typeProperty, value);
}
std::vector<std::byte> GetAllData(const rt::UnitObject& unit) {
    return WriteCommonDialogData(static_cast<const CommonDialog&>(unit).data());
}
rt::PropertyValue GetProperty(rt::UnitObject& unit, int32_t typeProperty) {
    return static_cast<CommonDialog&>(unit).property(typeProperty);
}

// Not constexpr: an operation address is a cast function pointer.
const rt::OperationEntry kOperations[] = {
    {rt::op::kCreate, rt::AsOperation(&CommonDialog::Create)},
    {rt::op::kPropertyChanged, rt::AsOperation(&PropertyChanged)},
    {rt::op::kGetAllData, rt::AsOperation(&GetAllData)},
    {rt::op::kGetProperty, rt::AsOperation(&GetProperty)},
};

} // namespace

const rt::DataTypeDescriptor kCommonDialogDescriptor = {
    .name = "\xCD\xA8\xD3\xC3\xB6\xD4\xBB\xB0\xBF\xF2", // 通用对话框
    .englishName = "CommonDlg",
    .flags = rt::typeflag::kWindowUnit | rt::typeflag::kFunctionUnit | rt::typeflag::kBuiltIn,
    .propertyCount = rt::kCommonPropertyCount + CommonDialogData::PropertyCount,
    .properties = kCommonDialogPropertyDescriptors.data(),
    .interfaceEntry = &rt::InterfaceEntryOf<kOperations>,
};

} // namespace units
