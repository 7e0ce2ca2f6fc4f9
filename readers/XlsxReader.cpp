#include "readers/XlsxReader.h"

#include "runtime/files/ZipHandles.h"

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>

#include <memory>
#include <optional>
#include <vector>

namespace readers {
namespace {

constexpr const char* kBroken = "表格文件已损坏";
constexpr const char* kTooLarge = "表格文件太大";

using rt::ZipArchive;
using rt::ZipEntry;

// A part of the package: absent when the package has no such part; `problem` says why
// a part that exists could not be read.
std::optional<QByteArray> ReadPart(zip_t* zip, const QString& name, const char** problem) {
    const QByteArray utf8 = name.toUtf8();
    zip_int64_t index = zip_name_locate(zip, utf8.constData(), ZIP_FL_NOCASE);
    if (index < 0)
        return std::nullopt;
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(zip, static_cast<zip_uint64_t>(index), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) {
        *problem = kBroken;
        return std::nullopt;
    }
    if (stat.size > static_cast<zip_uint64_t>(kMaxXlsxPartBytes)) {
        *problem = kTooLarge;
        return std::nullopt;
    }
    ZipEntry entry(zip_fopen_index(zip, static_cast<zip_uint64_t>(index), 0));
    if (!entry) {
        *problem = kBroken;
        return std::nullopt;
    }
    QByteArray bytes(static_cast<qsizetype>(stat.size), Qt::Uninitialized);
    zip_int64_t done = 0;
    while (done < bytes.size()) {
        zip_int64_t n = zip_fread(entry.get(), bytes.data() + done, static_cast<zip_uint64_t>(bytes.size() - done));
        if (n <= 0) {
            *problem = kBroken;
            return std::nullopt;
        }
        done += n;
    }
    return bytes;
}

bool IsElement(const QXmlStreamReader& xml, QStringView name) { return xml.isStartElement() && xml.name() == name; }

// The relationship id of the first sheet the workbook lists.
QString FirstSheetRelation(const QByteArray& workbook) {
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

Relations ReadRelations(const QByteArray& rels, const QString& sheetId) {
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
            text += xml.readElementText();
    }
    return text;
}

std::optional<std::vector<std::string>> ReadSharedStrings(const QByteArray& part) {
    std::vector<std::string> strings;
    QXmlStreamReader xml(part);
    while (!xml.atEnd()) {
        xml.readNext();
        if (IsElement(xml, u"si"))
            strings.push_back(StringItemText(xml).toStdString());
    }
    if (xml.hasError())
        return std::nullopt;
    return strings;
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
    SheetReader(const QByteArray& part, const std::vector<std::string>& strings) : xml_(part), strings_(strings) {}

    bool read(CellTable& table) {
        while (!xml_.atEnd()) {
            xml_.readNext();
            if (!xml_.isStartElement())
                continue;
            if (xml_.name() == u"row") {
                bool ok = false;
                long long r = xml_.attributes().value(QLatin1String("r")).toLongLong(&ok);
                row_ = ok && r > 0 ? r - 1 : row_ + 1;
                column_ = -1;
            } else if (xml_.name() == u"c") {
                readCell(table);
            }
        }
        return !xml_.hasError();
    }

private:
    void readCell(CellTable& table) {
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
                value = xml_.readElementText();
            else if (IsElement(xml_, u"is"))
                inlineText = StringItemText(xml_);
            else if (xml_.isStartElement())
                xml_.skipCurrentElement();
        }
        if (row_ < 0)
            row_ = 0;
        PutCell(table, static_cast<size_t>(row_), static_cast<size_t>(column_), cellText(type, value, inlineText));
    }

    std::string cellText(const QString& type, const QString& value, const QString& inlineText) const {
        if (type == u"s") {
            bool ok = false;
            qulonglong index = value.toULongLong(&ok);
            return ok && index < strings_.size() ? strings_[index] : std::string();
        }
        if (type == u"inlineStr")
            return inlineText.toStdString();
        if (type == u"e")
            return {};
        if (type.isEmpty() || type == u"n") {
            bool ok = false;
            double number = value.toDouble(&ok);
            return ok ? NumberCellText(number) : std::string();
        }
        return value.toStdString(); // str (a formula's text), b, d
    }

    QXmlStreamReader xml_;
    const std::vector<std::string>& strings_;
    long long row_ = -1;
    long long column_ = -1;
};

} // namespace

TableResult ReadXlsxFile(const std::string& path) {
    int error = 0;
    ZipArchive zip(zip_open(path.c_str(), ZIP_RDONLY, &error));
    if (!zip)
        return TableResult::Failure(error == ZIP_ER_NOZIP || error == ZIP_ER_INCONS ? "不是有效的表格文件"
                                                                                    : "无法打开表格文件");
    const char* problem = nullptr;
    auto workbook = ReadPart(zip.get(), QStringLiteral("xl/workbook.xml"), &problem);
    if (!workbook)
        return TableResult::Failure(problem ? problem : "不是有效的表格文件");
    Relations relations;
    if (auto rels = ReadPart(zip.get(), QStringLiteral("xl/_rels/workbook.xml.rels"), &problem))
        relations = ReadRelations(*rels, FirstSheetRelation(*workbook));
    if (problem)
        return TableResult::Failure(problem);
    if (relations.sheet.isEmpty())
        relations.sheet = QStringLiteral("xl/worksheets/sheet1.xml");
    if (relations.sharedStrings.isEmpty())
        relations.sharedStrings = QStringLiteral("xl/sharedStrings.xml");

    std::vector<std::string> strings;
    if (auto part = ReadPart(zip.get(), relations.sharedStrings, &problem)) {
        auto read = ReadSharedStrings(*part);
        if (!read)
            return TableResult::Failure(kBroken);
        strings = std::move(*read);
    }
    if (problem)
        return TableResult::Failure(problem);
    auto sheet = ReadPart(zip.get(), relations.sheet, &problem);
    if (!sheet)
        return TableResult::Failure(problem ? problem : kBroken);
    CellTable table;
    if (!SheetReader(*sheet, strings).read(table))
        return TableResult::Failure(kBroken);
    return table;
}

} // namespace readers
