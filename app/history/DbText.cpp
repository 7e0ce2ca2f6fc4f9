#include "DbText.h"

#include <unicode/ucnv.h>

#include <memory>

namespace history {
namespace {

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};

// GBK straight to and from Qt's UTF-16, without a UTF-8 step: a restored list of 100,000
// rows converts every cell. Converters are not thread-safe; each thread keeps its own.
// Characters GBK cannot hold become "?", as everywhere in the runtime.
UConverter* Gbk() {
    thread_local std::unique_ptr<UConverter, ConverterCloser> converter = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<UConverter, ConverterCloser> opened(ucnv_open("windows-936", &status));
        status = U_ZERO_ERROR;
        if (opened)
            ucnv_setSubstChars(opened.get(), "?", 1, &status);
        return opened;
    }();
    return converter.get();
}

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
    UConverter* converter = Gbk();
    if (!converter)
        return {};
    // Every GBK byte becomes at most one UTF-16 unit.
    QString text(static_cast<qsizetype>(gbk.size()), Qt::Uninitialized);
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = ucnv_toUChars(converter, reinterpret_cast<UChar*>(text.data()), static_cast<int32_t>(text.size()),
                                   gbk.data(), static_cast<int32_t>(gbk.size()), &status);
    if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING)
        return {};
    text.truncate(length);
    return text;
}

QString FromUtf8(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

std::string ToGbk(const QVariant& value) {
    QString text = value.toString();
    if (IsAscii(text)) {
        std::string ascii(static_cast<size_t>(text.size()), '\0');
        for (qsizetype i = 0; i < text.size(); ++i)
            ascii[static_cast<size_t>(i)] = static_cast<char>(text[i].unicode());
        return ascii;
    }
    UConverter* converter = Gbk();
    if (!converter)
        return {};
    // Every UTF-16 unit becomes at most two GBK bytes.
    std::string gbk(static_cast<size_t>(text.size()) * 2, '\0');
    UErrorCode status = U_ZERO_ERROR;
    int32_t length =
        ucnv_fromUChars(converter, gbk.data(), static_cast<int32_t>(gbk.size()),
                        reinterpret_cast<const UChar*>(text.utf16()), static_cast<int32_t>(text.size()), &status);
    if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING)
        return {};
    gbk.resize(static_cast<size_t>(length));
    return gbk;
}

std::string ToUtf8(const QVariant& value) { return value.toString().toUtf8().toStdString(); }

} // namespace history
