#pragma once

// Texts between the rows (GBK) or the system (UTF-8) and the database (UTF-8 through
// QString). Most numbers and times are ASCII and skip the conversion.

#include <QString>
#include <QVariant>

#include <string>
#include <string_view>

namespace history {

QString FromGbk(std::string_view gbk);
QString FromUtf8(std::string_view utf8);
// A text column's value as GBK or UTF-8; a NULL is empty.
std::string ToGbk(const QVariant& value);
std::string ToUtf8(const QVariant& value);

} // namespace history
