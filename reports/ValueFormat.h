#pragma once

#include "reports/ReportTemplate.h"

#include <QLocale>
#include <QString>
#include <QVariant>

namespace Reports {

// The plain text form of a value: integers as integers; doubles in general form with up to 15
// significant digits, the locale's decimal separator and no group separator; strings as they
// are; dates, times and date-times in the locale's short form; Booleans as True and False; null
// (an invalid QVariant) as empty text.
QString plainText(const QVariant &value, const QLocale &locale = QLocale());

// The value written through a display format (see DisplayFormat). An empty format gives
// plainText(); null gives empty text; a value that is no number is written in its plain form.
// Throws ReportError for a format that the engine does not know.
QString formattedText(const QVariant &value, const DisplayFormat &format,
                      const QLocale &locale = QLocale());

// Throws ReportError unless formattedText() can apply the format.
void checkDisplayFormat(const DisplayFormat &format);

} // namespace Reports
