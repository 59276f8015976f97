/*
 * Runs the program's SQL on a PostgreSQL server through libpq and returns typed cells, streams of
 * rows and bulk loads. A statement is rewritten by toServerDialect(), bound as text parameters,
 * sent by PostgresDatabase and decoded from binary results by PostgresQuery. One connection serves
 * everything, so whatever is about to use it first calls settleRows(), which moves the unread rows
 * of a live stream into memory. Outside a transaction a dropped connection is opened again and its
 * session prepared anew; inside one the loss is thrown. Failed results go through
 * throwResultError(), which turns the server's code into a DataError.
 */
#include "data/engines/Postgres.h"

#include "data/schema/Schema.h"
#include "data/sql/DataError.h"

#include <QAbstractEventDispatcher>
#include <QDate>
#include <QRegularExpression>
#include <QSocketNotifier>

#include <libpq-fe.h>

#include <charconv>
#include <cstring>
#include <limits>

namespace {

// A statement's parameters as libpq takes them: each value's bytes (a null pointer for NULL) and
// length. The values must outlive it.
struct StatementParameters
{
    StatementParameters(const std::vector<QByteArray> &values, const std::vector<bool> &nulls)
        : pointers(values.size()), lengths(values.size())
    {
        // Both vectors must have the same size. No formats are passed with these arrays, so libpq
        // takes the values as zero-terminated text; a null pointer, not a zero length, is what
        // makes a parameter NULL, and an empty text stays an empty text.
        for (size_t i = 0; i < values.size(); ++i) {
            pointers[i] = nulls[i] ? nullptr : values[i].constData();
            lengths[i] = int(values[i].size());
        }
    }
    std::vector<const char *> pointers;
    std::vector<int> lengths;
};

// Type OIDs of the server's built-in types (pg_type.dat), fixed since their introduction.
enum : Oid {
    BoolOid = 16,
    ByteaOid = 17,
    CharOid = 18,
    NameOid = 19,
    Int8Oid = 20,
    Int2Oid = 21,
    Int4Oid = 23,
    TextOid = 25,
    OidOid = 26,
    Float4Oid = 700,
    Float8Oid = 701,
    UnknownOid = 705,
    BpcharOid = 1042,
    VarcharOid = 1043,
    DateOid = 1082,
    NumericOid = 1700,
};

// The Julian day of the server's date zero, 2000-01-01.
constexpr qint64 ServerEpochJulianDay = 2451545;

const QString BusyText = QStringLiteral("База данных занята другим пользователем или программой. "
                                        "Повторите действие позже.");
const QString ReadOnlyText = QStringLiteral("Нет прав на изменение данных: база данных открыта "
                                            "только для чтения. Изменения не сохранены.");

// What a refused statement means for the user, by the server's SQLSTATE code (its class, the
// first two characters, where the code itself is not listed).
QString serverErrorText(const QByteArray &state)
{
    static const struct
    {
        const char *state;
        const char16_t *text;
    } texts[] = {
            {"23503",
             u"Запись ссылается на запись, которой нет, или на неё ещё ссылаются другие "
             u"записи. Изменения не сохранены."},
            {"23505",
             u"Такая запись уже есть в базе данных: значение, которое должно быть "
             u"единственным, повторяется. Изменения не сохранены."},
            {"23502", u"Не заполнено обязательное поле. Изменения не сохранены."},
            {"23", u"Значение не допускается правилами базы данных. Изменения не сохранены."},
            {"22001", u"Текст длиннее, чем может хранить поле. Изменения не сохранены."},
            {"22003", u"Число вне диапазона, который может хранить поле. Изменения не сохранены."},
            {"22", u"Значение не подходит для поля. Изменения не сохранены."},
            {"25P02",
             u"Действие не выполнено: транзакцию прервала предыдущая ошибка. Изменения не "
             u"сохранены."},
            {"53100", u"На сервере базы данных нет места на диске. Изменения не сохранены."},
            {"53200", u"Серверу базы данных не хватает памяти. Действие не выполнено."},
            {"53300",
             u"К серверу базы данных подключено слишком много клиентов. Повторите "
             u"действие позже."},
            {"53", u"Серверу базы данных не хватает ресурсов. Действие не выполнено."},
            {"54", u"Запрос превышает пределы сервера базы данных. Действие не выполнено."},
            {"57014", u"Сервер базы данных прервал действие. Оно не выполнено."},
            {"42P01",
             u"В базе данных нет таблицы, которая нужна программе: база данных создана не "
             u"этой программой или её другой версией. Действие не выполнено."},
            {"42703",
             u"В базе данных нет поля, которое нужно программе: база данных создана не "
             u"этой программой или её другой версией. Действие не выполнено."},
            {"42", u"Сервер базы данных не принял запрос программы. Действие не выполнено."},
            {"58", u"Сбой на сервере базы данных (ошибка файлов сервера). Действие не выполнено."},
            {"XX", u"Внутренняя ошибка сервера базы данных. Действие не выполнено."},
    };
    // Full codes are tried over the whole table before classes, so the order of the entries does
    // not matter: 23505 finds its own text, while 23514, which has no entry, falls through to the
    // class entry 23.
    for (const auto &entry : texts)
        if (state == entry.state)
            return QString::fromUtf16(entry.text);
    for (const auto &entry : texts)
        if (std::strlen(entry.state) == 2 && state.startsWith(entry.state))
            return QString::fromUtf16(entry.text);
    // Reached also with an empty state, which is what throwResultError() passes when there is no
    // result to read a code from.
    return QStringLiteral("Сервер базы данных не выполнил действие.");
}

quint16 be16(const char *p)
{
    // The casts to quint8 keep a byte of 0x80 or more from being sign-extended into the high bits.
    // The bytes 01 02 give 1 * 256 + 2 = 258.
    return quint16((quint8(p[0]) << 8) | quint8(p[1]));
}

quint32 be32(const char *p)
{
    return (quint32(be16(p)) << 16) | be16(p + 2);
}

quint64 be64(const char *p)
{
    return (quint64(be32(p)) << 32) | be32(p + 4);
}

// A binary numeric: an integer when it has no fraction and fits 64 bits, else its text.
bool numericInteger(const char *p, int bytes, qint64 *value)
{
    // The header is four 16-bit fields: the count of base-10000 digits, the weight (power of
    // 10000) of the first one, the sign and the number of decimals shown. The digits follow from
    // byte 8, two bytes each.
    if (bytes < 8)
        return false;
    const int ndigits = qint16(be16(p));
    const int weight = qint16(be16(p + 2));
    const quint16 sign = be16(p + 4);
    if (sign != 0 && sign != 0x4000)
        return false; // NaN or infinity
    // Digits past position weight belong to the fraction. The scale is not looked at, so 2.00,
    // sent as the single digit 2 with weight 0, still counts as an integer; 2.50 has two digits
    // and is refused.
    if (ndigits > weight + 1 || bytes < 8 + 2 * ndigits)
        return false;
    // Trailing zero digits are not sent, so missing positions are filled with 0. For 12345 the
    // digits 1 and 2345 with weight 1 give 1 * 10000 + 2345; for 20000 the single digit 2 with
    // weight 1 gives 2, then 20000.
    __int128 n = 0;
    for (int i = 0; i <= weight; ++i) {
        n = n * 10000 + (i < ndigits ? be16(p + 8 + 2 * i) : 0);
        // Stopping just above 64 bits keeps the 128-bit accumulator itself from overflowing on a
        // long number. The exact range is checked after the sign is applied, because the lowest
        // qint64 has no positive counterpart.
        if (n > (__int128(1) << 64))
            return false;
    }
    if (sign == 0x4000)
        n = -n;
    if (n < std::numeric_limits<qint64>::min() || n > std::numeric_limits<qint64>::max())
        return false;
    *value = qint64(n);
    return true;
}

QString numericText(const char *p, int bytes)
{
    if (bytes < 8)
        return {};
    const int ndigits = qint16(be16(p));
    const int weight = qint16(be16(p + 2));
    const quint16 sign = be16(p + 4);
    const int dscale = be16(p + 6);
    if (sign == 0xC000)
        return QStringLiteral("NaN");
    QString whole;
    // The first digit is written without padding and the following ones with four places, so 1 and
    // 2345 read 12345 while 1 and 5 read 10005.
    for (int i = 0; i <= weight; ++i) {
        const int digit = i < ndigits ? be16(p + 8 + 2 * i) : 0;
        whole += i == 0 ? QString::number(digit)
                        : QStringLiteral("%1").arg(digit, 4, 10, QLatin1Char('0'));
    }
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    QString fraction;
    // The index may start below zero for small values, and those positions are zeros too. 0.00001
    // has the digit 1000 with weight -2: position -1 adds 0000, position 0 adds 1000, and cutting
    // to a scale of 5 leaves 00001.
    for (int i = weight + 1; fraction.size() < dscale; ++i) {
        const int digit = (i >= 0 && i < ndigits) ? be16(p + 8 + 2 * i) : 0;
        fraction += QStringLiteral("%1").arg(digit, 4, 10, QLatin1Char('0'));
    }
    // Digits come in fours, so the last group can be longer than the scale. 12.5 with scale 1
    // collects 5000 and keeps 5, while 12.50 with scale 2 keeps both places.
    fraction.truncate(dscale);
    QString text = (sign == 0x4000 ? QStringLiteral("-") : QString()) + whole;
    if (!fraction.isEmpty())
        text += u'.' + fraction;
    return text;
}

// A statement of a server database: run at the first step (or when its columns are first asked
// for), with every row of the result fetched at once.
class PostgresQuery : public Query
{
public:
    PostgresQuery(PostgresDatabase &db, const QString &sql) : m_db(db)
    {
        // The rewrite fills m_names with one entry for each $n of the server's text, so the sizes
        // below follow from it. Parameters start as NULL, and one that is never bound is sent as
        // such.
        m_sql = toServerDialect(sql, &m_names);
        m_values.resize(size_t(m_names.size()));
        m_nulls.assign(size_t(m_names.size()), true);
    }
    ~PostgresQuery() override
    {
        // Unread rows are dropped first, since a live stream would otherwise keep the connection
        // occupied. This needs m_db, so the database must outlive its queries. PQclear() accepts
        // the null of a query that never ran.
        if (m_stream)
            m_db.dropRows(m_stream);
        PQclear(m_result);
    }

    using Query::bind;
    void bind(int index, const QVariant &value) override
    {
        // Indexes count from 1, as in $1 of the rewritten text. A name used several times has one
        // index, so binding it once serves all its places.
        if (index < 1 || index > int(m_values.size()))
            throw DataError(QStringLiteral("Параметр %1 не найден в тексте запроса").arg(index));
        const size_t i = size_t(index - 1);
        // Cleared up front; the branches that find a NULL set it again. Every other value is
        // stored as text, because the parameters are sent in text format and the server infers
        // their types from the statement.
        m_nulls[i] = false;
        if (value.metaType() == QMetaType::fromType<StoredValue>()) {
            const StoredValue stored = value.value<StoredValue>();
            switch (stored.kind()) {
            case StoredValue::Kind::Null:
                m_nulls[i] = true;
                break;
            case StoredValue::Kind::Integer:
                m_values[i] = QByteArray::number(stored.integerValue());
                break;
            case StoredValue::Kind::Float:
                // Seventeen significant digits are enough for a double to come back from its text
                // bit for bit.
                m_values[i] = QByteArray::number(stored.realValue(), 'g', 17);
                break;
            case StoredValue::Kind::Text:
                m_values[i] = stored.bytes();
                break;
            case StoredValue::Kind::Blob:
                // The text form in which the server reads bytea: the bytes 01 FF become \x01ff.
                m_values[i] = QByteArrayLiteral("\\x") + stored.bytes().toHex();
                break;
            }
            return;
        }
        if (!value.isValid() || value.isNull()) {
            m_nulls[i] = true;
            return;
        }
        switch (value.typeId()) {
        case QMetaType::Bool:
            // Read as a boolean and as an integer alike.
            m_values[i] = value.toBool() ? QByteArrayLiteral("1") : QByteArrayLiteral("0");
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            m_values[i] = QByteArray::number(value.toDouble(), 'g', 17);
            break;
        case QMetaType::QDate:
            m_values[i] = value.toDate().toString(Qt::ISODate).toUtf8();
            break;
        default:
            m_values[i] = value.toString().toUtf8();
            break;
        }
    }
    int parameterCount() const override { return int(m_names.size()); }
    QString parameterName(int index) const override { return m_names.value(index - 1); }

    bool step() override
    {
        // A null m_result means the statement has not run since construction or reset(). The
        // result is kept after the last row, so stepping past the end returns false and does not
        // run the statement again.
        if (!m_result)
            run();
        ++m_row;
        // When streaming, m_result usually holds a single row: the first step shows row 0, the
        // second finds 1 < 1 false and asks nextResult() for the next piece.
        if (m_row < m_rows)
            return true;
        return m_stream && nextResult();
    }
    // Takes effect only if called before the first step() or column question, because run() reads
    // the flag once. reset() leaves it set, so a rerun streams as well.
    void streamRows() override { m_streamRows = true; }
    void reset() override
    {
        if (m_stream)
            m_db.dropRows(m_stream);
        // With m_stream at 0 and m_result null the next step() runs the statement afresh. The text
        // and the streaming choice stay, but every parameter goes back to NULL and has to be bound
        // again.
        m_stream = 0;
        PQclear(m_result);
        m_result = nullptr;
        m_row = -1;
        m_rows = 0;
        m_nulls.assign(m_nulls.size(), true);
    }

    int columnCount() override
    {
        if (!m_result)
            run();
        return PQnfields(m_result);
    }
    QString columnName(int column) override
    {
        if (!m_result)
            run();
        return QString::fromUtf8(PQfname(m_result, column));
    }
    bool isNull(int column) const override { return PQgetisnull(m_result, m_row, column); }
    qint64 int64(int column) const override
    {
        QueryCell cell;
        readCells(&column, 1, &cell);
        // A date comes back as its Julian day and a boolean as 0 or 1. A float loses its fraction
        // towards zero, and a text that is not a whole number gives 0.
        switch (cell.kind) {
        case QueryCell::Kind::Integer:
        case QueryCell::Kind::Boolean:
        case QueryCell::Kind::Date:
            return cell.integer;
        case QueryCell::Kind::Float:
            return qint64(cell.real);
        case QueryCell::Kind::Text:
            return QByteArray(cell.text, cell.bytes).toLongLong();
        default:
            return 0;
        }
    }
    double real(int column) const override
    {
        QueryCell cell;
        readCells(&column, 1, &cell);
        switch (cell.kind) {
        case QueryCell::Kind::Float:
            return cell.real;
        case QueryCell::Kind::Text:
            return QByteArray(cell.text, cell.bytes).toDouble();
        case QueryCell::Kind::Null:
        case QueryCell::Kind::Other:
            return 0;
        default:
            return double(cell.integer);
        }
    }
    QString text(int column) const override
    {
        const QVariant v = value(column);
        // Doubles are formatted here because seventeen digits keep the exact value: 0.1 reads
        // 0.10000000000000001.
        if (v.typeId() == QMetaType::Double)
            return QString::number(v.toDouble(), 'g', 17);
        return v.toString();
    }
    const char *utf8(int column, int *bytes) const override
    {
        *bytes = PQgetlength(m_result, m_row, column);
        // Gives the cell's bytes as the server sent them, undecoded, so the text is readable only
        // for text columns. The pointer belongs to m_result: a step() that moves a stream on,
        // reset() or the destructor ends its life.
        return PQgetvalue(m_result, m_row, column);
    }
    // What stored() reads, as a QVariant: a cell of a type the program does not read, which
    // stored() gives as a blob, has no value.
    QVariant value(int column) const override
    {
        const StoredValue cell = stored(column);
        switch (cell.kind()) {
        case StoredValue::Kind::Integer:
            return QVariant(cell.integerValue());
        case StoredValue::Kind::Float:
            return cell.realValue();
        case StoredValue::Kind::Text:
            return QString::fromUtf8(cell.bytes());
        case StoredValue::Kind::Null:
        case StoredValue::Kind::Blob:
            break;
        }
        return {};
    }
    StoredValue stored(int column) const override
    {
        QueryCell cell;
        readCells(&column, 1, &cell);
        switch (cell.kind) {
        case QueryCell::Kind::Null:
            return {};
        case QueryCell::Kind::Integer:
        case QueryCell::Kind::Boolean:
            return StoredValue::integer(cell.integer);
        case QueryCell::Kind::Float:
            return StoredValue::real(cell.real);
        case QueryCell::Kind::Text:
            return StoredValue::text(QByteArray(cell.text, cell.bytes));
        case QueryCell::Kind::Date:
            return StoredValue::text(
                    QDate::fromJulianDay(cell.integer).toString(Qt::ISODate).toUtf8());
        case QueryCell::Kind::Other:
            break;
        }
        // decode() leaves a numeric as Other when it has a fraction or does not fit 64 bits. Such
        // a value is given as exact text instead of a rounded double, so 12.50 stays 12.50.
        if (PQftype(m_result, column) == NumericOid)
            return StoredValue::text(numericText(PQgetvalue(m_result, m_row, column),
                                                 PQgetlength(m_result, m_row, column))
                                             .toUtf8());
        return StoredValue::blob(QByteArray(PQgetvalue(m_result, m_row, column),
                                            PQgetlength(m_result, m_row, column)));
    }
    void readCells(const int *columns, int count, QueryCell *cells) const override
    {
        for (int i = 0; i < count; ++i)
            decode(m_row, columns[i], &cells[i]);
    }

    // A cell of the binary result.
    void decode(int row, int c, QueryCell *out) const
    {
        QueryCell &cell = *out;
        // NULL has to be tested first: libpq returns an empty value for it, which could not be
        // told from an empty text.
        if (PQgetisnull(m_result, row, c)) {
            cell.kind = QueryCell::Kind::Null;
            return;
        }
        const char *p = PQgetvalue(m_result, row, c);
        const int bytes = PQgetlength(m_result, row, c);
        // Other stands until a case below accepts the cell. A fixed-size type is read only when
        // its length is exactly the expected one, so an odd length leaves Other and no bytes
        // beyond the cell are touched.
        cell.kind = QueryCell::Kind::Other;
        switch (m_types[size_t(c)]) {
        case BoolOid:
            if (bytes == 1) {
                cell.kind = QueryCell::Kind::Boolean;
                cell.integer = p[0] ? 1 : 0;
            }
            break;
        case Int2Oid:
            if (bytes == 2) {
                cell.kind = QueryCell::Kind::Integer;
                cell.integer = qint16(be16(p));
            }
            break;
        case Int4Oid:
            if (bytes == 4) {
                cell.kind = QueryCell::Kind::Integer;
                cell.integer = qint32(be32(p));
            }
            break;
        case OidOid:
            if (bytes == 4) {
                cell.kind = QueryCell::Kind::Integer;
                // An OID is unsigned, so unlike Int4 it is widened without a sign: FF FF FF FF is
                // 4294967295 here and -1 there.
                cell.integer = be32(p);
            }
            break;
        case Int8Oid:
            if (bytes == 8) {
                cell.kind = QueryCell::Kind::Integer;
                cell.integer = qint64(be64(p));
            }
            break;
        case Float4Oid:
            if (bytes == 4) {
                const quint32 bits = be32(p);
                float f;
                // The bits are copied, not converted: be32() has put them into the host's byte
                // order, and memcpy reinterprets them without breaking the aliasing rules.
                std::memcpy(&f, &bits, sizeof f);
                cell.kind = QueryCell::Kind::Float;
                cell.real = f;
            }
            break;
        case Float8Oid:
            if (bytes == 8) {
                const quint64 bits = be64(p);
                std::memcpy(&cell.real, &bits, sizeof cell.real);
                cell.kind = QueryCell::Kind::Float;
            }
            break;
        case NumericOid:
            if (numericInteger(p, bytes, &cell.integer))
                cell.kind = QueryCell::Kind::Integer;
            break;
        case DateOid:
            if (bytes == 4) {
                const qint32 days = qint32(be32(p));
                // The server's infinite dates are no calendar date.
                if (days != std::numeric_limits<qint32>::max()
                    && days != std::numeric_limits<qint32>::min()) {
                    cell.kind = QueryCell::Kind::Date;
                    // The server counts days from 2000-01-01: 0 gives 2451545, and -1 gives
                    // 2451544, which is 1999-12-31.
                    cell.integer = ServerEpochJulianDay + days;
                }
            }
            break;
        case TextOid:
        case VarcharOid:
        case BpcharOid:
        case NameOid:
        case CharOid:
        case UnknownOid:
            cell.kind = QueryCell::Kind::Text;
            // The cell points into m_result and nothing is copied, so it must be used before the
            // result is replaced or cleared. int64(), real() and stored() make their own copy at
            // once.
            cell.text = p;
            cell.bytes = bytes;
            break;
        default:
            break;
        }
    }

    qint64 rowsChanged() const override
    {
        // PQcmdTuples() gives an empty string for commands without a count, and that converts to
        // 0, the same answer as before the statement has run.
        return m_result ? QByteArray(PQcmdTuples(m_result)).toLongLong() : 0;
    }
    qint64 insertedKey() const override
    {
        // Does not run the statement itself: before a step, or when no row came back, the key is
        // 0. It reads row 0 whatever m_row is, so it works with the clause that returningKey()
        // adds.
        if (!m_result || PQntuples(m_result) < 1 || PQnfields(m_result) < 1)
            return 0;
        QueryCell cell;
        decode(0, 0, &cell); // the row RETURNING gave
        return cell.kind == QueryCell::Kind::Integer ? cell.integer : 0;
    }

private:
    void run()
    {
        if (m_streamRows) {
            m_stream = m_db.startRows(m_sql, m_values, m_nulls);
            // The first result gives the columns, with the first row when there is one.
            m_result = m_db.nextRows(m_stream);
        } else {
            // The last argument asks for binary results, which decode() relies on; startRows()
            // asks for the same when streaming.
            m_result = m_db.run(m_sql, m_values, m_nulls, true);
        }
        m_rows = PQntuples(m_result);
        // One before the first row, so that the ++m_row in step() lands on row 0. Asking for the
        // columns before the first step therefore skips no row.
        m_row = -1;
        const int columns = PQnfields(m_result);
        // The types are taken once per run: all pieces of a stream have the same columns, so
        // nextResult() need not read them again.
        m_types.resize(size_t(columns));
        for (int c = 0; c < columns; ++c)
            m_types[size_t(c)] = PQftype(m_result, c);
    }

    // The stream's next result with rows in place of the current one; false at its end.
    bool nextResult()
    {
        // Loops because a piece may have no rows: a stream read row by row ends with an empty
        // result that only carries the final status. That last result stays in m_result, so column
        // names can still be asked after the end.
        while (PGresult *next = m_db.nextRows(m_stream)) {
            PQclear(m_result);
            m_result = next;
            m_rows = PQntuples(m_result);
            m_row = 0;
            if (m_rows > 0)
                return true;
        }
        m_db.dropRows(m_stream);
        m_stream = 0;
        return false;
    }

    // A reference, not shared ownership: the destructor and reset() call into it while a stream is
    // open.
    PostgresDatabase &m_db;
    bool m_streamRows = false; // asked for
    int m_stream = 0; // the stream of the rows still to come, 0 when all are here
    QByteArray m_sql;
    // The entry at position n - 1 belongs to $n; a parameter written as ? has an empty name.
    QStringList m_names;
    std::vector<QByteArray> m_values;
    std::vector<bool> m_nulls;
    // Owned by the query and freed with PQclear(). Null means the statement has still to be run.
    PGresult *m_result = nullptr;
    std::vector<Oid> m_types;
    int m_rows = 0;
    int m_row = -1;
};

} // namespace

namespace {

// Every declared table and column name by its lower-case form.
const QHash<QByteArray, QByteArray> &declaredNames()
{
    // Built at the first call and kept for the life of the program. The keys are lower-case and
    // the values keep the declared spelling, which toServerDialect() puts between quotes.
    static const QHash<QByteArray, QByteArray> names = [] {
        QHash<QByteArray, QByteArray> all;
        for (const TableDecl &table : Schema::tables()) {
            all.insert(table.name.toLower().toUtf8(), table.name.toUtf8());
            for (const ColumnDecl &column : table.columns)
                all.insert(column.name.toLower().toUtf8(), column.name.toUtf8());
        }
        return all;
    }();
    return names;
}

bool isNameStart(char c)
{
    // Every byte of a non-ASCII character in UTF-8 has its high bit set, so Cyrillic names are
    // taken whole without decoding them.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || (c & 0x80);
}

bool isNameChar(char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '$';
}

// Whether the text ends with "CREATE TABLE" or "CREATE TABLE IF NOT EXISTS": the name that
// follows is that of a new table.
bool endsCreatingTable(const QByteArray &out)
{
    QList<QByteArray> words;
    qsizetype end = out.size();
    // Words are collected backwards from the end of the text, five at most, the length of the
    // longer form. Anything but blanks between them stops the search, and CREATE TEMP TABLE
    // matches neither form.
    while (words.size() < 5) {
        while (end > 0
               && (out.at(end - 1) == ' ' || out.at(end - 1) == '\n' || out.at(end - 1) == '\t'
                   || out.at(end - 1) == '\r'))
            --end;
        qsizetype start = end;
        while (start > 0 && isNameChar(out.at(start - 1)))
            --start;
        if (start == end)
            break;
        words.prepend(out.mid(start, end - start).toUpper());
        end = start;
    }
    const auto endsWith = [&words](const QList<QByteArray> &tail) {
        return words.size() >= tail.size() && words.mid(words.size() - tail.size()) == tail;
    };
    return endsWith({"CREATE", "TABLE"}) || endsWith({"CREATE", "TABLE", "IF", "NOT", "EXISTS"});
}

// A new table named without its schema goes into public: the search path begins with
// pg_catalog, where it would be made otherwise. `at` is where its name begins in the statement.
void qualifyNewTable(const QByteArray &in, qsizetype at, QByteArray &out)
{
    // For CREATE TABLE IF NOT EXISTS t this is called at each bare word. At IF the text already
    // ends with CREATE TABLE, but the name is still to come, hence the test; at NOT neither form
    // matches; at t the long form does.
    if (!endsCreatingTable(out) || in.mid(at, 3).compare("IF ", Qt::CaseInsensitive) == 0)
        return;
    // The name, quoted or bare, and what follows it: a schema's name is followed by a dot.
    qsizetype end = at;
    if (in.at(at) == '"') {
        // Two quotes in a row are one quote inside the name: the else branch skips the second, and
        // the loop stops at a quote that stands alone. The increment after the loop steps over it,
        // so end is where a dot would be.
        for (++end; end < in.size(); ++end)
            if (in.at(end) == '"' && (end + 1 >= in.size() || in.at(end + 1) != '"'))
                break;
            else if (in.at(end) == '"')
                ++end;
        ++end;
    } else {
        while (end < in.size() && isNameChar(in.at(end)))
            ++end;
    }
    if (end < in.size() && in.at(end) == '.')
        return;
    // Must happen before the caller appends the name, since the prefix goes at the end of what has
    // been written so far.
    out.append("public.");
}

} // namespace

QByteArray toServerDialect(const QString &sql, QStringList *names)
{
    const QByteArray in = sql.toUtf8();
    QByteArray out;
    out.reserve(in.size() + 32);
    if (names)
        names->clear();
    const QHash<QByteArray, QByteArray> &declared = declaredNames();
    // One pass over the UTF-8 bytes. Each branch copies or replaces a whole token and leaves i on
    // its last byte, so that the loop's ++i starts the next one. Literals, comments and
    // dollar-quoted bodies are copied whole, so a ? or a name inside them is not touched.
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char c = in.at(i);
        if (c == '\'' || c == '"') {
            // A literal or a quoted name, its doubled quotes included.
            if (c == '"')
                qualifyNewTable(in, i, out);
            const qsizetype start = i++;
            // A doubled quote advances by two and so does not end the literal: in 'it''s' the walk
            // stops at the last quote only. Without a closing quote the rest of the text is
            // copied.
            while (i < in.size() && !(in.at(i) == c && (i + 1 >= in.size() || in.at(i + 1) != c)))
                i += in.at(i) == c ? 2 : 1;
            out.append(in.mid(start, i - start + 1));
        } else if (c == '-' && i + 1 < in.size() && in.at(i + 1) == '-') {
            const qsizetype end = in.indexOf('\n', i);
            const qsizetype stop = end < 0 ? in.size() : end;
            out.append(in.mid(i, stop - i));
            i = stop - 1;
        } else if (c == '/' && i + 1 < in.size() && in.at(i + 1) == '*') {
            const qsizetype end = in.indexOf("*/", i + 2);
            const qsizetype stop = end < 0 ? in.size() : end + 2;
            out.append(in.mid(i, stop - i));
            i = stop - 1;
        } else if (c == '$' && i + 1 < in.size()
                   && (in.at(i + 1) == '$' || isNameStart(in.at(i + 1)))) {
            // A dollar-quoted body ($$ … $$, $tag$ … $tag$), copied as it is.
            qsizetype tagEnd = i + 1;
            // The dollar is excluded by hand because isNameChar() accepts it, and here it ends the
            // tag. If no dollar closes the tag, as in "$abc ", this is no quoted body and the sign
            // is copied alone.
            while (tagEnd < in.size() && in.at(tagEnd) != '$' && isNameChar(in.at(tagEnd)))
                ++tagEnd;
            if (tagEnd >= in.size() || in.at(tagEnd) != '$') {
                out.append(c);
                continue;
            }
            const QByteArray tag = in.mid(i, tagEnd - i + 1);
            const qsizetype close = in.indexOf(tag, tagEnd + 1);
            const qsizetype stop = close < 0 ? in.size() : close + tag.size();
            out.append(in.mid(i, stop - i));
            i = stop - 1;
        } else if (c == '?' && names) {
            // Each ? becomes a parameter of its own with an empty name, numbered in order of
            // appearance. With a null names, as exec() passes, both ? and :name are left as they
            // are.
            names->append(QString());
            out.append('$').append(QByteArray::number(names->size()));
        } else if (c == ':' && i + 1 < in.size() && in.at(i + 1) == ':') {
            out.append("::"); // a cast
            // The second colon is consumed as well; otherwise x::date would be read on the next
            // turn as a parameter named date.
            ++i;
        } else if (c == ':' && names && i + 1 < in.size() && isNameStart(in.at(i + 1))) {
            qsizetype end = i + 1;
            while (end < in.size() && isNameChar(in.at(end)) && in.at(end) != '$')
                ++end;
            const QString name = QString::fromUtf8(in.mid(i + 1, end - i - 1));
            // A repeated name gets the number it already has: "a = :x OR b = :x" becomes "a = $1
            // OR b = $1", with a single entry in names.
            qsizetype index = names->indexOf(name);
            if (index < 0) {
                names->append(name);
                index = names->size() - 1;
            }
            out.append('$').append(QByteArray::number(index + 1));
            i = end - 1;
        } else if (isNameStart(c) && (i == 0 || !isNameChar(in.at(i - 1)))) {
            // A bare name: a declared one keeps its declared case, as the file's names are
            // matched whatever their case.
            qsizetype end = i + 1;
            while (end < in.size() && isNameChar(in.at(end)))
                ++end;
            const QByteArray word = in.mid(i, end - i);
            // The server folds bare names to lower case, so one declared with capitals is found
            // only when quoted in that spelling. The check before this branch that no name
            // character precedes the word keeps the e of 1e5 from being taken for a name.
            const auto it = declared.constFind(word.toLower());
            qualifyNewTable(in, i, out);
            if (word.compare("LIKE", Qt::CaseInsensitive) == 0) {
                // The program's LIKE, named with its schema: the server's own comes first in
                // the search path. "NOT LIKE" is its negator.
                qsizetype notStart = out.size();
                // The NOT has already been copied to out, so it is looked for there, behind any
                // blanks.
                while (notStart > 0
                       && (out.at(notStart - 1) == ' ' || out.at(notStart - 1) == '\n'
                           || out.at(notStart - 1) == '\t'))
                    --notStart;
                // The character before NOT must not belong to a name, or a longer word ending in
                // those letters would be cut.
                const bool negated = notStart >= 3
                        && out.mid(notStart - 3, 3).compare("NOT", Qt::CaseInsensitive) == 0
                        && (notStart == 3 || !isNameChar(out.at(notStart - 4)));
                if (negated) {
                    // Removes NOT and the blanks after it: "a NOT LIKE b" becomes "a
                    // OPERATOR(orventa.!~~) b".
                    out.truncate(notStart - 3);
                    out.append("OPERATOR(orventa.!~~)");
                } else {
                    out.append("OPERATOR(orventa.~~)");
                }
            } else if (it != declared.constEnd())
                out.append('"').append(it.value()).append('"');
            else
                out.append(word);
            i = end - 1;
        } else {
            out.append(c);
        }
    }
    return out;
}

PostgresDatabase::PostgresDatabase() = default;

PostgresDatabase::~PostgresDatabase()
{
    close();
}

void PostgresDatabase::open(const QString &connectionString, const QString &displayText,
                            const PasswordProvider &askPassword)
{
    // Opening again starts from nothing: the old connection, transaction flag and rights are gone
    // even if the new attempt fails.
    close();
    m_connectionString = connectionString.toUtf8();
    m_displayText = displayText;
    connectOnce({});
    // The first attempt goes without an extra password, so one that libpq finds by its own means
    // is enough. The user is asked once, and only when the server demanded a password and none was
    // at hand.
    if (PQstatus(m_conn) == CONNECTION_BAD && PQconnectionNeedsPassword(m_conn) && askPassword) {
        const QString password = askPassword(displayText);
        // A null string means the user cancelled, which is reported apart from a failed
        // connection.
        if (password.isNull()) {
            close();
            throw DataError(QStringLiteral("Подключение к базе данных «%1» отменено: пароль не "
                                           "введён.")
                                    .arg(displayText));
        }
        QByteArray utf8 = password.toUtf8();
        connectOnce(utf8);
        // Overwrites the encoded copy as soon as the attempt is over.
        utf8.fill('\0');
    }
    if (PQstatus(m_conn) == CONNECTION_BAD) {
        // The message belongs to the connection, so it is copied before close() frees it.
        const QString reason = QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
        close();
        throw DataError(QStringLiteral("Не удалось подключиться к серверу базы данных «%1»: %2")
                                .arg(displayText, reason),
                        DataError::Kind::ConnectionLost);
    }
    try {
        prepareSession();
    } catch (...) {
        // A connection whose session could not be set up is not kept: the object is either fully
        // open or closed.
        close();
        throw;
    }
}

void PostgresDatabase::connectOnce(const QByteArray &password)
{
    if (m_conn)
        PQfinish(m_conn);
    // The connection string is expanded as libpq reads it: a URI or keywords, sslmode and the
    // rest as the user gave them; the password, when asked for, only in the connection itself.
    const char *keywords[] = {"dbname", "client_encoding", "fallback_application_name",
                              password.isNull() ? nullptr : "password", nullptr};
    // libpq stops at the first null keyword, so without a password the arrays end after three
    // pairs. An entry after dbname overrides the same setting in the connection string; this keeps
    // the encoding at UTF-8, which all text handling here assumes.
    const char *values[] = {m_connectionString.constData(), "UTF8", "orventa",
                            password.isNull() ? nullptr : password.constData(), nullptr};
    m_conn = PQconnectdbParams(keywords, values, 1);
    // The server's notices (a cascade, a skipped object) are no message for the user.
    PQsetNoticeProcessor(
            m_conn, [](void *, const char *) {}, nullptr);
}

void PostgresDatabase::prepareSession()
{
    // A new connection has no transaction, and with the flag clear the statements below take the
    // path of ensureConnected(). All of this belongs to the server session, so it has to be
    // repeated after each reconnect.
    m_inTransaction = false;
    // A row another client holds locked fails after the same wait as a busy file does. The
    // server's own functions come first, before the program's tables in public (which only the
    // owner may create in), so that no function of the same name elsewhere takes their place.
    exec(QStringLiteral("SET lock_timeout = %1; LISTEN ").arg(LockTimeoutMs)
         + QLatin1String(ChangeChannel)
         + QStringLiteral("; SET search_path = pg_catalog, public, pg_temp"));
    m_writable.clear();
    m_readable.clear();
    m_programTables = false;
    // Lists the ordinary and partitioned tables found through the search path. A table counts as
    // writable only with all three rights, INSERT, UPDATE and DELETE.
    auto query = prepare(QStringLiteral(
            "SELECT c.relname, has_table_privilege(c.oid, 'INSERT')"
            " AND has_table_privilege(c.oid, 'UPDATE') AND has_table_privilege(c.oid, 'DELETE'),"
            " has_table_privilege(c.oid, 'SELECT')"
            " FROM pg_class c WHERE c.relkind IN ('r', 'p') AND pg_table_is_visible(c.oid)"));
    while (query->step()) {
        const QString name = query->text(0);
        if (query->int64(1))
            m_writable.insert(name.toLower());
        // Only tables the schema declares count here. m_programTables with an empty m_readable
        // means the tables exist but the account may read none, which throwResultError() reports
        // with noRightsText().
        if (Schema::table(name)) {
            m_programTables = true;
            if (query->int64(2))
                m_readable.insert(name.toLower());
        }
    }
    watchSocket();
}

void PostgresDatabase::watchSocket()
{
    // Replaced each time because a reconnect can give the connection another socket.
    m_notifier.reset();
    // Notifications that arrive while the program waits for the user; without an event loop
    // (orventa-cli) they are read with the next statement.
    if (!QAbstractEventDispatcher::instance() || PQsocket(m_conn) < 0)
        return;
    m_notifier = std::make_unique<QSocketNotifier>(PQsocket(m_conn), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] {
        if (!PQconsumeInput(m_conn)) {
            // The server went away: the next statement connects again.
            m_notifier->setEnabled(false);
            return;
        }
        readNotifications();
    });
}

void PostgresDatabase::close()
{
    // Rows still on the way are moved to m_keptRows first: a PGresult outlives its connection, so
    // a query in the middle of a stream can still read its rest.
    if (m_conn)
        settleRows();
    // The notifier goes before PQfinish() closes the socket it watches.
    m_notifier.reset();
    if (m_conn) {
        PQfinish(m_conn);
        m_conn = nullptr;
    }
    m_inTransaction = false;
    m_writable.clear();
    m_readable.clear();
    m_programTables = false;
}

void PostgresDatabase::readNotifications()
{
    // The server notifies the sender as well, so this session's own process number is used to
    // leave out its own changes. PQnotifies() returns only what has already been received; reading
    // the socket is up to the caller.
    const int self = PQbackendPID(m_conn);
    while (PGnotify *notify = PQnotifies(m_conn)) {
        if (notify->be_pid != self) {
            ++m_version;
            if (m_listener)
                m_listener(QString::fromUtf8(notify->extra));
        }
        PQfreemem(notify);
    }
}

const QString PostgresDatabase::LostInWindow
        = QStringLiteral("Действие не выполнено, несохранённые изменения остались в окне: "
                         "повторите действие, когда сервер снова будет доступен.");

const QString PostgresDatabase::LostInCommand
        = QStringLiteral("Команда не выполнена, база данных не изменена: повторите команду, "
                         "когда сервер снова будет доступен.");

void PostgresDatabase::throwLost(const QString &reason)
{
    // The server drops the transaction together with the connection. Clearing the flag lets the
    // next statement go through ensureConnected() and connect again.
    m_inTransaction = false;
    if (m_notifier)
        m_notifier->setEnabled(false);
    QString text = QStringLiteral("Нет связи с сервером базы данных «%1». ").arg(m_displayText)
            + LostInWindow;
    if (!reason.isEmpty())
        text += QStringLiteral(" (") + reason + u')';
    throw DataError(text, DataError::Kind::ConnectionLost);
}

void PostgresDatabase::ensureUsable()
{
    // Reconnecting inside a transaction would run the remaining statements without the earlier
    // ones, so there a lost connection is an error and not something to repair.
    if (!m_inTransaction)
        ensureConnected();
    else if (PQstatus(m_conn) != CONNECTION_OK)
        throwLost({});
}

void PostgresDatabase::ensureConnected()
{
    if (!m_conn)
        throw DataError(QStringLiteral("Нет соединения с базой данных"));
    // This is libpq's last known state and asks nothing of the server: a connection that has just
    // dropped passes here and fails in the statement itself.
    if (PQstatus(m_conn) == CONNECTION_OK)
        return;
    // Connects again with the parameters of the last attempt, a password entered by the user
    // included, so nobody is asked a second time.
    PQreset(m_conn);
    if (PQstatus(m_conn) != CONNECTION_OK)
        throwLost(QString::fromUtf8(PQerrorMessage(m_conn)).trimmed());
    // Others may have written while the connection was down.
    ++m_version;
    prepareSession();
}

void PostgresDatabase::throwResultError(PGresult *result)
{
    // Takes over the result, which may be null when libpq could not even produce one; the
    // connection's message is used then. Message and code are copied before PQclear() frees them.
    const QString native
            = QString::fromUtf8(result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY)
                                       : PQerrorMessage(m_conn))
                      .trimmed();
    const QByteArray state
            = result ? QByteArray(PQresultErrorField(result, PG_DIAG_SQLSTATE)) : QByteArray();
    PQclear(result);
    // These codes count as a lost connection even while libpq still reports it as good, because
    // the server has said it is going away or not accepting work.
    if (PQstatus(m_conn) == CONNECTION_BAD || state.startsWith("08") || state == "57P01"
        || state == "57P02" || state == "57P03")
        throwLost(native);
    DataError::Kind kind = DataError::Kind::Other;
    QString text;
    // Lock waits ended by lock_timeout, serialization failures and deadlocks: the same action can
    // succeed later, so they share the kind Busy.
    if (state == "55P03" || state == "40001" || state == "40P01") {
        kind = DataError::Kind::Busy;
        text = BusyText;
    } else if (state == "42501" || state == "25006") {
        kind = DataError::Kind::ReadOnly;
        text = m_programTables && m_readable.isEmpty() ? noRightsText() : ReadOnlyText;
    } else {
        if (state == "23503")
            kind = DataError::Kind::Reference;
        text = serverErrorText(state);
    }
    // The server's own words, in its language, after ours: for the administrator.
    if (!native.isEmpty())
        text += QStringLiteral(" (") + native + u')';
    throw DataError(text, kind);
}

QString PostgresDatabase::noRightsText() const
{
    return QStringLiteral("Нет прав на базу данных «%1»: учётной записи «%2» не выдана ни роль "
                          "%3 (чтение и печать), ни роль %4 (изменение данных). Обратитесь к "
                          "администратору базы данных.")
            .arg(m_displayText, QString::fromUtf8(m_conn ? PQuser(m_conn) : ""),
                 QLatin1String(Schema::ReaderRole), QLatin1String(Schema::EditorRole));
}

PGresult *PostgresDatabase::run(const QByteArray &sql, const std::vector<QByteArray> &values,
                                const std::vector<bool> &nulls, bool binaryResult)
{
    // libpq discards unread results when a new command starts, so a live stream has to be saved
    // before this statement.
    settleRows();
    ensureUsable();
    noteStatement(sql.constData());
    const StatementParameters parameters(values, nulls);
    // The null types let the server infer them and the null formats mean text parameters. The
    // caller owns the returned result.
    PGresult *result = PQexecParams(m_conn, sql.constData(), int(values.size()), nullptr,
                                    parameters.pointers.data(), parameters.lengths.data(), nullptr,
                                    binaryResult ? 1 : 0);
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
        throwResultError(result);
    // Notifications come along with replies, so each statement is a chance to pick them up;
    // without an event loop it is the main one.
    readNotifications();
    return result;
}

int PostgresDatabase::startRows(const QByteArray &sql, const std::vector<QByteArray> &values,
                                const std::vector<bool> &nulls)
{
    settleRows();
    ensureUsable();
    noteStatement(sql.constData());
    const StatementParameters parameters(values, nulls);
    // The values are copied into libpq's send buffer, so the parameters need not outlive this
    // call.
    if (!PQsendQueryParams(m_conn, sql.constData(), int(values.size()), nullptr,
                           parameters.pointers.data(), parameters.lengths.data(), nullptr, 1))
        throwResultError(nullptr);
    // Without the single-row mode the rows come as one result, which nextRows() hands over
    // as well.
    PQsetSingleRowMode(m_conn);
    // Numbers grow from 1 and 0 means no live stream, so a query holding an old number cannot
    // reach the rows of a newer one.
    m_liveStream = ++m_lastStream;
    return m_liveStream;
}

PGresult *PostgresDatabase::nextRows(int stream)
{
    PGresult *result = nullptr;
    // A stream is read from the connection while it is live and from memory once settleRows() has
    // put it aside. The caller sees no difference: null is the end either way, and each result
    // becomes the caller's.
    if (stream == m_liveStream) {
        result = PQgetResult(m_conn);
        if (!result) {
            endLiveStream();
            return nullptr;
        }
    } else {
        const auto kept = m_keptRows.find(stream);
        if (kept == m_keptRows.end())
            return nullptr;
        if (kept->empty()) {
            m_keptRows.erase(kept);
            return nullptr;
        }
        result = kept->front();
        kept->pop_front();
    }
    const ExecStatusType status = PQresultStatus(result);
    if (status == PGRES_SINGLE_TUPLE || status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK)
        return result;
    // The rest is cleared first so that the connection is idle when the error is thrown. The
    // failed result has already been taken out of the stream, so it is freed only once, by
    // throwResultError().
    dropRows(stream);
    throwResultError(result);
}

void PostgresDatabase::dropRows(int stream)
{
    if (stream == m_liveStream) {
        // The remaining rows are received and thrown away, not cancelled, so dropping a large
        // stream early still costs the time to fetch it.
        while (PGresult *result = PQgetResult(m_conn))
            PQclear(result);
        endLiveStream();
        return;
    }
    const auto kept = m_keptRows.find(stream);
    if (kept == m_keptRows.end())
        return;
    for (PGresult *result : *kept)
        PQclear(result);
    m_keptRows.erase(kept);
}

void PostgresDatabase::endLiveStream()
{
    // Cleared before the notifications are read: these may call the listener, and a statement it
    // runs must not find a stream that has already ended.
    m_liveStream = 0;
    readNotifications();
}

void PostgresDatabase::settleRows()
{
    if (!m_liveStream)
        return;
    // Everything unread is held in memory under the stream's number. With two rows left in stream
    // 3, three results are kept, the last being the empty closing one, and nextRows(3) hands them
    // out in order. A failed result is kept too and throws when its turn comes.
    std::deque<PGresult *> &kept = m_keptRows[m_liveStream];
    while (PGresult *result = PQgetResult(m_conn))
        kept.push_back(result);
    endLiveStream();
}

std::unique_ptr<Query> PostgresDatabase::prepare(const QString &sql, QStringList *tablesRead)
{
    if (tablesRead) {
        // The declared tables the text names: a table named and not read costs no more than a
        // needless reopen.
        tablesRead->clear();
        for (const TableDecl &table : Schema::tables()) {
            const QRegularExpression word(QStringLiteral("\\b%1\\b").arg(table.name),
                                          QRegularExpression::CaseInsensitiveOption);
            if (word.match(sql).hasMatch())
                tablesRead->append(table.name.toLower());
        }
    }
    // Nothing is sent yet, so an error in the statement shows at the first step() or column
    // question and not here.
    return std::make_unique<PostgresQuery>(*this, sql);
}

void PostgresDatabase::exec(const QString &sql)
{
    settleRows();
    ensureUsable();
    const QByteArray utf8 = toServerDialect(sql, nullptr);
    noteStatement(utf8.constData());
    // Unlike the parameter calls, PQexec() accepts several statements in one text, which
    // prepareSession() uses. Rows, if there are any, are discarded.
    PGresult *result = PQexec(m_conn, utf8.constData());
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK && status != PGRES_EMPTY_QUERY)
        throwResultError(result);
    PQclear(result);
    readNotifications();
}

void PostgresDatabase::beginWrite()
{
    exec(QStringLiteral("BEGIN"));
    // Set only after BEGIN has succeeded, so a connection found broken before it can still be
    // replaced; from here on it cannot.
    m_inTransaction = true;
}

void PostgresDatabase::beginRead()
{
    // All statements up to the end see one snapshot of the data, whatever others commit meanwhile.
    exec(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"));
    m_inTransaction = true;
}

void PostgresDatabase::commit()
{
    try {
        exec(QStringLiteral("COMMIT"));
    } catch (...) {
        // After a failed COMMIT no transaction is treated as open. The flag stays set while COMMIT
        // runs, so a lost connection is reported and not quietly replaced by one with nothing to
        // commit.
        m_inTransaction = false;
        throw;
    }
    m_inTransaction = false;
}

void PostgresDatabase::rollback()
{
    // The flag is cleared first and the command goes straight to libpq with its result ignored, so
    // a failed ROLLBACK neither throws nor reconnects. If the connection is gone, the server has
    // undone the transaction by itself.
    const bool was = m_inTransaction;
    m_inTransaction = false;
    if (m_conn)
        settleRows();
    if (was && m_conn && PQstatus(m_conn) == CONNECTION_OK)
        PQclear(PQexec(m_conn, "ROLLBACK"));
}

QString PostgresDatabase::returningKey(const QString &keyColumn) const
{
    // Begins with a space so that it can be appended to an INSERT. Quotes inside the name are
    // doubled, and insertedKey() reads the value from the first column of the first row.
    return QStringLiteral(" RETURNING \"")
            + QString(keyColumn).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

QHash<QString, QString> PostgresDatabase::columnTypes(const QString &table)
{
    auto query = prepare(QStringLiteral(
            "SELECT a.attname, format_type(a.atttypid, a.atttypmod) FROM pg_attribute a"
            " WHERE a.attrelid = to_regclass(:name) AND a.attnum > 0 AND NOT a.attisdropped"));
    // to_regclass() parses its argument as an identifier, so the name is quoted to keep its case.
    // An unknown table gives NULL there, hence no rows and an empty hash.
    query->bind(1, QString(u'"' + QString(table).replace(u'"', QStringLiteral("\"\"")) + u'"'));
    QHash<QString, QString> columns;
    while (query->step())
        columns.insert(query->text(0).toLower(), query->text(1));
    return columns;
}

bool PostgresDatabase::mayWrite(const QString &table) const
{
    // Answers from the rights read by the last prepareSession(); a grant made since then shows
    // only after the next connection.
    return m_writable.contains(table.toLower());
}

qint64 PostgresDatabase::dataVersion()
{
    // Notifications are delivered only between transactions, so inside one a round trip would
    // bring nothing and the known count is returned.
    if (m_conn && PQstatus(m_conn) == CONNECTION_OK && !m_inTransaction) {
        settleRows();
        // A round trip: the server hands over the notifications of every commit before it.
        PGresult *result = PQexec(m_conn, "");
        PQclear(result);
        // The round trip may itself have discovered that the connection is gone, so its state is
        // checked again.
        if (PQstatus(m_conn) == CONNECTION_OK)
            readNotifications();
    }
    return m_version;
}

QString PostgresDatabase::serverVersion() const
{
    const int v = m_conn ? PQserverVersion(m_conn) : 0;
    // The server number packs the major version times 10000 plus the minor one. Without a
    // connection the text is 0.0.
    return QStringLiteral("%1.%2").arg(v / 10000).arg(v % 10000);
}

// ---------------------------------------------------------------------------------------------
// COPY … FROM STDIN

namespace {

// Rows are sent in pieces of about this size: few calls into libpq, little memory.
constexpr qsizetype CopyChunkBytes = 256 * 1024;

// A cell's text as COPY's text format reads it: the column separator, line breaks and the
// backslash itself escaped, every other byte as it is.
void appendEscaped(QByteArray &out, const char *text, qsizetype bytes)
{
    // Bytes that need no escape are copied in runs, not one at a time. All four special characters
    // are ASCII, so none can occur inside a multi-byte UTF-8 character.
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes; ++i) {
        const char c = text[i];
        const char *escape = c == '\\' ? "\\\\"
                : c == '\t'            ? "\\t"
                : c == '\n'            ? "\\n"
                : c == '\r'            ? "\\r"
                                       : nullptr;
        if (!escape)
            continue;
        out.append(text + start, i - start);
        out.append(escape, 2);
        start = i + 1;
    }
    out.append(text + start, bytes - start);
}

} // namespace

std::unique_ptr<PostgresCopyIn> PostgresDatabase::copyIn(const QString &table,
                                                         const QStringList &columns)
{
    // The connection is the copy's from here on: a stream still being read keeps its rest.
    settleRows();
    // Until finish() or the destructor ends the copy, no other statement may use this connection.
    return std::make_unique<PostgresCopyIn>(*this, table, columns);
}

PostgresCopyIn::PostgresCopyIn(PostgresDatabase &db, const QString &table,
                               const QStringList &columns)
    : m_db(db)
{
    db.ensureUsable();
    QStringList names;
    for (const QString &column : columns)
        names.append(Database::quotedName(column));
    // This text does not pass through toServerDialect(), so the names are quoted here and must be
    // spelled as the server stores them.
    const QByteArray sql
            = QString(QStringLiteral("COPY ") + Database::quotedName(table) + QStringLiteral(" (")
                      + names.join(QStringLiteral(", ")) + QStringLiteral(") FROM STDIN"))
                      .toUtf8();
    db.noteStatement(sql.constData());
    PGresult *result = PQexec(db.m_conn, sql.constData());
    if (!result || PQresultStatus(result) != PGRES_COPY_IN)
        db.throwResultError(result);
    PQclear(result);
    // Set only when the server is ready for rows. If the constructor throws before this, no copy
    // is open to be ended.
    m_open = true;
    m_buffer.reserve(CopyChunkBytes + 1024);
}

PostgresCopyIn::~PostgresCopyIn()
{
    if (!m_open)
        return;
    // The server fails the COPY, and with it the transaction, which the caller rolls back.
    PQputCopyEnd(m_db.m_conn, "abandoned");
    // Reading until null leaves the connection ready for the ROLLBACK. A COPY_IN status would be
    // returned again and again, so it ends the loop.
    while (PGresult *result = PQgetResult(m_db.m_conn)) {
        const ExecStatusType status = PQresultStatus(result);
        PQclear(result);
        if (status == PGRES_COPY_IN)
            break;
    }
}

void PostgresCopyIn::separate()
{
    // A tab goes before every value but the first of a row: 5 and then NULL give "5", a tab and
    // "\N". The caller must append one value for each column, in the order given to copyIn().
    if (m_rowStarted)
        m_buffer.append('\t');
    m_rowStarted = true;
}

void PostgresCopyIn::appendNull()
{
    separate();
    // Cannot be confused with a text of the same two characters, because appendEscaped() doubles
    // that text's backslash.
    m_buffer.append("\\N", 2);
}

void PostgresCopyIn::appendInteger(qint64 value)
{
    separate();
    // The longest qint64 takes 20 characters with its sign. to_chars() writes no terminating zero,
    // so the length comes from the returned end.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    m_buffer.append(digits, end - digits);
}

void PostgresCopyIn::appendText(const char *utf8, qsizetype bytes)
{
    separate();
    appendEscaped(m_buffer, utf8, bytes);
}

void PostgresCopyIn::append(const StoredValue &value)
{
    switch (value.kind()) {
    case StoredValue::Kind::Null:
        appendNull();
        break;
    case StoredValue::Kind::Integer:
        appendInteger(value.integerValue());
        break;
    case StoredValue::Kind::Float: {
        const QByteArray text = QByteArray::number(value.realValue(), 'g', 17);
        appendText(text.constData(), text.size());
        break;
    }
    case StoredValue::Kind::Text:
        appendText(value.bytes().constData(), value.bytes().size());
        break;
    case StoredValue::Kind::Blob: {
        // bytea's hex input, its backslash escaped as any other.
        const QByteArray text = QByteArrayLiteral("\\x") + value.bytes().toHex();
        appendText(text.constData(), text.size());
        break;
    }
    }
}

void PostgresCopyIn::endRow()
{
    m_buffer.append('\n');
    m_rowStarted = false;
    // Checked only between rows, so the buffer may pass the limit by the length of the last row;
    // the reserve in the constructor leaves some room for that.
    if (m_buffer.size() >= CopyChunkBytes)
        send();
}

void PostgresCopyIn::send()
{
    if (m_buffer.isEmpty())
        return;
    if (PQputCopyData(m_db.m_conn, m_buffer.constData(), int(m_buffer.size())) != 1) {
        // The server ended the copy with an error, or the connection is gone: what finish()
        // throws says which.
        const QString reason = QString::fromUtf8(PQerrorMessage(m_db.m_conn)).trimmed();
        finish();
        throw DataError(reason);
    }
    m_buffer.clear();
}

qint64 PostgresCopyIn::finish()
{
    if (!m_open)
        throw DataError(QStringLiteral("Копирование записей на сервер уже завершено"));
    if (!m_buffer.isEmpty())
        PQputCopyData(m_db.m_conn, m_buffer.constData(), int(m_buffer.size()));
    m_buffer.clear();
    // Cleared before anything below can throw, so the destructor does not try to end the same copy
    // again.
    m_open = false;
    PQputCopyEnd(m_db.m_conn, nullptr);
    // The copy's own result, then nothing: the first failure is what the server said.
    PGresult *outcome = nullptr;
    // Results are read until null, even after the outcome is known, because the connection accepts
    // no new command before that.
    while (PGresult *result = PQgetResult(m_db.m_conn)) {
        const ExecStatusType status = PQresultStatus(result);
        if (!outcome && status != PGRES_COPY_IN) {
            outcome = result;
            continue;
        }
        PQclear(result);
        if (status == PGRES_COPY_IN)
            break; // cannot be: the copy was ended above
    }
    // throwResultError() takes over the outcome and also handles the null left when no result
    // came. Success is only COMMAND_OK, whose tag carries the number of rows stored.
    if (!outcome || PQresultStatus(outcome) != PGRES_COMMAND_OK)
        m_db.throwResultError(outcome);
    const qint64 rows = QByteArray(PQcmdTuples(outcome)).toLongLong();
    PQclear(outcome);
    m_db.readNotifications();
    return rows;
}
