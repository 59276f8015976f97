/*
 * Turns report values into text, either in a plain form chosen by the variant's type or through a
 * printf-like display format. formattedText() parses the format into a NumberSpec, converts the
 * value to a double and lets applySpec() build the number, pad it and put the literal text around
 * it. A value that does not convert falls back to plainText(). checkDisplayFormat() runs the same
 * parser and drops the result. Nothing is kept between calls: a format is parsed anew for each
 * value.
 */
#include "reports/ValueFormat.h"

#include "reports/ReportError.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cmath>

namespace Reports {

namespace {

struct NumberSpec
{
    QString prefix;
    QString suffix;
    bool leftJustify = false;
    bool zeroPad = false;
    // The least length of the number itself; prefix and suffix are not counted.
    int width = 0;
    // -1 means that the format names no precision, which lets applySpec() tell "%f" (two decimals)
    // from "%.0f" or "%.f" (none).
    int precision = -1;
    char conversion = 0;
};

QString unescapePercents(const QString &text)
{
    QString out = text;
    return out.replace(QLatin1String("%%"), QLatin1String("%"));
}

// "%[-][0][width][.precision]conversion" with literal text around it.
NumberSpec parseSpec(const QString &format)
{
    NumberSpec spec;
    qsizetype i = 0;
    for (; i < format.size(); ++i) {
        if (format.at(i) != u'%')
            continue;
        // A "%%" pair is literal text. Stepping over both characters keeps the second one from
        // being taken for the start of the conversion.
        if (i + 1 < format.size() && format.at(i + 1) == u'%') {
            ++i;
            continue;
        }
        break;
    }
    // The lambda only throws; its declared return type is there so that "return fail();" fits a
    // function returning a NumberSpec.
    const auto fail = [&format]() -> NumberSpec {
        throw ReportError(QStringLiteral("Неизвестный формат отображения \"%1\"").arg(format));
    };
    if (i >= format.size())
        return fail();
    // The part before the conversion can hold only doubled percents, so "5%% of %d" gets the
    // prefix "5% of ".
    spec.prefix = unescapePercents(format.left(i));
    ++i;
    // Flags come in any order and may repeat. A leading zero is taken here and not as part of the
    // width: "%05d" gives zeroPad and width 5.
    while (i < format.size() && (format.at(i) == u'-' || format.at(i) == u'0')) {
        if (format.at(i) == u'-')
            spec.leftJustify = true;
        else
            spec.zeroPad = true;
        ++i;
    }
    while (i < format.size() && format.at(i).isDigit())
        spec.width = spec.width * 10 + format.at(i++).digitValue();
    if (i < format.size() && format.at(i) == u'.') {
        ++i;
        spec.precision = 0;
        while (i < format.size() && format.at(i).isDigit())
            spec.precision = spec.precision * 10 + format.at(i++).digitValue();
    }
    if (i >= format.size())
        return fail();
    // Capital letters count as small ones. A character outside Latin-1 becomes 0 here and is
    // refused by the test below.
    const char conversion = format.at(i).toLower().toLatin1();
    if (conversion != 'd' && conversion != 'f' && conversion != 'e' && conversion != 'g'
        && conversion != 'n')
        return fail();
    spec.conversion = conversion;
    spec.suffix = unescapePercents(format.mid(i + 1));
    if (spec.suffix.contains(u'%'))
        return fail();
    return spec;
}

// Numbers and Booleans (1 or 0) convert directly, while a string must be a number in full. Other
// types, dates among them, return false, and formattedText() then writes the plain form.
bool toNumber(const QVariant &value, double *number)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        *number = value.toDouble();
        return true;
    case QMetaType::QString: {
        bool ok = false;
        *number = value.toString().toDouble(&ok);
        // C notation goes first, so "1.5" means the same under every locale. "1,5" fails there and
        // is read as 1.5 only if the application's default locale has a decimal comma; the locale
        // given to formattedText() plays no part.
        if (!ok)
            *number = QLocale().toDouble(value.toString(), &ok);
        return ok;
    }
    default:
        return false;
    }
}

// Expects bare digits. A separator goes in wherever the count of digits still to come is a
// multiple of three: for "1234567" that is before index 1 (six left) and index 4 (three left),
// giving 1, 234 and 567.
QString groupThousands(const QString &digits, QChar separator)
{
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += separator;
        out += digits.at(i);
    }
    return out;
}

QString applySpec(const NumberSpec &spec, double number, QChar decimalPoint, const QLocale &locale)
{
    QString body;
    switch (spec.conversion) {
    case 'd': {
        const qint64 whole = qRound64(number);
        body = QString::number(std::abs(whole));
        // Precision is the least count of digits here. The sign is added afterwards, so "%.3d"
        // turns -7 into "-007".
        if (spec.precision > 0)
            body = body.rightJustified(spec.precision, u'0');
        if (whole < 0)
            body.prepend(u'-');
        break;
    }
    case 'f':
        body = QString::number(number, 'f', spec.precision < 0 ? 2 : spec.precision);
        break;
    case 'e':
        body = QString::number(number, 'e', spec.precision < 0 ? 15 : spec.precision);
        break;
    case 'g':
        body = QString::number(number, 'g', spec.precision < 0 ? 15 : spec.precision);
        break;
    case 'n': {
        // The sign is left off until the digits are grouped; counted as a digit, it would put a
        // separator right behind the minus of -123456.
        body = QString::number(std::abs(number), 'f', spec.precision < 0 ? 2 : spec.precision);
        const qsizetype point = body.indexOf(u'.');
        const QString whole = point < 0 ? body : body.left(point);
        body = groupThousands(whole, locale.groupSeparator().at(0))
                + (point < 0 ? QString() : body.mid(point));
        if (number < 0)
            body.prepend(u'-');
        break;
    }
    }
    // A value that rounds to zero prints without a sign.
    if (body.startsWith(u'-')) {
        // For example, -0.004 with two decimals arrives as "-0.00" and leaves as "0.00".
        bool allZero = true;
        for (const QChar c : body) {
            if (c.isDigit() && c != u'0')
                allZero = false;
        }
        if (allZero)
            body.remove(0, 1);
    }
    if (spec.conversion != 'd')
        body.replace(u'.', decimalPoint);
    if (body.size() < spec.width) {
        if (spec.leftJustify)
            body = body.leftJustified(spec.width, u' ');
        else if (spec.zeroPad && spec.conversion != 'n') {
            // The sign is taken off before the zeros go in and put back in front: "-5" at width 4
            // becomes "-005", not "00-5".
            const bool negative = body.startsWith(u'-');
            body = body.mid(negative ? 1 : 0).rightJustified(spec.width - (negative ? 1 : 0), u'0');
            if (negative)
                body.prepend(u'-');
        } else {
            body = body.rightJustified(spec.width, u' ');
        }
    }
    return spec.prefix + body + spec.suffix;
}

} // namespace

QString plainText(const QVariant &value, const QLocale &locale)
{
    if (!value.isValid() || value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        return QString::number(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QString::number(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float: {
        double number = value.toDouble();
        if (number == 0.0)
            number = 0.0; // no "-0"
        // The options are changed on a copy, and the caller's other number options stay in force.
        QLocale plain = locale;
        plain.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
        return plain.toString(number, 'g', 15);
    }
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate:
        return locale.toString(value.toDate(), QLocale::ShortFormat);
    case QMetaType::QTime:
        return locale.toString(value.toTime(), QLocale::ShortFormat);
    case QMetaType::QDateTime:
        return locale.toString(value.toDateTime(), QLocale::ShortFormat);
    default:
        return value.toString();
    }
}

// The parser's exception is the whole answer; an empty format passes because it means the plain
// form.
void checkDisplayFormat(const DisplayFormat &format)
{
    if (!format.isEmpty())
        parseSpec(format.format);
}

QString formattedText(const QVariant &value, const DisplayFormat &format, const QLocale &locale)
{
    if (format.isEmpty())
        return plainText(value, locale);
    // Null is settled before parsing, so a bad format goes unnoticed for a null value, while for
    // any other value, text included, it throws.
    if (!value.isValid() || value.isNull())
        return QString();
    const NumberSpec spec = parseSpec(format.format);
    double number = 0.0;
    if (!toNumber(value, &number))
        return plainText(value, locale);
    const QChar point = format.decimalSeparator.isNull() ? locale.decimalPoint().at(0)
                                                         : format.decimalSeparator;
    return applySpec(spec, number, point, locale);
}

} // namespace Reports
