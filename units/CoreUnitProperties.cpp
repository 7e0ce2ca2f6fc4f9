/*
 * Turns stored colour values, GBK texts and font blocks into the Qt forms that the unit widgets
 * use.
 */
#include "CoreUnitProperties.h"

#include "runtime/Gbk.h"
#include "runtime/window/LogicalFont.h"
#include "runtime/window/QtColour.h"

#include <QApplication>
#include <QPalette>

namespace units {

QColor ColourFromValue(uint32_t value) {
    if (value == kButtonFace)
        return QApplication::palette().color(QPalette::Button);
    return rt::ToQColor(value);
}

QString FromGbk(const std::string& gbk) { return QString::fromStdString(rt::GbkToUtf8(gbk)); }

QFont FontFromBlock(const std::string& block) {
    rt::LogicalFont record;
    // The size is checked first, so FromBytes only sees a record-sized block; a failed parse also
    // falls back to the default GUI font.
    if (block.size() != sizeof record || !rt::LogicalFont::FromBytes(block, record))
        record = rt::DefaultGuiFont();
    return rt::ToQFont(record);
}

} // namespace units
