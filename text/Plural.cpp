/*
 * Chooses a word form by the last digits of the count, ignoring its sign.
 */
#include "text/Plural.h"

QString pluralForm(qint64 count, const char16_t *one, const char16_t *few, const char16_t *many)
{
    const qint64 n = count < 0 ? -count : count;
    const qint64 lastTwo = n % 100, last = n % 10;
    // The teens are tested first: 112 ends in 2 but has lastTwo 12, so it takes many, while 22
    // reaches few.
    const char16_t *word = (lastTwo >= 11 && lastTwo <= 14) ? many
            : last == 1                                     ? one
            : (last >= 2 && last <= 4)                      ? few
                                                            : many;
    return QString::fromUtf16(word);
}

QString countOf(qint64 count, const char16_t *one, const char16_t *few, const char16_t *many)
{
    return QString::number(count) + QLatin1Char(' ') + pluralForm(count, one, few, many);
}
