/*
 * Reads the table names, columns and rows of an Access file through libmdb and turns its values
 * into Qt types. The constructor checks the file's first bytes itself, then lets libmdb open it
 * and load the catalog, which tables() and openTable() walk later; the handle stays open until the
 * destructor. columns() and readRows() open the table anew by name on each call. A fetched row
 * overwrites the bound buffers and the handle's page buffer, so readRows() copies the values out
 * and passes them on before it fetches the next.
 */
#include "importing/MdbReader.h"

#include "data/sql/DataError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

#include <mdbtools.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// The most a bound column takes, in bytes of UTF-8: a memo of 64K characters with room to spare.
constexpr size_t BindSize = 256 * 1024;

// The class keeps its handle as void *, so its header does not need mdbtools.h; this is where the
// type comes back.
MdbHandle *handleOf(void *handle)
{
    return static_cast<MdbHandle *>(handle);
}

AccessType typeOf(int mdbType)
{
    switch (mdbType) {
    case MDB_BOOL:
        return AccessType::Boolean;
    case MDB_BYTE:
        return AccessType::Byte;
    case MDB_INT:
        return AccessType::Integer;
    case MDB_LONGINT:
        return AccessType::LongInteger;
    case MDB_MONEY:
        return AccessType::Currency;
    case MDB_FLOAT:
        return AccessType::Single;
    case MDB_DOUBLE:
        return AccessType::Double;
    case MDB_DATETIME:
        return AccessType::DateTime;
    case MDB_BINARY:
        return AccessType::Binary;
    case MDB_TEXT:
        return AccessType::Text;
    case MDB_OLE:
        return AccessType::OleObject;
    case MDB_MEMO:
        return AccessType::Memo;
    case MDB_REPID:
        return AccessType::ReplicationId;
    case MDB_NUMERIC:
        return AccessType::Decimal;
    // A type without a case of its own is still listed, as Other, and readRows() gives its values
    // as bytes.
    default:
        return AccessType::Other;
    }
}

QString shown(const QString &fileName)
{
    return QDir::toNativeSeparators(fileName);
}

} // namespace

// A table definition of the file, freed with it.
struct MdbReader::Table
{
    struct Free
    {
        // unique_ptr does not call this for a null pointer, so a table that could not be read
        // needs no check here.
        void operator()(MdbTableDef *table) const { mdb_free_tabledef(table); }
    };
    std::unique_ptr<MdbTableDef, Free> def;
};

MdbReader::Format MdbReader::formatOf(const QByteArray &head)
{
    // 0x15 bytes are the least that lets byte 0x14, the version, be read below. The literal keeps
    // its zero bytes, where a plain C string would end at the first of them.
    if (head.size() < 0x15 || !head.startsWith(QByteArrayLiteral("\x00\x01\x00\x00")))
        return Format::NotAccess;
    const QByteArray signature = head.mid(4, 15);
    const int version = static_cast<unsigned char>(head.at(0x14));
    if (signature == QByteArrayLiteral("Standard ACE DB"))
        return Format::Ace;
    if (signature != QByteArrayLiteral("Standard Jet DB"))
        return Format::NotAccess;
    if (version == MDB_VER_JET3)
        return Format::Jet3;
    if (version == MDB_VER_JET4)
        return Format::Jet4;
    // A Jet signature with any other version byte is taken for ACE, not refused.
    return Format::Ace;
}

QString MdbReader::formatName(Format format)
{
    switch (format) {
    case Format::Jet3:
        return QStringLiteral("Jet 3 (Access 97)");
    case Format::Jet4:
        return QStringLiteral("Jet 4 (Access 2000–2003)");
    case Format::Ace:
        return QStringLiteral("ACE (Access 2007 и новее)");
    case Format::NotAccess:
        break;
    }
    return QStringLiteral("не Access");
}

QDateTime MdbReader::dateTimeOf(double days)
{
    // 1.1.100 and 31.12.9999, the dates Access can hold.
    if (!std::isfinite(days) || days < -657434.0 || days >= 2958466.0)
        return {};
    // Truncation, not floor, keeps the time counting forwards before day 0: -1.25 splits into day
    // -1 and 0.25, or 21600000 ms, while floor would give day -2 and 0.75.
    const double whole = std::trunc(days);
    qint64 ms = std::llround(std::fabs(days - whole) * 86400000.0);
    QDate date = QDate(1899, 12, 30).addDays(qint64(whole));
    // Rounding can fill the whole day: 1.9999999999 gives 86400000 ms, which QTime cannot hold, so
    // it becomes midnight of day 2, 1.1.1900.
    if (ms >= 86400000) {
        ms -= 86400000;
        date = date.addDays(1);
    }
    // The carry above can push the last moment of 31.12.9999 into the year 10000.
    if (date.year() > 9999)
        return {};
    // In UTC no time of day falls into a daylight-saving gap, so each stored time stays as it is.
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(ms)), QTimeZone::utc());
}

MdbReader::MdbReader(const QString &fileName) : m_fileName(fileName)
{
    QFile file(fileName);
    // Tested before opening, so that a missing file gets its own message and not the system's
    // error text.
    if (!QFileInfo::exists(fileName))
        throw DataError(QStringLiteral("Файла «%1» нет.").arg(shown(fileName)));
    if (!file.open(QIODevice::ReadOnly))
        throw DataError(QStringLiteral("Не удалось открыть файл «%1»: %2")
                                .arg(shown(fileName), file.errorString()));
    const QByteArray head = file.read(64);
    file.close();
    m_format = formatOf(head);
    if (m_format == Format::NotAccess) {
        if (head.startsWith(QByteArrayLiteral("SQLite format 3")))
            throw DataError(QStringLiteral("Файл «%1» — база данных SQLite (такие файлы программа "
                                           "открывает сама), а не Microsoft Access: переносить из "
                                           "него нечего.")
                                    .arg(shown(fileName)));
        throw DataError(QStringLiteral("Файл «%1» не является базой данных Microsoft Access "
                                       "(формата Jet или ACE).")
                                .arg(shown(fileName)));
    }
    // Jet 3 stores texts in a code page the file does not name: a Russian department's is 1251.
    if (m_format == Format::Jet3 && qEnvironmentVariableIsEmpty("MDB_JET3_CHARSET"))
        qputenv("MDB_JET3_CHARSET", QByteArrayLiteral("CP1251"));
    // MDB_JET3_CHARSET has to be set by now, because libmdb prepares its text conversion while it
    // opens the file.
    MdbHandle *mdb = mdb_open(QFile::encodeName(fileName).constData(), MDB_NOFLAGS);
    if (!mdb)
        throw DataError(QStringLiteral("Файл «%1» (Microsoft Access, %2) повреждён или не "
                                       "читается.")
                                .arg(shown(fileName), formatName(m_format)));
    m_handle = mdb;
    if (!mdb_read_catalog(mdb, MDB_TABLE)) {
        // The destructor does not run when a constructor throws, so the handle has to be closed
        // here.
        mdb_close(mdb);
        m_handle = nullptr;
        throw DataError(QStringLiteral("Файл «%1» (Microsoft Access, %2) повреждён: не удалось "
                                       "прочитать список его таблиц.")
                                .arg(shown(fileName), formatName(m_format)));
    }
    // This tells libmdb how much it may write into a bound buffer, so it must not exceed the size
    // of the buffers in readRows().
    mdb_set_bind_size(mdb, BindSize);
    // Makes libmdb write booleans as digits; readRows() compares the text with "1".
    mdb_set_boolean_fmt_numbers(mdb);
}

MdbReader::~MdbReader()
{
    if (m_handle)
        mdb_close(handleOf(m_handle));
}

QStringList MdbReader::tables()
{
    MdbHandle *mdb = handleOf(m_handle);
    QStringList names;
    for (unsigned int i = 0; i < mdb->num_catalog; ++i) {
        auto *entry = static_cast<MdbCatalogEntry *>(g_ptr_array_index(mdb->catalog, i));
        // System tables are left out of the list, though openTable() does not refuse them by name.
        if (entry->object_type == MDB_TABLE && mdb_is_user_table(entry))
            names.append(QString::fromUtf8(entry->object_name));
    }
    return names;
}

// Finds the table by its exact name, compared as UTF-8 bytes with case respected. A name that is
// not in the catalog and a definition that cannot be read end in the same DataError.
MdbReader::Table MdbReader::openTable(const QString &table)
{
    MdbHandle *mdb = handleOf(m_handle);
    const QByteArray name = table.toUtf8();
    for (unsigned int i = 0; i < mdb->num_catalog; ++i) {
        auto *entry = static_cast<MdbCatalogEntry *>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type != MDB_TABLE || name != entry->object_name)
            continue;
        // Owned from the start, so the definition is freed also when its columns cannot be read.
        Table opened{std::unique_ptr<MdbTableDef, Table::Free>(mdb_read_table(entry))};
        if (!opened.def || !mdb_read_columns(opened.def.get()))
            break;
        return opened;
    }
    throw DataError(QStringLiteral("Не удалось прочитать таблицу «%1» файла «%2».")
                            .arg(table, shown(m_fileName)));
}

QList<AccessColumn> MdbReader::columns(const QString &table)
{
    const Table opened = openTable(table);
    QList<AccessColumn> result;
    for (unsigned int i = 0; i < opened.def->num_cols; ++i) {
        auto *column = static_cast<MdbColumn *>(g_ptr_array_index(opened.def->columns, i));
        // The name is copied into a QString, since the column's own memory goes when `opened`
        // does.
        result.append({QString::fromUtf8(column->name), typeOf(column->col_type)});
    }
    return result;
}

void MdbReader::readRows(const QString &table,
                         const std::function<void(const QVariantList &values)> &row)
{
    MdbHandle *mdb = handleOf(m_handle);
    const Table opened = openTable(table);
    MdbTableDef *def = opened.def.get();
    const unsigned int count = def->num_cols;
    // libmdb keeps the addresses of these buffers and lengths, so neither vector may be resized
    // after binding. Each column costs 256 KiB: a table of 40 takes 10 MiB.
    std::vector<std::vector<char>> buffers(count, std::vector<char>(BindSize));
    std::vector<int> lengths(count, 0);
    std::vector<MdbColumn *> columns(count);
    for (unsigned int i = 0; i < count; ++i) {
        columns[i] = static_cast<MdbColumn *>(g_ptr_array_index(def->columns, i));
        // libmdb numbers the columns from 1, the arrays here from 0.
        if (mdb_bind_column(def, int(i) + 1, buffers[i].data(), &lengths[i]) == -1)
            throw DataError(QStringLiteral("Не удалось прочитать столбец «%1» таблицы «%2».")
                                    .arg(QString::fromUtf8(columns[i]->name), table));
    }
    mdb_rewind_table(def);

    // One list serves all rows. Each case below assigns its element, so nothing is carried over
    // from the row before.
    QVariantList values(count);
    while (mdb_fetch_row(def)) {
        for (unsigned int i = 0; i < count; ++i) {
            const MdbColumn *column = columns[i];
            const char *text = buffers[i].data();
            const int length = lengths[i];
            // A column's bytes in the row, on the page mdbtools has just read.
            const bool stored = column->cur_value_len > 0;
            QVariant &value = values[i];
            switch (column->col_type) {
            case MDB_BOOL:
                // A boolean does not go through `stored`: it comes out as true or false, not as
                // null.
                value = qstrcmp(text, "1") == 0;
                break;
            case MDB_BYTE:
            case MDB_INT:
            case MDB_LONGINT:
                value = stored ? QVariant(QByteArray(text, length).toLongLong()) : QVariant();
                break;
            case MDB_FLOAT:
                // Single, double and date values are taken from the page itself, not from the
                // bound text, so no digits are lost to formatting. The page buffer is valid for
                // this row only.
                value = stored
                        ? QVariant(double(mdb_get_single(mdb->pg_buf, column->cur_value_start)))
                        : QVariant();
                break;
            case MDB_DOUBLE:
                value = stored ? QVariant(mdb_get_double(mdb->pg_buf, column->cur_value_start))
                               : QVariant();
                break;
            case MDB_DATETIME:
                // A stored number outside the range of dateTimeOf() gives an invalid QDateTime
                // inside the QVariant, which is not the same as the empty QVariant of a missing
                // value.
                value = stored
                        ? QVariant(dateTimeOf(mdb_get_double(mdb->pg_buf, column->cur_value_start)))
                        : QVariant();
                break;
            case MDB_MONEY:
            case MDB_NUMERIC:
                // The text becomes a double, so digits beyond its precision of about 15 are
                // rounded.
                value = stored ? QVariant(QByteArray(text, length).toDouble()) : QVariant();
                break;
            case MDB_TEXT:
            case MDB_MEMO:
                // A text that fills the buffer may have been cut, so from 262143 bytes on it is
                // refused and not passed on shortened.
                if (size_t(length) >= BindSize - 1)
                    throw DataError(QStringLiteral("В таблице «%1» текст столбца «%2» длиннее "
                                                   "%3 байт: такой текст прочитать нельзя.")
                                            .arg(table, QString::fromUtf8(column->name))
                                            .arg(BindSize - 1));
                // An empty text and a missing one both come out as a null value.
                value = length > 0 ? QVariant(QString::fromUtf8(text, length)) : QVariant();
                break;
            default:
                value = stored ? QVariant(QByteArray(text, length)) : QVariant();
                break;
            }
        }
        row(values);
    }
}
