#pragma once

namespace Reports {

// The templates ask for Arial, which a Linux machine does not have: maps it to the
// metric-compatible Liberation Sans, so that texts keep the widths the templates were drawn for.
// The program and orventa-cli call this once at start-up, after the application object exists
// and before any report is prepared or painted; calling it again does no harm.
void installFontSubstitutions();

} // namespace Reports
