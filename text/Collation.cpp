/*
 * Each call builds a new collator, so changing one leaves the others alone.
 */
#include "text/Collation.h"

#include <QLocale>

QCollator russianCollator()
{
    QCollator collator(QLocale(QLocale::Russian, QLocale::Russia));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    return collator;
}
