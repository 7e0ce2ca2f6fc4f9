#pragma once

// The button unit (core library type 11, "按钮"): a push button that raises
// ButtonClicked (event 0) once per click, by mouse or by the space key, and the
// focus events -7 and -8. Its own properties are in ButtonData.h.

#include "ButtonData.h"

#include "runtime/DataTypeDescriptor.h"
#include "runtime/window/UnitType.h"

namespace units {

class ButtonWidget;

class Button : public rt::UnitObject {
public:
    // Operation 1: nothing for a block that cannot be read.
    static rt::UnitObject* Create(const rt::UnitCreateInfo& info);

    const ButtonData& data() const { return data_; }
    ButtonWidget* button() const;

    // Operation 4: answers 1 when the unit must be re-created (a new picture).
    int32_t setProperty(int32_t typeProperty, const rt::PropertyValue& value);
    // Operation 6.
    rt::PropertyValue property(int32_t typeProperty) const;
    // Operation 10: a default push button (ButtonType 1).
    bool isDefaultButton() const { return data_.buttonType == 1; }

private:
    Button(const rt::UnitCreateInfo& info, ButtonWidget* widget, ButtonData data);
    void applyAll();
    void applyAlignment();
    void applyPicture();

    ButtonData data_;
};

// The type's descriptor: 14 properties, operations 1, 4, 5, 6 and 10.
extern const rt::DataTypeDescriptor kButtonDescriptor;

} // namespace units
