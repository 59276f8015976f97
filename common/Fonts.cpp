#include "common/Fonts.h"

#include <QFont>
#include <QStringList>

void installFontSubstitutions()
{
    // Arial: Liberation Sans is metric-compatible with it (same advance widths).
    //
    // Tahoma has no free metric clone. Liberation Sans is the closer of the two installed
    // families: "Подсистема" at 19 px is 104 px wide in Tahoma, 107 px in Liberation Sans and
    // 121 px in DejaVu Sans, which is as wide as Verdana, Tahoma's wide sibling. DejaVu Sans stays
    // as the fallback for characters Liberation Sans lacks.
    const QStringList sans{QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")};
    for (const QString &family : {QStringLiteral("Tahoma"), QStringLiteral("Arial")}) {
        if (QFont::substitutes(family) != sans) {
            QFont::removeSubstitutions(family);
            QFont::insertSubstitutions(family, sans);
        }
    }
}
