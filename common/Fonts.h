#pragma once

// The windows ask for Tahoma and the reports for Arial, neither of which a Linux machine has.
// Maps both names to metric-compatible free fonts with Cyrillic, so that text keeps the widths the
// layouts were made for. Call once, after the application object exists and before any window or
// report is laid out; calling it again does no harm.
void installFontSubstitutions();
