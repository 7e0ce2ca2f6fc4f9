#include "readers/XlsxReader.h"

#include "runtime/files/ZipHandles.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QXmlStreamReader>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace readers {
namespace {

constexpr const char* kBroken = "表格文件已损坏";
constexpr const char* kTooLarge = "表格文件太大";

using rt::ZipArchive;
using rt::ZipEntry;

// A part of the package read as it is unpacked, never held whole: a sheet that unpacks to
// hundreds of megabytes costs the reader only its buffer. More than kMaxXlsxPartBytes
// ends the part early, as a damaged one would; tooLarge() then says so.
class PartDevice : public QIODevice {
public:
    explicit PartDevice(zip_file_t* entry) : entry_(entry) { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return true; }
    bool tooLarge() const { return tooLarge_; }

protected:
    qint64 readData(char* data, qint64 most) override {
        if (tooLarge_ || failed_)
            return -1;
        zip_int64_t n = zip_fread(entry_.get(), data, static_cast<zip_uint64_t>(most));
        if (n < 0) {
            failed_ = true;
            return -1;
        }
        unpacked_ += n;
        if (unpacked_ > kMaxXlsxPartBytes) {
            tooLarge_ = true;
            return -1;
        }
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    ZipEntry entry_;
    long long unpacked_ = 0;
    bool tooLarge_ = false;
    bool failed_ = false;
};

// A part of the package: absent when the package has no such part; `problem` says why
// a part that exists could not be opened.
std::unique_ptr<PartDevice> OpenPart(zip_t* zip, const QString& name, const char** problem) {
    const QByteArray utf8 = name.toUtf8();
    zip_int64_t index = zip_name_locate(zip, utf8.constData(), ZIP_FL_NOCASE);
    if (index < 0)
        return nullptr;
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(zip, static_cast<zip_uint64_t>(index), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) {
        *problem = kBroken;
        return nullptr;
    }
    if (stat.size > static_cast<zip_uint64_t>(kMaxXlsxPartBytes)) {
        *problem = kTooLarge;
        return nullptr;
    }
    zip_file_t* entry = zip_fopen_index(zip, static_cast<zip_uint64_t>(index), 0);
    if (!entry) {
        *problem = kBroken;
        return nullptr;
    }
    return std::make_unique<PartDevice>(entry);
}

// Why reading a part failed: too large, else damaged.
const char* PartFailure(const PartDevice& part) { return part.tooLarge() ? kTooLarge : kBroken; }

bool IsElement(const QXmlStreamReader& xml, QStringView name) { return xml.isStartElement() && xml.name() == name; }

// The relationship id of the first sheet the workbook lists.
QString FirstSheetRelation(QIODevice* workbook) {
    QXmlStreamReader xml(workbook);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!IsElement(xml, u"sheet"))
            continue;
        for (const QXmlStreamAttribute& attribute : xml.attributes())
            if (attribute.name() == u"id" && !attribute.namespaceUri().isEmpty())
                return attribute.value().toString();
        return {};
    }
    return {};
}

// Part names by relationship id and by relationship type, from the workbook's relationships.
struct Relations {
    QString sheet;
    QString sharedStrings;
};

QString PartName(QString target) {
    if (target.startsWith(u'/'))
        return target.mid(1);
    QString name = QStringLiteral("xl/") + target;
    // "xl/../x" names a part at the top of the package.
    while (name.contains(QStringLiteral("/../"))) {
        qsizetype up = name.indexOf(QStringLiteral("/../"));
        qsizetype start = name.lastIndexOf(u'/', up - 1);
        name.remove(start + 1, up + 4 - (start + 1));
    }
    return name;
}

Relations ReadRelations(QIODevice* rels, const QString& sheetId) {
    Relations found;
    QXmlStreamReader xml(rels);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!IsElement(xml, u"Relationship"))
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        const QString target = PartName(attributes.value(QLatin1String("Target")).toString());
        if (!sheetId.isEmpty() && attributes.value(QLatin1String("Id")) == sheetId)
            found.sheet = target;
        if (attributes.value(QLatin1String("Type")).endsWith(u"/sharedStrings"))
            found.sharedStrings = target;
    }
    return found;
}

// The text of an element the reader stands on, gathered only a little past the longest
// text a cell keeps (CellTable marks a longer one, whatever its length): far enough that
// even a text of nothing but _xHHHH_ forms is whole when it could be kept.
constexpr qsizetype kGatheredUnits = static_cast<qsizetype>(kMaxKeptCellBytes) * 8;

void AppendElementText(QXmlStreamReader& xml, QString& text) {
    const QString element = xml.name().toString();
    int depth = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement())
            ++depth;
        else if (xml.isEndElement() && depth-- == 0)
            return;
        else if (xml.isCharacters() && text.size() <= kGatheredUnits)
            text += xml.text();
    }
}

// The format writes a character XML cannot carry (a control character) as _xHHHH_, its
// UTF-16 code unit in hex, and an underscore that would start such a form as _x005F_.
QString DecodeEscapes(const QString& text) {
    if (!text.contains(QStringLiteral("_x")))
        return text;
    auto isHex = [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    };
    QString decoded;
    decoded.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'_' && i + 6 < text.size() && text[i + 1] == u'x' && text[i + 6] == u'_' &&
            std::all_of(text.begin() + i + 2, text.begin() + i + 6, isHex)) {
            decoded += QChar(static_cast<char16_t>(text.mid(i + 2, 4).toUInt(nullptr, 16)));
            i += 6;
            continue;
        }
        decoded += text[i];
    }
    return decoded;
}

// The text of a string item (<si> or <is>) the reader stands on: its <t> elements, the
// runs' ones included, without phonetic runs.
QString StringItemText(QXmlStreamReader& xml) {
    QString text;
    const QString item = xml.name().toString();
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == item)
            break;
        if (IsElement(xml, u"rPh"))
            xml.skipCurrentElement();
        else if (IsElement(xml, u"t"))
            AppendElementText(xml, text);
    }
    return DecodeEscapes(text);
}

// The shared strings: each one's text in a store of its own, bounded as a table is, with
// a text too long to keep marked rather than kept.
class SharedStrings {
public:
    bool add(const QString& text) {
        if (texts_.size() >= kMaxTableCells)
            return false;
        const std::string utf8 = text.toStdString();
        if (utf8.size() > kMaxKeptCellBytes) {
            texts_.push_back({0, Cell::kNotKept});
            return true;
        }
        if (store_.size() + utf8.size() > kMaxTableTextBytes)
            return false;
        texts_.push_back({static_cast<uint32_t>(store_.size()), static_cast<uint32_t>(utf8.size())});
        store_ += utf8;
        return true;
    }
    size_t size() const { return texts_.size(); }
    bool kept(size_t index) const { return texts_[index].length != Cell::kNotKept; }
    std::string_view text(size_t index) const {
        return std::string_view(store_).substr(texts_[index].offset, texts_[index].length);
    }

private:
    struct Text {
        uint32_t offset;
        uint32_t length;
    };
    std::vector<Text> texts_;
    std::string store_;
};

// Fails with the reason when the part is damaged or holds more than a table keeps.
std::optional<std::string> ReadSharedStrings(PartDevice& part, SharedStrings& strings) {
    QXmlStreamReader xml(&part);
    while (!xml.atEnd()) {
        xml.readNext();
        if (IsElement(xml, u"si") && !strings.add(StringItemText(xml)))
            return std::string(kTooLarge);
    }
    if (xml.hasError())
        return std::string(PartFailure(part));
    return std::nullopt;
}

// "AB12" -> column 27 (0-based); -1 when the reference names no column.
long long ColumnOf(QStringView reference) {
    long long column = 0;
    qsizetype i = 0;
    for (; i < reference.size() && column <= static_cast<long long>(kMaxColumns); ++i) {
        char16_t c = reference[i].toUpper().unicode();
        if (c < u'A' || c > u'Z')
            break;
        column = column * 26 + (c - u'A' + 1);
    }
    return i == 0 ? -1 : column - 1;
}

class SheetReader {
public:
    SheetReader(PartDevice& part, const SharedStrings& strings) : part_(part), xml_(&part), strings_(strings) {}

    // Fails with the reason when the sheet is damaged or holds more than a table keeps.
    std::optional<std::string> read(CellTable& table) {
        while (!xml_.atEnd()) {
            xml_.readNext();
            if (!xml_.isStartElement())
                continue;
            if (xml_.name() == u"row") {
                bool ok = false;
                long long r = xml_.attributes().value(QLatin1String("r")).toLongLong(&ok);
                row_ = ok && r > 0 ? r - 1 : row_ + 1;
                column_ = -1;
            } else if (xml_.name() == u"c" && !readCell(table)) {
                return "表格太大：" + table.problem();
            }
        }
        if (xml_.hasError())
            return std::string(PartFailure(part_));
        return std::nullopt;
    }

private:
    bool readCell(CellTable& table) {
        const QXmlStreamAttributes attributes = xml_.attributes();
        long long column = ColumnOf(attributes.value(QLatin1String("r")));
        column_ = column >= 0 ? column : column_ + 1;
        const QString type = attributes.value(QLatin1String("t")).toString();
        QString value;
        QString inlineText;
        while (!xml_.atEnd()) {
            xml_.readNext();
            if (xml_.isEndElement() && xml_.name() == u"c")
                break;
            if (IsElement(xml_, u"v"))
                AppendElementText(xml_, value);
            else if (IsElement(xml_, u"is"))
                inlineText = StringItemText(xml_);
            else if (xml_.isStartElement())
                xml_.skipCurrentElement();
        }
        if (row_ < 0)
            row_ = 0;
        const auto row = static_cast<size_t>(row_);
        const auto col = static_cast<size_t>(column_);
        if (type == u"s") {
            bool ok = false;
            qulonglong index = value.toULongLong(&ok);
            if (!ok || index >= strings_.size())
                return true;
            return strings_.kept(index) ? table.put(row, col, strings_.text(index)) : table.putNotKept(row, col);
        }
        return table.put(row, col, cellText(type, value, inlineText));
    }

    std::string cellText(const QString& type, const QString& value, const QString& inlineText) const {
        if (type == u"inlineStr")
            return inlineText.toStdString();
        if (type == u"e")
            return {};
        if (type.isEmpty() || type == u"n") {
            bool ok = false;
            double number = value.toDouble(&ok);
            return ok ? NumberCellText(number) : std::string();
        }
        if (type == u"str")
            return DecodeEscapes(value).toStdString(); // a formula's text
        return value.toStdString();                    // b, d
    }

    PartDevice& part_;
    QXmlStreamReader xml_;
    const SharedStrings& strings_;
    long long row_ = -1;
    long long column_ = -1;
};

} // namespace

TableResult ReadXlsxFile(const std::string& path) {
    int error = 0;
    ZipArchive zip(zip_open(path.c_str(), ZIP_RDONLY, &error));
    if (!zip)
        return rt::Status::Error(error == ZIP_ER_NOZIP || error == ZIP_ER_INCONS ? "不是有效的表格文件"
                                                                                 : "无法打开表格文件");
    const char* problem = nullptr;
    auto workbook = OpenPart(zip.get(), QStringLiteral("xl/workbook.xml"), &problem);
    if (!workbook)
        return rt::Status::Error(problem ? problem : "不是有效的表格文件");
    Relations relations;
    if (auto rels = OpenPart(zip.get(), QStringLiteral("xl/_rels/workbook.xml.rels"), &problem))
        relations = ReadRelations(rels.get(), FirstSheetRelation(workbook.get()));
    if (problem)
        return rt::Status::Error(problem);
    if (relations.sheet.isEmpty())
        relations.sheet = QStringLiteral("xl/worksheets/sheet1.xml");
    if (relations.sharedStrings.isEmpty())
        relations.sharedStrings = QStringLiteral("xl/sharedStrings.xml");

    SharedStrings strings;
    if (auto part = OpenPart(zip.get(), relations.sharedStrings, &problem))
        if (auto failure = ReadSharedStrings(*part, strings))
            return rt::Status::Error(*failure);
    if (problem)
        return rt::Status::Error(problem);
    auto sheet = OpenPart(zip.get(), relations.sheet, &problem);
    if (!sheet)
        return rt::Status::Error(problem ? problem : kBroken);
    CellTable table;
    if (auto failure = SheetReader(*sheet, strings).read(table))
        return rt::Status::Error(*failure);
    return table;
}

} // namespace readers
