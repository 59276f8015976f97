/*
 * Holds the engine-independent part of the data layer: building and comparing stored values,
 * binding a parameter by name through the engine's bind by position, and quoting names for SQL.
 */
#include "data/sql/Database.h"

#include "data/sql/DataError.h"

#include <cstring>

StoredValue StoredValue::integer(qint64 value)
{
    StoredValue v;
    v.m_kind = Kind::Integer;
    v.m_integer = value;
    return v;
}

StoredValue StoredValue::real(double value)
{
    StoredValue v;
    v.m_kind = Kind::Float;
    v.m_real = value;
    return v;
}

StoredValue StoredValue::text(QByteArray utf8)
{
    StoredValue v;
    v.m_kind = Kind::Text;
    v.m_bytes = std::move(utf8);
    return v;
}

StoredValue StoredValue::blob(QByteArray bytes)
{
    StoredValue v;
    v.m_kind = Kind::Blob;
    v.m_bytes = std::move(bytes);
    return v;
}

bool StoredValue::operator==(const StoredValue &other) const
{
    // The storage class counts as part of the value: integer 1 and float 1.0 differ.
    if (m_kind != other.m_kind)
        return false;
    switch (m_kind) {
    case Kind::Null:
        return true;
    case Kind::Integer:
        return m_integer == other.m_integer;
    // By this rule 0.0 and -0.0 differ, while a NaN equals another with the same bits, which ==
    // would deny.
    case Kind::Float:
        // Bit for bit: the same stored value, not an equal number.
        return std::memcmp(&m_real, &other.m_real, sizeof m_real) == 0;
    case Kind::Text:
    case Kind::Blob:
        return m_bytes == other.m_bytes;
    }
    return false;
}

Query::~Query() = default;

void Query::streamRows() { }

void Query::bind(const QString &name, const QVariant &value)
{
    // Positions start at 1, and the name must match exactly, without its colon: ":ID" finds
    // nothing and throws.
    for (int i = 1; i <= parameterCount(); ++i) {
        if (parameterName(i) == name) {
            bind(i, value);
            return;
        }
    }
    throw DataError(QStringLiteral("Параметр «%1» не найден в тексте запроса").arg(name));
}

QString Database::quotedName(const QString &name)
{
    // A quote inside the name is doubled so that it does not end the identifier: a"b becomes
    // "a""b". replace() edits in place, hence the copy.
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\""))
            + QLatin1Char('"');
}

Database::~Database() = default;
