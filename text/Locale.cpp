/*
 * Replaces Qt's process-wide default; QLocale objects constructed earlier keep their own locale.
 */
#include "text/Locale.h"

#include <QLocale>

void useRussianLocaleWhenSystemHasNone()
{
    if (QLocale::system().language() == QLocale::C)
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
}
