#include "LogicalFont.h"

#include "runtime/Gbk.h"

#include <QFont>
#include <QString>
#include <QStringList>

namespace rt {
namespace {

constexpr int32_t kBoldWeight = 700;
constexpr uint8_t kDefaultCharSet = 1;
// Face names of this length or more do not fit the record with room to spare.
constexpr size_t kLongFace = 31;
// The default GUI font: 9 points at 96 pixels per inch.
constexpr int32_t kDefaultHeight = -12;

} // namespace

std::string DefaultFontFace() { return Gbk("宋体"); }

LogicalFont LogicalFontFrom(const FontValue& font, int dpiY) {
    LogicalFont record;
    // Rounded as the platform's MulDiv rounds.
    int64_t scaled = static_cast<int64_t>(font.size) * dpiY;
    record.height = -static_cast<int32_t>((scaled >= 0 ? scaled + 36 : scaled - 36) / 72);
    record.escapement = font.angle;
    record.orientation = font.angle;
    record.weight = font.bold ? kBoldWeight : 0;
    record.italic = font.italic ? 1 : 0;
    record.underline = font.underline ? 1 : 0;
    record.strikeOut = font.strikeOut ? 1 : 0;
    record.charSet = kDefaultCharSet;
    std::string_view face = font.faceName ? std::string_view(font.faceName) : std::string_view();
    record.setFace(face.empty() || face.size() >= kLongFace ? DefaultFontFace() : std::string(face));
    return record;
}

LogicalFont DefaultGuiFont() {
    LogicalFont record;
    record.height = kDefaultHeight;
    record.charSet = kDefaultCharSet;
    record.setFace(DefaultFontFace());
    return record;
}

QFont ToQFont(const LogicalFont& font) {
    // The default face stands for a Song face whose half-width characters are half the
    // pixel size, which the designed column widths count on: a Ming face with the same
    // metrics first, then narrow sans faces. The window's other face, the Hei of its
    // link, takes the same faces: one family in a window, not a Ming beside a sans.
    static const bool substituted = [] {
        const QStringList faces = {QStringLiteral("AR PL UMing CN"), QStringLiteral("AR PL UMing TW"),
                                   QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans Mono")};
        for (const char* face : {"宋体", "黑体"})
            QFont::insertSubstitutions(QString::fromUtf8(face), faces);
        return true;
    }();
    (void)substituted;
    QFont f;
    std::string face = GbkToUtf8(font.face());
    if (!face.empty())
        f.setFamilies(QStringList{QString::fromStdString(face)});
    if (font.height != 0)
        f.setPixelSize(font.height < 0 ? -font.height : font.height);
    f.setWeight(font.weight >= kBoldWeight ? QFont::Bold : QFont::Normal);
    f.setItalic(font.italic != 0);
    f.setUnderline(font.underline != 0);
    f.setStrikeOut(font.strikeOut != 0);
    return f;
}

} // namespace rt
