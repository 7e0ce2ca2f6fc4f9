#include "CoreUnitProperties.h"

#include "runtime/Gbk.h"
#include "runtime/window/LogicalFont.h"

#include <QApplication>
#include <QPalette>

namespace units {

QColor ColourFromValue(uint32_t value) {
    if (value == kButtonFace)
        return QApplication::palette().color(QPalette::Button);
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

uint32_t ValueFromColour(const QColor& colour) {
    return static_cast<uint32_t>(colour.red()) | static_cast<uint32_t>(colour.green()) << 8 |
           static_cast<uint32_t>(colour.blue()) << 16;
}

QString FromGbk(const std::string& gbk) { return QString::fromStdString(rt::GbkToUtf8(gbk)); }

QFont FontFromBlock(const std::string& block) {
    rt::LogicalFont record;
    if (block.size() != sizeof record || !rt::LogicalFont::FromBytes(block, record))
        record = rt::DefaultGuiFont();
    return rt::ToQFont(record);
}

} // namespace units
