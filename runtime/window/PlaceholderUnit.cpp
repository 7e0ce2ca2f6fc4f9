/*
 * Builds the placeholder's widget, a label with the create info's parent and rectangle, shown only
 * when the style carries kVisible. The label is made before the UnitObject base class receives it.
 */
#include "PlaceholderUnit.h"

#include <QLabel>

namespace rt {
namespace {

QLabel* MakeLabel(const UnitCreateInfo& info) {
    auto* label = new QLabel(QString::fromUtf8("因所在支持库载入出错而无法创建"), info.parent);
    label->setObjectName("placeholder");
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(false);
    label->setAutoFillBackground(false);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(255, 0, 0));
    label->setPalette(palette);
    label->setGeometry(info.left, info.top, info.width, info.height);
    label->setVisible((info.style & style::kVisible) != 0);
    return label;
}

} // namespace

PlaceholderUnit::PlaceholderUnit(const UnitCreateInfo& info) : UnitObject(info, MakeLabel(info)) {}

} // namespace rt
