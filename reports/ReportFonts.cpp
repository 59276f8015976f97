#include "reports/ReportFonts.h"

#include "app/Fonts.h"

namespace Reports {

void installFontSubstitutions()
{
    // One table of substitutions for the windows and the reports, kept in app/Fonts.
    ::installFontSubstitutions();
}

} // namespace Reports
