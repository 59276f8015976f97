#pragma once

// Dates, month names and decimal separators follow the system locale. A system with no locale
// configured (C or POSIX, as on a bare server) would print English month names and decimal points
// into Russian documents; there the program uses the Russian locale instead.
void useRussianLocaleWhenSystemHasNone();
