/*
 * Converts one field's values between the forms they take: typed by a user, kept in the record,
 * stored in the database, shown as text. Input runs through setText or the other setters to
 * setValue, where coerce makes it the field's type or throws DataError, and only then does the
 * record take it. Reading goes the other way, from the record through value() to asStringOf.
 * fromStored is stricter than coerce: it refuses what the field cannot represent exactly, and
 * unreadableReason words the refusal. The Field holds no current value itself; that stays in the
 * record.
 */
#include "data/datasets/Field.h"

#include "data/engines/Sqlite.h"
#include "data/sql/DataError.h"
#include "text/Plural.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

bool isMaskInputChar(QChar c)
{
    // Input positions of the masks the program uses ("99/99/9999", "999-999-999-99").
    return c == u'9' || c == u'0' || c == u'#' || c == u'L' || c == u'l' || c == u'A' || c == u'a'
            || c == u'C' || c == u'c';
}

// Whether some but not all input positions of a masked text hold a character.
bool partlyFilled(const QString &text, const QString &mask)
{
    // One empty position is enough, so a wholly blank text counts too; setText has already made
    // that one null before it asks.
    for (qsizetype i = 0; i < mask.size(); ++i)
        if (isMaskInputChar(mask.at(i)) && (i >= text.size() || text.at(i) == u' '))
            return true;
    return false;
}

// Whether a text has the mask's length, a digit or a blank in each digit position and the mask's
// literal elsewhere: what a masked editor writes, and nothing longer.
bool fitsMask(const QString &text, const QString &mask)
{
    if (text.size() != mask.size())
        return false;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = text.at(i);
        if (isMaskInputChar(mask.at(i)) ? !(c == u' ' || c.isDigit()) : c != mask.at(i))
            return false;
    }
    return true;
}

// "6 цифр": how many digits a mask takes.
QString digitsOf(const QString &mask)
{
    const qint64 count = std::count_if(mask.begin(), mask.end(), isMaskInputChar);
    return QString::number(count) + u' ' + pluralForm(count, u"цифру", u"цифры", u"цифр");
}

// Whether a masked text holds nothing but the mask's literal characters and blanks.
bool onlyMaskLiterals(const QString &text, const QString &mask)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u' ')
            continue;
        // A character beyond the mask's end counts as typed. For "99/99/9999" the text "  /  /
        // " holds only literals, but a digit in the first position makes the result false.
        const bool inputPosition = i < mask.size() ? isMaskInputChar(mask.at(i)) : true;
        if (inputPosition)
            return false;
    }
    return true;
}

// A stored value as a message names it: the text in quotes (shortened), the number, or what
// kind of value it is when it cannot be shown.
QString describeStored(const StoredValue &stored)
{
    switch (stored.kind()) {
    case StoredValue::Kind::Null:
        return QStringLiteral("пусто");
    case StoredValue::Kind::Integer:
        return QString::number(stored.integerValue());
    case StoredValue::Kind::Float:
        return Field::formatFloat(stored.realValue());
    case StoredValue::Kind::Text: {
        // Tested before decoding, because fromUtf8 would quietly put replacement characters in
        // place of the bad bytes.
        if (!QByteArrayView(stored.bytes()).isValidUtf8())
            return QStringLiteral("текст в неверной кодировке (не UTF-8)");
        constexpr int Shown = 30;
        QString text = QString::fromUtf8(stored.bytes());
        if (text.size() > Shown)
            text = text.left(Shown) + QChar(0x2026);
        return QStringLiteral("«") + text + QStringLiteral("»");
    }
    case StoredValue::Kind::Blob:
        return QStringLiteral("двоичные данные (")
                + countOf(stored.bytes().size(), u"байт", u"байта", u"байт") + QLatin1Char(')');
    }
    return {};
}

// The time after a stored date when it is midnight: " 00:00", "T00:00:00", " 00:00:00.000".
bool isMidnight(QByteArrayView time)
{
    // The whole rest must match: " 00:00:00.000" does, "T00:00:01" or a time zone after the zeros
    // does not.
    static const QRegularExpression midnight(
            QRegularExpression::anchoredPattern(QStringLiteral("[ T]00:00(:00(\\.0+)?)?")));
    return midnight.match(QString::fromLatin1(time)).hasMatch();
}

constexpr qint64 Int32Min = std::numeric_limits<qint32>::min();
constexpr qint64 Int32Max = std::numeric_limits<qint32>::max();
constexpr qint64 Int64Min = std::numeric_limits<qint64>::min();
constexpr qint64 Int64Max = std::numeric_limits<qint64>::max();

// A double that is a whole number of the range, as that integer.
bool wholeNumber(double d, qint64 minimum, qint64 maximum, qint64 *n)
{
    // 2^63 is the first double beyond qint64; -2^63 is its smallest value.
    constexpr double Limit = 9223372036854775808.0;
    // The test is written as a negation so that NaN, for which both comparisons are false, is
    // refused. It must come before the cast, which is undefined for a double outside the qint64
    // range.
    if (!(d >= -Limit && d < Limit) || std::trunc(d) != d)
        return false;
    *n = qint64(d);
    // The number is already written when this range test fails, so callers may use it only after
    // true.
    return *n >= minimum && *n <= maximum;
}

} // namespace

Field::Field(Dataset *dataset, FieldRecord &record, int index, int slot, QString fieldName,
             FieldKind kind, FieldType type, int size)
    : m_dataset(dataset), m_record(record), m_fieldName(std::move(fieldName)), m_kind(kind),
      m_type(type), m_size(size), m_index(index), m_slot(slot)
{
    // AutoNumber starts with the 64-bit range, Integer with the 32-bit one: 3000000000 fits the
    // first and not the second.
    if (type == FieldType::AutoNumber)
        setRange(Int64Min, Int64Max);
    else if (type == FieldType::Integer)
        setRange(Int32Min, Int32Max);
}

void Field::setRange(qint64 minimum, qint64 maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
}

QString Field::name() const
{
    return m_record.name() + m_fieldName;
}

int Field::displayWidth() const
{
    if (m_displayWidth > 0)
        return m_displayWidth;
    switch (m_type) {
    case FieldType::Text:
        return m_size > 0 ? m_size : 20;
    case FieldType::Date:
        return 10;
    case FieldType::Boolean:
        return 5;
    default:
        return 10;
    }
}

void Field::setDisplayValues(const QString &values)
{
    m_displayValues = values;
    // The first text stands for true, the second for false; booleanText and coerce use them only
    // when there are exactly two.
    m_booleanTexts = values.split(QLatin1Char(';'));
}

bool Field::isNumeric() const
{
    return m_type == FieldType::AutoNumber || m_type == FieldType::Integer
            || m_type == FieldType::Float;
}

// The names are only kept here. DerivedCells::lookupLink finds the key field and the columns
// later, and a wrong name shows as a DataError there.
void Field::setLookup(Dataset *lookupDataset, const QString &keyFields,
                      const QString &lookupKeyFields, const QString &lookupResultField)
{
    m_lookupDataset = lookupDataset;
    m_keyFields = keyFields;
    m_lookupKeyFields = lookupKeyFields;
    m_lookupResultField = lookupResultField;
}

QVariant Field::value() const
{
    return m_record.activeValue(this);
}

double Field::asFloat() const
{
    const QVariant v = value();
    return v.isValid() ? v.toDouble() : 0.0;
}

QString Field::asString() const
{
    // A stored text is read from the row store without a QVariant.
    if (m_kind == FieldKind::Data && m_type == FieldType::Text) {
        const QString *text = nullptr;
        if (m_record.activeStoredText(this, &text))
            return text ? *text : QString();
    }
    return asStringOf(value());
}

qint64 Field::asInteger() const
{
    if (m_kind == FieldKind::Data
        && (m_type == FieldType::Integer || m_type == FieldType::AutoNumber)) {
        qint64 n = 0;
        if (m_record.activeStoredInteger(this, &n))
            return n;
    }
    const QVariant v = value();
    return v.isValid() ? v.toLongLong() : 0;
}

bool Field::asBoolean() const
{
    const QVariant v = value();
    return v.isValid() && v.toBool();
}

QDate Field::asDate() const
{
    return value().toDate();
}

void Field::setValue(const QVariant &value)
{
    // coerce runs before the record is called, so a value that throws leaves the record as it was.
    m_record.setActiveValue(this, coerce(value));
}

void Field::setAsString(const QString &text)
{
    // An empty text means null for every type, Text included.
    if (text.isEmpty()) {
        setValue(QVariant());
        return;
    }
    setValue(text);
}

void Field::setAsFloat(double value)
{
    setValue(value);
}

void Field::setText(const QString &text)
{
    // Comes first, since an untouched mask such as "  /  /    " would otherwise be reported as a
    // wrong date or as half filled instead of clearing the field.
    if (!m_editMask.isEmpty() && onlyMaskLiterals(text, m_editMask)) {
        setValue(QVariant());
        return;
    }
    if (m_type == FieldType::Date) {
        const QString format = shortDateEditFormat();
        const QDate date = QDate::fromString(text, format);
        if (!date.isValid()) {
            // The message shows the format in Russian letters: "dd.MM.yyyy" becomes "ДД.ММ.ГГГГ".
            throw DataError(QStringLiteral("«%1» — неверная дата. Введите дату в виде %2.")
                                    .arg(text,
                                         format.toUpper()
                                                 .replace(QLatin1Char('D'), QStringLiteral("Д"))
                                                 .replace(QLatin1Char('M'), QStringLiteral("М"))
                                                 .replace(QLatin1Char('Y'), QStringLiteral("Г"))));
        }
        setValue(date);
        return;
    }
    if (m_type == FieldType::Text) {
        // A number typed into a mask (the passport's, insurance and taxpayer numbers) has all
        // its digits, and no more; the message names the field, as the user may have typed
        // into another one than meant.
        const QString pattern = QString(m_editMask).replace(QLatin1Char('9'), QLatin1Char('0'));
        // The shape is checked before completeness, so each mistake gets its own message: for the
        // mask "999-999", "12-345" is too short and fails here, while "12 -345" fits and is
        // refused by partlyFilled below.
        if (!m_editMask.isEmpty() && !fitsMask(text, m_editMask)) {
            throw DataError(
                    QStringLiteral("%1: «%2» — не подходит к образцу %3: введите %4.")
                            .arg(displayLabel(), text.trimmed(), pattern, digitsOf(m_editMask)));
        }
        if (!m_editMask.isEmpty() && partlyFilled(text, m_editMask)) {
            throw DataError(QStringLiteral("%1: «%2» — введены не все цифры. Заполните поле "
                                           "полностью по образцу %3.")
                                    .arg(displayLabel(), text.trimmed(), pattern));
        }
        setAsString(text);
        return;
    }
    if (text.trimmed().isEmpty()) {
        setValue(QVariant());
        return;
    }
    setValue(text);
}

// Returns a value of the field's type, or an invalid QVariant for null, and throws DataError when
// the conversion fails. The first switch passes on what needs no work; what breaks out of it is
// converted by the second.
QVariant Field::coerce(const QVariant &value) const
{
    if (!value.isValid() || value.isNull())
        return {};
    // Already of the field's type: nothing to convert (the common case, worth a fast path).
    const int id = value.typeId();
    switch (m_type) {
    case FieldType::AutoNumber:
    case FieldType::Integer:
        if (id == QMetaType::LongLong) {
            const qint64 n = value.toLongLong();
            // A number out of range is not refused here but goes on to the second switch, which
            // throws with the limits in the message.
            if (n >= m_minimum && n <= m_maximum)
                return value;
        }
        break;
    case FieldType::Text:
        if (id == QMetaType::QString)
            return value;
        break;
    case FieldType::Date:
        if (id == QMetaType::QDate)
            return value.toDate().isValid() ? value : QVariant();
        break;
    case FieldType::Boolean:
        if (id == QMetaType::Bool)
            return value;
        break;
    case FieldType::Float:
        if (id == QMetaType::Double)
            return value;
        break;
    }
    switch (m_type) {
    case FieldType::AutoNumber:
    case FieldType::Integer: {
        bool ok = false;
        qint64 n = 0;
        if (value.typeId() == QMetaType::QString) {
            const QString s = value.toString().trimmed();
            // The default locale is tried first, then the plain C form, so a number with the
            // locale's group separators is read too.
            n = QLocale().toLongLong(s, &ok);
            if (!ok)
                n = s.toLongLong(&ok);
        } else if (value.typeId() == QMetaType::Double) {
            // A fraction is not rounded away: 2.0 gives 2, and 2.5 throws.
            ok = wholeNumber(value.toDouble(), Int64Min, Int64Max, &n);
        } else {
            n = value.toLongLong(&ok);
        }
        if (!ok)
            throw DataError(
                    QStringLiteral("«%1» — недопустимое целое число").arg(value.toString()));
        if (n < m_minimum || n > m_maximum)
            throw DataError(QStringLiteral("«%1» — число вне допустимых пределов: от %2 до %3")
                                    .arg(value.toString())
                                    .arg(m_minimum)
                                    .arg(m_maximum));
        return n;
    }
    case FieldType::Text:
        return value.toString();
    case FieldType::Date: {
        if (value.typeId() == QMetaType::QDate)
            return value.toDate().isValid() ? value : QVariant();
        // The time is dropped whatever it is, while fromStored accepts midnight only.
        if (value.typeId() == QMetaType::QDateTime)
            return value.toDateTime().date();
        const QString s = value.toString().trimmed();
        // Ten characters are enough for an ISO date, so "2024-03-05 14:30" gives 5 March.
        // "05.03.2024" fails here and is left to the locale's form below.
        QDate d = QDate::fromString(s.left(10), Qt::ISODate);
        if (!d.isValid())
            d = QDate::fromString(s, shortDateEditFormat());
        if (!d.isValid())
            throw DataError(QStringLiteral("«%1» — неверная дата").arg(s));
        return d;
    }
    case FieldType::Boolean: {
        if (value.typeId() == QMetaType::QString) {
            const QString s = value.toString().trimmed();
            const QStringList &names = m_booleanTexts;
            // The field's own texts win over the general ones and must match in case: with "0;1"
            // as display values, "0" is true.
            if (names.size() == 2 && s == names.at(0))
                return true;
            if (names.size() == 2 && s == names.at(1))
                return false;
            if (s.compare(u"true", Qt::CaseInsensitive) == 0 || s == u"1")
                return true;
            if (s.compare(u"false", Qt::CaseInsensitive) == 0 || s == u"0")
                return false;
            throw DataError(QStringLiteral("«%1» — недопустимое логическое значение").arg(s));
        }
        return value.toBool();
    }
    case FieldType::Float: {
        bool ok = false;
        double d = 0;
        if (value.typeId() == QMetaType::QString) {
            const QString s = value.toString().trimmed();
            // With a Russian locale "1,5" is read by the first attempt and "1.5" by the second.
            d = QLocale().toDouble(s, &ok);
            if (!ok)
                d = s.toDouble(&ok);
        } else {
            d = value.toDouble(&ok);
        }
        if (!ok)
            throw DataError(QStringLiteral("«%1» — недопустимое число").arg(value.toString()));
        return d;
    }
    }
    return value;
}

// Strict reading of a stored value: one that would have to be rounded or reinterpreted is refused.
// Null comes back both for a stored null and for a refused value, so the caller must look at
// *readable to tell them apart.
QVariant Field::fromStored(const StoredValue &stored, bool *readable) const
{
    using Kind = StoredValue::Kind;
    *readable = true;
    const Kind kind = stored.kind();
    if (kind == Kind::Null)
        return {};
    switch (m_type) {
    case FieldType::AutoNumber:
    case FieldType::Integer: {
        qint64 n = 0;
        if (kind == Kind::Integer && stored.integerValue() >= m_minimum
            && stored.integerValue() <= m_maximum)
            return stored.integerValue();
        // A whole number stored as a real is taken: 5.0 gives 5, while 5.5 is unreadable.
        if (kind == Kind::Float && wholeNumber(stored.realValue(), m_minimum, m_maximum, &n))
            return n;
        break;
    }
    case FieldType::Boolean:
        if (kind == Kind::Integer && (stored.integerValue() == 0 || stored.integerValue() == 1))
            return stored.integerValue() == 1;
        if (kind == Kind::Float && (stored.realValue() == 0 || stored.realValue() == 1))
            return stored.realValue() == 1;
        break;
    case FieldType::Text:
        if (kind == Kind::Text && QByteArrayView(stored.bytes()).isValidUtf8())
            return QString::fromUtf8(stored.bytes());
        break;
    case FieldType::Date: {
        const QByteArray &text = stored.bytes();
        qint64 julianDay = 0;
        // The first ten bytes must be a date and the rest, if any, midnight: "2024-03-05T00:00:00"
        // is read, "2024-03-05 14:30" is not. A shorter text is refused by parseStoredDate, so
        // sliced(10) is reached only with ten bytes or more.
        if (kind == Kind::Text
            && parseStoredDate(text.constData(), qMin(text.size(), 10), &julianDay)
            && (text.size() == 10 || isMidnight(QByteArrayView(text).sliced(10))))
            return QDate::fromJulianDay(julianDay);
        break;
    }
    case FieldType::Float:
        if (kind == Kind::Float)
            return stored.realValue();
        // An integer beyond 2^53 that a double would round is not shown rounded.
        if (kind == Kind::Integer) {
            const double d = double(stored.integerValue());
            qint64 back = 0;
            // Converted back to compare: 9007199254740993 becomes 9007199254740992 as a double and
            // is refused. wholeNumber also guards the cast back, as the largest qint64 rounds up
            // to 2^63.
            if (wholeNumber(d, Int64Min, Int64Max, &back) && back == stored.integerValue())
                return d;
        }
        break;
    }
    *readable = false;
    return {};
}

// A looked-up value follows the rules for stored ones, but the readable flag is dropped: a real
// 2.5 looked up by an Integer field is simply null, with no error.
QVariant Field::fromLookupTable(const QVariant &value) const
{
    bool readable = false;
    switch (value.typeId()) {
    case QMetaType::LongLong:
        return fromStored(StoredValue::integer(value.toLongLong()), &readable);
    case QMetaType::Double:
        return fromStored(StoredValue::real(value.toDouble()), &readable);
    case QMetaType::QString:
        if (m_type == FieldType::Text)
            return value;
        return fromStored(StoredValue::text(value.toString().toUtf8()), &readable);
    default:
        return {};
    }
}

QString Field::unreadableReason(const StoredValue &stored) const
{
    QString expected;
    switch (m_type) {
    case FieldType::AutoNumber:
    case FieldType::Integer:
        // Expects a value that fromStored refused, so a whole number here can only be out of
        // range.
        if (stored.kind() == StoredValue::Kind::Integer
            || (stored.kind() == StoredValue::Kind::Float
                && std::trunc(stored.realValue()) == stored.realValue())) {
            const bool below = stored.kind() == StoredValue::Kind::Integer
                    ? stored.integerValue() < m_minimum
                    : stored.realValue() < 0;
            expected = below
                    ? QStringLiteral("меньше наименьшего допустимого числа %1").arg(m_minimum)
                    : QStringLiteral("больше наибольшего допустимого числа %1").arg(m_maximum);
        } else {
            expected = QStringLiteral("не целое число");
        }
        break;
    case FieldType::Boolean:
        expected = QStringLiteral("не логическое значение (1 или 0)");
        break;
    case FieldType::Text:
        // A text is refused only for its encoding, and describeStored already says so.
        if (stored.kind() == StoredValue::Kind::Text)
            return describeStored(stored);
        expected = QStringLiteral("не текст");
        break;
    case FieldType::Date:
        expected = QStringLiteral("не дата в виде ГГГГ-ММ-ДД");
        break;
    case FieldType::Float:
        expected = QStringLiteral("не число");
        break;
    }
    return describeStored(stored) + QStringLiteral(" — ") + expected;
}

bool Field::parseStoredDate(const char *text, qsizetype bytes, qint64 *julianDay)
{
    // The length is tested before any character is read, so a short text is not read past its end.
    if (bytes != 10 || text[4] != '-' || text[7] != '-')
        return false;
    auto digits = [&](int from, int count, int *out) {
        int v = 0;
        for (int i = from; i < from + count; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return false;
            v = v * 10 + (text[i] - '0');
        }
        *out = v;
        return true;
    };
    int y, m, d;
    if (!digits(0, 4, &y) || !digits(5, 2, &m) || !digits(8, 2, &d))
        return false;
    // QDate knows the calendar: "2023-02-29" has the right shape but is refused here, and
    // *julianDay stays untouched.
    const QDate date(y, m, d);
    if (!date.isValid())
        return false;
    *julianDay = date.toJulianDay();
    return true;
}

// Integers and floats are written without group separators, and a date in the form setText parses,
// so a date shown for editing can be entered again unchanged.
QString Field::asStringOf(const QVariant &value) const
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (m_type) {
    case FieldType::AutoNumber:
    case FieldType::Integer:
        return QString::number(value.toLongLong());
    case FieldType::Text:
        return value.toString();
    case FieldType::Date:
        return value.toDate().toString(shortDateEditFormat());
    case FieldType::Boolean:
        return booleanText(value.toBool());
    case FieldType::Float:
        return formatFloat(value.toDouble());
    }
    return value.toString();
}

const QString &Field::booleanText(bool value) const
{
    if (m_booleanTexts.size() == 2)
        return value ? m_booleanTexts.at(0) : m_booleanTexts.at(1);
    // Static because a reference is returned; a reference to the field's own texts holds only
    // until setDisplayValues replaces them.
    static const QString trueText = QStringLiteral("True");
    static const QString falseText = QStringLiteral("False");
    return value ? trueText : falseText;
}

QString Field::displayTextOf(const QVariant &value) const
{
    if (!value.isValid() || value.isNull())
        return {};
    // The only display format told apart here; with another one the date comes out in the edit
    // form.
    if (m_type == FieldType::Date && m_displayFormat == u"dddddd")
        return QLocale().toString(value.toDate(), longDateFormat());
    return asStringOf(value);
}

QString Field::editTextOf(const QVariant &value) const
{
    return asStringOf(value);
}

QString Field::longDateFormat(const QLocale &locale)
{
    QString format = locale.dateFormat(QLocale::LongFormat);
    // The long date format of the system without the weekday: "d MMMM yyyy 'г'.".
    static const QRegularExpression trailingDay(QStringLiteral("[,\\s]*\\bd{3,4}\\b"));
    static const QRegularExpression leadingDay(QStringLiteral("^\\s*d{3,4}\\b[,\\s]*"));
    // The leading weekday is tried first, because the trailing pattern would match it too and
    // leave its comma: "dddd, d MMMM yyyy" would become ", d MMMM yyyy". A single d, the day of
    // the month, has too few letters for either pattern.
    if (format.contains(leadingDay))
        format.remove(leadingDay);
    else
        format.remove(trailingDay);
    return format.trimmed();
}

// Takes from the locale only the order of day, month and year and the separator, and writes the
// parts at full width: "M/d/yy" gives the order mdy and "/", hence "MM/dd/yyyy".
QString Field::shortDateEditFormat(const QLocale &locale)
{
    const QString shortFormat = locale.dateFormat(QLocale::ShortFormat);
    QString order;
    QChar separator;
    for (const QChar c : shortFormat) {
        const QChar lower = c.toLower();
        if (lower == u'd' || lower == u'm' || lower == u'y') {
            if (!order.contains(lower))
                order.append(lower);
        } else if (separator.isNull() && !order.isEmpty() && c != u'\'') {
            separator = c;
        }
    }
    // A format lacking one of the three parts falls back to day, month, year, so the result has
    // all of them.
    if (order.size() != 3)
        order = QStringLiteral("dmy");
    if (separator.isNull() || separator.isSpace())
        separator = u'.';
    QStringList parts;
    for (const QChar c : order)
        parts.append(c == u'd'           ? QStringLiteral("dd")
                             : c == u'm' ? QStringLiteral("MM")
                                         : QStringLiteral("yyyy"));
    return parts.join(separator);
}

QString Field::formatFloat(double value, const QLocale &locale)
{
    QLocale plain = locale;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    // Fifteen significant digits hide the noise of binary fractions: 0.1 + 0.2 comes out as 0.3,
    // not 0.30000000000000004. Without group separators 1234567.5 keeps one run of digits before
    // the decimal sign.
    return plain.toString(value, 'g', 15);
}
