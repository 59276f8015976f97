/*
 * Reads the first sheet of an XLSX workbook, or a CSV file, into a table of typed values. For
 * XLSX, the archive's directory is read first, then the workbook part to find the sheet, then the
 * shared strings and styles, and last the sheet itself, whose cells refer to both by index. Damage
 * found at any depth is thrown as BadFile and becomes a message in readXlsx(), so the helpers need
 * no error results. CSV bytes are checked for their kind and encoding before csvTable() splits
 * them into texts. In both cases positions in the lists are positions in the sheet, and only empty
 * cells and rows at the ends are dropped.
 */
#include "spreadsheet/SheetReader.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <zlib.h>

#include <cmath>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

// A part larger than this is taken for damage (or a zip bomb), not a list of a department.
constexpr quint32 LargestPart = 512u * 1024 * 1024;

// Thrown by the XLSX helpers and caught in readXlsx(). The reason is a clause without a capital or
// a full stop, because it is set into the middle of a longer sentence.
struct BadFile
{
    QString reason;
};

// Does no bounds check: the caller must know that the bytes from `at` on exist. Joining single
// bytes works at odd addresses and whatever the machine's byte order.
quint16 le16(const QByteArray &bytes, qsizetype at)
{
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData() + at);
    return quint16(p[0] | (p[1] << 8));
}

quint32 le32(const QByteArray &bytes, qsizetype at)
{
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData() + at);
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

// The parts of a zip archive, found through its central directory.
class ZipArchive
{
public:
    // Reads the directory only; the parts are unpacked one by one on request. Throws BadFile when
    // the directory cannot be followed.
    explicit ZipArchive(QByteArray bytes) : m_bytes(std::move(bytes))
    {
        constexpr quint32 EndSignature = 0x06054b50;
        constexpr quint32 EntrySignature = 0x02014b50;
        constexpr qsizetype EndSize = 22;
        const qsizetype size = m_bytes.size();
        qsizetype end = -1;
        // The end record is 22 bytes long and may be followed by a comment of up to 65535 bytes,
        // so its signature is searched backwards from the last place it fits. A file shorter than
        // 22 bytes skips the loop and is refused.
        for (qsizetype at = size - EndSize; at >= 0 && at >= size - EndSize - 0xFFFF; --at) {
            if (le32(m_bytes, at) == EndSignature) {
                end = at;
                break;
            }
        }
        if (end < 0)
            throw BadFile{u"это не архив zip (нет его оглавления)"_s};
        const quint16 count = le16(m_bytes, end + 10);
        const quint32 directorySize = le32(m_bytes, end + 12);
        const quint32 directoryOffset = le32(m_bytes, end + 16);
        // These filled-up values mean that the real ones stand in a zip64 record, which is not
        // read here.
        if (count == 0xFFFF || directoryOffset == 0xFFFFFFFF)
            throw BadFile{u"архив в формате zip64 не поддерживается"_s};
        // Added in 64 bits, as two 32-bit numbers could wrap round and seem to fit. The size
        // serves this check only; the walk below goes by the count of entries.
        if (qint64(directoryOffset) + directorySize > end)
            throw BadFile{u"оглавление архива указывает за его конец"_s};
        qsizetype at = directoryOffset;
        for (int i = 0; i < count; ++i) {
            // The fixed part of an entry is 46 bytes, and all of it must lie before the end record
            // before its fields are read. The name after it is checked separately once its length
            // is known.
            if (at + 46 > end || le32(m_bytes, at) != EntrySignature)
                throw BadFile{u"оглавление архива повреждено"_s};
            Entry entry;
            entry.flags = le16(m_bytes, at + 8);
            entry.method = le16(m_bytes, at + 10);
            entry.crc = le32(m_bytes, at + 16);
            entry.packedSize = le32(m_bytes, at + 20);
            entry.size = le32(m_bytes, at + 24);
            const quint16 nameLength = le16(m_bytes, at + 28);
            const quint16 extraLength = le16(m_bytes, at + 30);
            const quint16 commentLength = le16(m_bytes, at + 32);
            entry.localOffset = le32(m_bytes, at + 42);
            if (at + 46 + nameLength > end)
                throw BadFile{u"оглавление архива повреждено"_s};
            const QString name = QString::fromUtf8(m_bytes.constData() + at + 46, nameLength);
            // Of two entries with the same name the later one stays.
            m_entries.insert(name, entry);
            // The next entry follows the three variable fields. Should their lengths lead too far,
            // the check at the top of the loop refuses the next step.
            at += 46 + nameLength + extraLength + commentLength;
        }
    }

    bool contains(const QString &name) const { return m_entries.contains(name); }

    // The part's bytes, inflated and checked.
    QByteArray part(const QString &name) const
    {
        constexpr quint32 LocalSignature = 0x04034b50;
        const auto found = m_entries.constFind(name);
        if (found == m_entries.cend())
            throw BadFile{u"в архиве нет части %1"_s.arg(name)};
        const Entry &entry = *found;
        const auto damaged = [&](const QString &why) {
            return BadFile{u"часть %1 повреждена: %2"_s.arg(name, why)};
        };
        // Bit 0 of the flags marks an encrypted entry.
        if (entry.flags & 1)
            throw damaged(u"она зашифрована"_s);
        const qsizetype local = entry.localOffset;
        if (local + 30 > m_bytes.size() || le32(m_bytes, local) != LocalSignature)
            throw damaged(u"нет ее заголовка"_s);
        // The lengths of the name and the extra field are taken from the local header, because its
        // extra field may differ from the directory's. Sizes and checksum come from the directory,
        // since a local header may leave them as zero when they are written after the data.
        const qsizetype data = local + 30 + le16(m_bytes, local + 26) + le16(m_bytes, local + 28);
        if (data + qint64(entry.packedSize) > m_bytes.size())
            throw damaged(u"файл обрывается"_s);
        // Checked before any memory is taken for the unpacked size, which is only what the archive
        // says of itself.
        if (entry.size > LargestPart)
            throw damaged(u"слишком большая"_s);
        QByteArray out;
        if (entry.method == 0) {
            if (entry.packedSize != entry.size)
                throw damaged(u"размеры не совпадают"_s);
            out = m_bytes.mid(data, entry.size);
        } else if (entry.method == 8) {
            out.resize(entry.size);
            z_stream stream{};
            // Negative window bits tell zlib to expect raw deflate data, as zip stores it, without
            // a zlib header and trailer.
            if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
                throw damaged(u"zlib не начал распаковку"_s);
            // The const is cast away only to suit the type of zlib's field: inflate() reads its
            // input and does not write to it.
            stream.next_in
                    = reinterpret_cast<Bytef *>(const_cast<char *>(m_bytes.constData())) + data;
            stream.avail_in = entry.packedSize;
            stream.next_out = reinterpret_cast<Bytef *>(out.data());
            stream.avail_out = entry.size;
            // One call is enough, as the whole input and room for the whole output are given. Data
            // that unpack to more than the stated size cannot reach Z_STREAM_END, and data that
            // unpack to less fail the comparison of sizes.
            const int result = inflate(&stream, Z_FINISH);
            const uLong made = stream.total_out;
            inflateEnd(&stream);
            if (result != Z_STREAM_END || made != entry.size)
                throw damaged(u"сжатые данные не распаковываются"_s);
        } else {
            throw damaged(u"неизвестный способ сжатия %1"_s.arg(entry.method));
        }
        const uLong crc = crc32(0, reinterpret_cast<const Bytef *>(out.constData()), out.size());
        if (crc != entry.crc)
            throw damaged(u"не сходится контрольная сумма"_s);
        return out;
    }

private:
    struct Entry
    {
        quint16 flags = 0;
        quint16 method = 0;
        quint32 crc = 0;
        quint32 packedSize = 0;
        quint32 size = 0;
        quint32 localOffset = 0;
    };
    QByteArray m_bytes;
    QHash<QString, Entry> m_entries;
};

// To be called after a reading loop: atEnd() is true after an error as well as at the proper end,
// so without this a broken part would pass for a short one.
void checkXml(const QXmlStreamReader &xml, const QString &part)
{
    if (xml.hasError())
        throw BadFile{u"часть %1 — не XML: %2"_s.arg(part, xml.errorString())};
}

// The text of the element the reader is on (<si>, <is>): its <t> elements joined, phonetic
// runs (<rPh>) left out.
QString stringItem(QXmlStreamReader &xml)
{
    // A text with mixed formatting comes as several runs: "Ит" and "ог" are joined to "Итог". The
    // reader is left on the closing tag of the item, so the caller's loop goes on with the next
    // one.
    QString text;
    // Copied to a string of its own because the reader's view of the name does not last beyond the
    // next read.
    const QString endName = xml.name().toString();
    int phonetic = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == u"rPh")
                ++phonetic;
            else if (xml.name() == u"t" && phonetic == 0)
                text += xml.readElementText();
        } else if (xml.isEndElement()) {
            if (xml.name() == u"rPh")
                --phonetic;
            else if (xml.name() == endName)
                break;
        }
    }
    return text;
}

// Cells refer to these texts by position, so an empty item must be added too, or all later
// references would shift.
QStringList sharedStrings(const QByteArray &bytes)
{
    QStringList strings;
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"si")
            strings.append(stringItem(xml));
    }
    checkXml(xml, u"xl/sharedStrings.xml"_s);
    return strings;
}

// Tells a date format by a day or a year in its code. Quoted texts, bracketed parts, escaped
// characters and padding go first, as their letters are no format: "[Red]0" would otherwise count
// as a date for its "d". Only the first section, up to ";", is looked at, and it is split off
// after the removal because a quoted text may hold a ";" too. A code with hours or months alone,
// such as "hh:mm", is no date here.
bool isDateFormatCode(QString code)
{
    static const QRegularExpression ignored(uR"("[^"]*"|\[[^\]]*\]|\\.|_.|\*.)"_s);
    code.remove(ignored);
    code = code.section(u';', 0, 0).toLower();
    return code.contains(u'd') || code.contains(u'y');
}

// Formats known by number alone, which a workbook may use without giving their codes. The gap from
// 18 to 21 holds times of day, which stay numbers.
bool isBuiltInDate(int id)
{
    return (id >= 14 && id <= 17) || id == 22 || (id >= 27 && id <= 36) || (id >= 50 && id <= 58);
}

// By style index (a cell's s), whether the style shows a date.
QList<bool> dateStyles(const QByteArray &bytes)
{
    QHash<int, bool> customDate;
    QList<bool> styles;
    QXmlStreamReader xml(bytes);
    // Only the xf elements inside cellXfs are numbered by a cell's s; cellStyleXfs holds elements
    // of the same name, and counting those would shift every index.
    bool inCellStyles = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto attributes = xml.attributes();
            if (xml.name() == u"numFmt") {
                customDate.insert(attributes.value(u"numFmtId"_s).toInt(),
                                  isDateFormatCode(attributes.value(u"formatCode"_s).toString()));
            } else if (xml.name() == u"cellXfs") {
                inCellStyles = true;
            } else if (inCellStyles && xml.name() == u"xf") {
                const int id = attributes.value(u"numFmtId"_s).toInt();
                // A code written in the file goes before the built-in meaning of its number. One
                // pass is enough because the schema puts the number formats before cellXfs.
                styles.append(customDate.contains(id) ? customDate.value(id) : isBuiltInDate(id));
                xml.skipCurrentElement();
            }
        } else if (xml.isEndElement() && xml.name() == u"cellXfs") {
            inCellStyles = false;
        }
    }
    checkXml(xml, u"xl/styles.xml"_s);
    return styles;
}

// The column of a cell reference ("BC12" -> 54), -1 when it names none.
int columnOfReference(QStringView reference)
{
    int column = 0;
    qsizetype i = 0;
    for (; i < reference.size() && reference[i].isLetter(); ++i) {
        const char16_t c = reference[i].toUpper().unicode();
        if (c < u'A' || c > u'Z')
            return -1;
        // Letters are digits from 1 to 26 with no zero: for "BC" B gives 2, then 2 * 26 + 3 = 55,
        // which is 54 counted from 0.
        column = column * 26 + (c - u'A' + 1);
        // 16384 columns, up to XFD, is the widest an XLSX sheet can be. Stopping here also keeps a
        // long run of letters from overflowing the int.
        if (column > 16384)
            return -1;
    }
    return i == 0 ? -1 : column - 1;
}

// The row of a cell reference counted from 0 ("BC12" -> 11), -1 when the rest after the letters is
// not a number of at least 1.
int rowOfReference(QStringView reference)
{
    qsizetype i = 0;
    while (i < reference.size() && reference[i].isLetter())
        ++i;
    bool ok = false;
    const int row = reference.mid(i).toInt(&ok);
    return ok && row >= 1 ? row - 1 : -1;
}

QDate dateOfSerial(double serial, bool from1904)
{
    // The fraction of a serial is the time of day, which is dropped. In the 1900 system 59 and 60
    // both give 28 February 1900 and 61 gives 1 March.
    const qint64 days = qint64(std::floor(serial));
    if (from1904)
        return QDate(1904, 1, 1).addDays(days);
    // The 1900 system counts a 29 February 1900 that never was: serials below 60 are a day
    // later than they would be.
    return days < 60 ? QDate(1899, 12, 31).addDays(days) : QDate(1899, 12, 30).addDays(days);
}

struct Book
{
    QString sheetName;
    QString sheetPart;
    bool from1904 = false;
};

// Finds the first sheet in the workbook's own order, which need not be the order of the part
// names. The workbook gives only a relation id; the relations part turns it into the name of the
// sheet's part.
Book firstSheet(const ZipArchive &zip)
{
    const QString workbookPart = u"xl/workbook.xml"_s;
    if (!zip.contains(workbookPart))
        throw BadFile{u"в архиве нет книги (xl/workbook.xml)"_s};
    Book book;
    QString relation;
    {
        QXmlStreamReader xml(zip.part(workbookPart));
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            if (xml.name() == u"workbookPr") {
                const QStringView date1904 = xml.attributes().value(u"date1904"_s);
                book.from1904 = date1904 == u"1" || date1904 == u"true";
            } else if (xml.name() == u"sheet" && relation.isEmpty()) {
                book.sheetName = xml.attributes().value(u"name"_s).toString();
                // The id is matched by its local name, so the namespace prefix used in the file
                // does not matter; sheetId is a different name and is not picked up.
                for (const QXmlStreamAttribute &attribute : xml.attributes()) {
                    if (attribute.name() == u"id")
                        relation = attribute.value().toString();
                }
            }
        }
        checkXml(xml, workbookPart);
    }
    if (book.sheetName.isEmpty() && relation.isEmpty())
        throw BadFile{u"в книге нет ни одного листа"_s};
    const QString relationsPart = u"xl/_rels/workbook.xml.rels"_s;
    if (zip.contains(relationsPart)) {
        QXmlStreamReader xml(zip.part(relationsPart));
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"Relationship"
                && xml.attributes().value(u"Id"_s) == relation) {
                const QString target = xml.attributes().value(u"Target"_s).toString();
                // A target is relative to the folder of the workbook part unless it starts with a
                // slash: "worksheets/sheet1.xml" and "/xl/worksheets/sheet1.xml" both give
                // "xl/worksheets/sheet1.xml". Names in the archive have no leading slash.
                book.sheetPart = target.startsWith(u'/') ? target.mid(1) : u"xl/"_s + target;
            }
        }
        checkXml(xml, relationsPart);
    }
    // With no relations part, or no matching relation in it, the usual name is tried.
    if (book.sheetPart.isEmpty())
        book.sheetPart = u"xl/worksheets/sheet1.xml"_s;
    if (!zip.contains(book.sheetPart))
        throw BadFile{u"в архиве нет листа «%1» (%2)"_s.arg(book.sheetName, book.sheetPart)};
    return book;
}

// Builds the rows so that a list index is the row or column of the sheet counted from 0. A row may
// be shorter than others: cells after its last value are simply not there.
QList<QVariantList> sheetRows(const QByteArray &bytes, const QString &part,
                              const QStringList &strings, const QList<bool> &dateStyle,
                              bool from1904)
{
    QList<QVariantList> rows;
    QXmlStreamReader xml(bytes);
    // One past the row being read, so inside a row its own index is nextRow - 1.
    int nextRow = 0;
    int nextColumn = 0;
    QVariantList *row = nullptr;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"row") {
            bool ok = false;
            const int number = xml.attributes().value(u"r"_s).toInt(&ok);
            // The row number may be left out, and the row then follows the one before it.
            const int index = ok && number >= 1 ? number - 1 : nextRow;
            // A row that repeats or goes back is refused. The limit is the last of 1048576 rows
            // and also bounds how many empty rows a single large number can add below.
            if (index < nextRow || index > 1048575)
                throw BadFile{u"лист %1: строки не по порядку"_s.arg(part)};
            // Skipped rows are filled in as empty ones: when row 5 follows row 2, the list grows
            // from 2 to 5 and the index is 4.
            while (rows.size() <= index)
                rows.append(QVariantList());
            // Taken only after the appends, as growing the list may move its rows; the pointer
            // then holds until the next row element.
            row = &rows[index];
            nextRow = index + 1;
            nextColumn = 0;
            continue;
        }
        if (xml.name() != u"c" || !row)
            continue;
        const auto attributes = xml.attributes();
        const QStringView reference = attributes.value(u"r"_s);
        // The reference may be left out as well, and the cell then stands right after the previous
        // one. When given, it must name the row it is in: "C7" gives 6, and nextRow is 7 inside
        // row 7.
        int column = reference.isEmpty() ? nextColumn : columnOfReference(reference);
        if (column < 0 || (!reference.isEmpty() && rowOfReference(reference) != nextRow - 1))
            throw BadFile{
                    u"лист %1: ячейка с неверным адресом «%2»"_s.arg(part, reference.toString())};
        nextColumn = column + 1;
        const QString type = attributes.value(u"t"_s).toString();
        // A cell without a style gives 0, the index of the default style.
        const int style = attributes.value(u"s"_s).toInt();
        QString valueText;
        QVariant value;
        bool hasValue = false;
        // Reads up to the end of this cell. Formulas and other children are skipped whole, so only
        // the stored result of a formula is used.
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isEndElement() && xml.name() == u"c")
                break;
            if (!xml.isStartElement())
                continue;
            if (xml.name() == u"v") {
                valueText = xml.readElementText();
                hasValue = true;
            } else if (xml.name() == u"is") {
                value = stringItem(xml);
            } else {
                xml.skipCurrentElement();
            }
        }
        if (type == u"inlineStr") {
            // value is set already
        } else if (!hasValue) {
            // A cell with only a style or a formula without a result is empty.
            value = QVariant();
        } else if (type == u"s") {
            bool ok = false;
            const int index = valueText.toInt(&ok);
            if (!ok || index < 0 || index >= strings.size())
                throw BadFile{u"лист %1: ячейка %2 ссылается на строку, которой нет"_s.arg(
                        part, SheetReader::cellName(nextRow - 1, column))};
            value = strings.at(index);
        } else if (type == u"str" || type == u"e") {
            // The text result of a formula, or an error such as #DIV/0!, which is kept as its
            // text.
            value = valueText;
        } else if (type == u"b") {
            value = valueText.trimmed() == u"1";
        } else if (type == u"d") {
            // Only the date is kept of an ISO date and time: the first 10 characters, such as
            // "yyyy-MM-dd".
            value = QDate::fromString(valueText.left(10), Qt::ISODate);
        } else {
            bool ok = false;
            const double number = valueText.toDouble(&ok);
            if (!ok)
                throw BadFile{u"лист %1: в ячейке %2 не число: «%3»"_s.arg(
                        part, SheetReader::cellName(nextRow - 1, column), valueText)};
            // XLSX stores a date as a plain number, and the style alone tells them apart. A style
            // index beyond the list leaves the value a number.
            if (style >= 0 && style < dateStyle.size() && dateStyle.at(style))
                value = dateOfSerial(number, from1904);
            else
                value = number;
        }
        // An empty text and an empty cell are made the same, so that dropTrailingEmpty() and users
        // of the table have one kind of empty to test for.
        if (value.typeId() == QMetaType::QString && value.toString().isEmpty())
            value = QVariant();
        if (!value.isValid())
            continue;
        // Cells passed over are filled with invalid values to keep the index equal to the column.
        // The row is not shortened, so cells may also come out of column order.
        while (row->size() <= column)
            row->append(QVariant());
        (*row)[column] = value;
    }
    checkXml(xml, part);
    return rows;
}

// Cells are cut before rows, because a row holding only invalid values must first shrink to
// nothing to be seen as empty. Empty rows between filled ones stay, which keeps the row numbers
// true.
void dropTrailingEmpty(QList<QVariantList> &rows)
{
    for (QVariantList &row : rows) {
        while (!row.isEmpty() && !row.last().isValid())
            row.removeLast();
    }
    while (!rows.isEmpty() && rows.last().isEmpty())
        rows.removeLast();
}

// An empty file gives empty bytes; nullopt means that it could not be opened and *error is set.
std::optional<QByteArray> fileBytes(const QString &fileName, QString *error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = u"Не удалось открыть файл «%1»: %2"_s.arg(QDir::toNativeSeparators(fileName),
                                                           file.errorString());
        return std::nullopt;
    }
    return file.readAll();
}

} // namespace

namespace SheetReader {

// Both pointers must be given. The table is cleared at the start and again on damage, so after a
// failure it never holds part of a sheet.
bool readXlsx(const QString &fileName, Table *table, QString *error)
{
    *table = Table();
    const std::optional<QByteArray> bytes = fileBytes(fileName, error);
    if (!bytes)
        return false;
    try {
        const ZipArchive zip(*bytes);
        const Book book = firstSheet(zip);
        const QString stringsPart = u"xl/sharedStrings.xml"_s;
        // A workbook may lack this part when no cell refers to it. The list is then empty, and a
        // cell that does refer to a shared string is refused in sheetRows().
        const QStringList strings
                = zip.contains(stringsPart) ? sharedStrings(zip.part(stringsPart)) : QStringList();
        const QString stylesPart = u"xl/styles.xml"_s;
        // Without styles no number can be told to be a date, so dates come as their serial
        // numbers.
        const QList<bool> dateStyle
                = zip.contains(stylesPart) ? dateStyles(zip.part(stylesPart)) : QList<bool>();
        table->name = book.sheetName;
        table->rows = sheetRows(zip.part(book.sheetPart), book.sheetPart, strings, dateStyle,
                                book.from1904);
        dropTrailingEmpty(table->rows);
    } catch (const BadFile &bad) {
        *table = Table();
        *error = u"Файл «%1» поврежден или не является книгой Excel (XLSX): %2."_s.arg(
                QDir::toNativeSeparators(fileName), bad.reason);
        return false;
    }
    return true;
}

// Splits the text in one pass, character by character, with ";" between fields. Every value is a
// text or empty: numbers and dates are not recognised here. The encoding is not checked either,
// which readCsv() does beforehand.
Table csvTable(const QByteArray &bytes)
{
    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    Table table;
    QVariantList row;
    QString field;
    bool quoted = false; // inside quotes
    // Set from the opening quote to the end of the field, so that a quoted part can open only once
    // in a field.
    bool wasQuoted = false;
    bool anything = false; // the record has begun
    const auto endField = [&] {
        // A quoted empty field and one with nothing in it both become an empty cell.
        row.append(field.isEmpty() ? QVariant() : QVariant(field));
        field.clear();
        wasQuoted = false;
    };
    const auto endRecord = [&] {
        endField();
        table.rows.append(row);
        row.clear();
        anything = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == u'"') {
                // Two quotes inside a quoted field stand for one, and the second is stepped over;
                // a single one closes the field. So "a""b" in the file is read as a"b.
                if (i + 1 < text.size() && text.at(i + 1) == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
            continue;
        }
        // A quote opens a quoted field only at its start. Later it is an ordinary character, so 5"
        // without quotes around it stays as written.
        if (c == u'"' && field.isEmpty() && !wasQuoted) {
            quoted = true;
            wasQuoted = true;
            anything = true;
        } else if (c == u';') {
            endField();
            anything = true;
        } else if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') {
            // The record ends at the line feed that follows. A carriage return elsewhere stays in
            // the field, and inside quotes both characters of a line break are kept.
            continue;
        } else if (c == u'\n') {
            endRecord();
        } else {
            field += c;
            anything = true;
        }
    }
    // The last record may lack a line break. After a final line break none of these holds, so no
    // empty record is added.
    if (anything || !field.isEmpty() || !row.isEmpty())
        endRecord();
    dropTrailingEmpty(table.rows);
    return table;
}

bool readCsv(const QString &fileName, Table *table, QString *error)
{
    *table = Table();
    const std::optional<QByteArray> bytes = fileBytes(fileName, error);
    if (!bytes)
        return false;
    const auto refused = [&](const QString &why) {
        *error = u"Файл «%1» не является таблицей CSV: %2."_s.arg(
                QDir::toNativeSeparators(fileName), why);
        return false;
    };
    // Tested before the zero bytes, which an archive usually holds as well, so that the user gets
    // the more helpful message.
    if (bytes->startsWith("PK\x03\x04"))
        return refused(u"это архив zip (книга Excel?); укажите его как --xlsx"_s);
    // Text in UTF-16 is caught here too: its Latin letters and digits each have a zero byte.
    if (bytes->contains('\0'))
        return refused(u"в нем есть нулевые байты"_s);
    QStringDecoder decoder(QStringDecoder::Utf8);
    // Decoded only to learn whether it is valid: fromUtf8() in csvTable() reports no error and
    // would put replacement characters in place of bad bytes.
    [[maybe_unused]] const QString text = decoder.decode(*bytes);
    if (decoder.hasError())
        return refused(u"текст не в кодировке UTF-8"_s);
    *table = csvTable(*bytes);
    // Only the last extension is taken off: "a.b.csv" gives "a.b".
    table->name = QFileInfo(fileName).completeBaseName();
    return true;
}

// The reverse of columnOfReference() and rowOfReference(), both arguments counted from 0. For
// column 54, n is 55: 54 % 26 = 2 gives C, then n is 2 and gives B, so with row 11 the name is
// BC12. The n - 1 is there because the letters have no zero.
QString cellName(int row, int column)
{
    QString letters;
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters + QString::number(row + 1);
}

} // namespace SheetReader
