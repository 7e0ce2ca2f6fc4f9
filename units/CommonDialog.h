#pragma once

// The common dialog unit (core library type 31, "通用对话框"): a function unit
// that keeps its 30 properties and, through ShowCommonDialog, runs an open or a
// save dialog over them. FileName is written only when the user confirms. Its
// window ("_QX_CommonDlg") never shows; it gives the unit a window handle and
// the dialogs their owner.

#include "CommonDialogData.h"

#include "runtime/DataTypeDescriptor.h"
#include "runtime/Value.h"
#include "runtime/window/UnitType.h"

namespace units {

class CommonDialog : public rt::UnitObject {
public:
    static constexpr const char* kClassName = "_QX_CommonDlg";

    // Operation 1: nothing for a block that cannot be read.
    static rt::UnitObject* Create(const rt::UnitCreateInfo& info);

    const CommonDialogData& data() const { return data_; }

    // Runs the dialog of DialogType modally; true when the user confirmed it. Only the
    // file dialogs (types 0 and 1) are offered; the font and help types answer false.
    bool show();

    // Operation 4: values are only stored, so this answers 0.
    int32_t setProperty(int32_t typeProperty, const rt::PropertyValue& value);
    // Operation 6.
    rt::PropertyValue property(int32_t typeProperty) const;

private:
    CommonDialog(const rt::UnitCreateInfo& info, QWidget* window, CommonDialogData data);
    bool showFileDialog();

    CommonDialogData data_;
};

// The core command ShowCommonDialog(common dialog unit) -> Bool.
void ShowCommonDialog(rt::Triplet* result, int32_t count, const rt::Triplet* args);

// The type's descriptor: 30 properties, operations 1, 4, 5 and 6.
extern const rt::DataTypeDescriptor kCommonDialogDescriptor;

} // namespace units
