/*
 * Works out what a drop offers and converts it into the GBK texts that the events pass on.
 * OffersAcceptedFormat and DropEffect decide whether a drag is taken and with which action. The
 * four payload functions then extract text, HTML, a remote URL or local file paths. Mozilla URL
 * and HTML data may come as UTF-16 or UTF-8, and both forms are cut at the first NUL.
 */
#include "units/DropPayload.h"

#include "runtime/Gbk.h"

#include <QStringList>
#include <QUrl>

namespace units {
namespace {

// The first of these formats that is present supplies the text.
constexpr const char* kPlainTextFormats[] = {"text/plain", "text/plain;charset=utf-8"};
constexpr const char* kHtmlFormat = "text/html";
constexpr const char* kMozillaUrlFormat = "text/x-moz-url";
constexpr char16_t kNoBreakSpace = 0x00A0;

std::string ToGbk(const QString& text) { return rt::Utf8ToGbk(text.toStdString()); }

// The bytes up to the first NUL, as the platform hands zero-terminated payloads over.
QByteArray UpToNul(QByteArray bytes) {
    qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    return bytes;
}

bool LooksUtf16(const QByteArray& bytes) {
    // A leading FF FE byte-order mark counts as UTF-16 even when the text is not ASCII.
    if (bytes.startsWith("\xFF\xFE"))
        return true;
    // ASCII text in UTF-16LE: every second byte is 0.
    return bytes.size() >= 2 && bytes.size() % 2 == 0 && bytes[0] != '\0' && bytes[1] == '\0';
}

QString DecodeUtf16(const QByteArray& bytes) {
    // An odd trailing byte is dropped by the halving; after decoding, the BOM character is removed
    // and the text ends at the first NUL character.
    QString s = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    if (s.startsWith(QChar(0xFEFF)))
        s.remove(0, 1);
    qsizetype nul = s.indexOf(QChar(0));
    if (nul >= 0)
        s.truncate(nul);
    return s;
}

std::optional<QByteArray> PlainTextBytes(const QMimeData& data) {
    for (const char* format : kPlainTextFormats)
        if (data.hasFormat(format))
            return data.data(format);
    return std::nullopt;
}

QStringList LocalFiles(const QMimeData& data) {
    QStringList files;
    // Only local-file URLs count, so a mix of files and web links gives just the files.
    for (const QUrl& url : data.urls())
        if (url.isLocalFile())
            files.push_back(url.toLocalFile());
    return files;
}

std::optional<QString> RemoteUrl(const QMimeData& data) {
    if (data.hasFormat(kMozillaUrlFormat)) {
        QByteArray bytes = data.data(kMozillaUrlFormat);
        QString text = LooksUtf16(bytes) ? DecodeUtf16(bytes) : QString::fromUtf8(UpToNul(bytes));
        return text.section(QChar('\n'), 0, 0).trimmed();
    }
    // Without the Mozilla format, the first URL that is not a local file is taken, in its encoded
    // form.
    for (const QUrl& url : data.urls())
        if (!url.isLocalFile())
            return QString::fromUtf8(url.toEncoded());
    return std::nullopt;
}

} // namespace

bool OffersHtml(const QMimeData& data) { return data.hasFormat(kHtmlFormat); }

// The checks run in a fixed order, and any one accepted format that is present makes the drag
// acceptable.
bool OffersAcceptedFormat(const DropAcceptance& accept, const QMimeData& data) {
    if (accept.text && PlainTextBytes(data))
        return true;
    if (accept.files && !LocalFiles(data).isEmpty())
        return true;
    if (accept.url && RemoteUrl(data))
        return true;
    return accept.html && OffersHtml(data);
}

Qt::DropAction DropEffect(bool acceptable, Qt::KeyboardModifiers keys, Qt::DropActions allowed) {
    if (!acceptable)
        return Qt::IgnoreAction;
    bool ctrl = keys.testFlag(Qt::ControlModifier);
    bool shift = keys.testFlag(Qt::ShiftModifier);
    if (ctrl || shift) {
        // Ctrl+Shift asks for a link, which keys never get.
        if (ctrl && shift)
            return Qt::IgnoreAction;
        // Ctrl alone asks for copy and Shift alone for move; an action the source does not allow
        // gives IgnoreAction, with no fallback to another action.
        Qt::DropAction chosen = ctrl ? Qt::CopyAction : Qt::MoveAction;
        return allowed.testFlag(chosen) ? chosen : Qt::IgnoreAction;
    }
    // With no modifier, the first allowed action in the order copy, move, link is chosen, so
    // allowed move|link gives move.
    for (Qt::DropAction action : {Qt::CopyAction, Qt::MoveAction, Qt::LinkAction})
        if (allowed.testFlag(action))
            return action;
    return Qt::IgnoreAction;
}

std::optional<std::string> TextPayload(const QMimeData& data) {
    auto bytes = PlainTextBytes(data);
    if (!bytes)
        return std::nullopt;
    return ToGbk(QString::fromUtf8(UpToNul(*bytes)));
}

std::optional<std::string> HtmlPayload(const QMimeData& data) {
    if (!OffersHtml(data))
        return std::nullopt;
    QByteArray bytes = data.data(kHtmlFormat);
    // UTF-16 HTML is recognised only by its BOM; anything else is read as UTF-8.
    QString html = bytes.startsWith("\xFF\xFE") ? DecodeUtf16(bytes) : QString::fromUtf8(UpToNul(bytes));
    // Non-breaking spaces become plain spaces before the GBK conversion.
    html.replace(QChar(kNoBreakSpace), QChar(' '));
    return ToGbk(html);
}

std::optional<std::string> UrlPayload(const QMimeData& data) {
    auto url = RemoteUrl(data);
    if (!url)
        return std::nullopt;
    return ToGbk(*url);
}

std::optional<std::string> FilesPayload(const QMimeData& data) {
    QStringList files = LocalFiles(data);
    if (files.isEmpty())
        return std::nullopt;
    // A single file is returned bare; with several files, each path is followed by CRLF, the last
    // one included, so files a and b give "a\r\nb\r\n".
    if (files.size() == 1)
        return rt::PathFromSystem(files.front().toStdString());
    std::string text;
    for (const QString& file : files)
        text.append(rt::PathFromSystem(file.toStdString())).append("\r\n");
    return text;
}

} // namespace units
