#include "DbText.h"

#include "runtime/Gbk.h"

namespace history {
namespace {

bool IsAscii(std::string_view text) {
    for (unsigned char c : text)
        if (c >= 0x80)
            return false;
    return true;
}

bool IsAscii(const QString& text) {
    for (QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

} // namespace

QString FromGbk(std::string_view gbk) {
    if (IsAscii(gbk))
        return QString::fromLatin1(gbk.data(), static_cast<qsizetype>(gbk.size()));
    return FromUtf8(rt::GbkToUtf8(gbk));
}

QString FromUtf8(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

std::string ToGbk(const QVariant& value) {
    QString text = value.toString();
    if (IsAscii(text))
        return text.toLatin1().toStdString();
    return rt::Utf8ToGbk(text.toUtf8().toStdString());
}

std::string ToUtf8(const QVariant& value) { return value.toString().toUtf8().toStdString(); }

} // namespace history
