#pragma once

#include <QString>

// The Russian word for a count that follows the number: its forms for one (1, 21, 101), a few (2-4,
// 22-24) and many (0, 5-20, 25-30, 111-114). pluralForm(2, u"байт", u"байта", u"байт") is
// "байта"; countOf() puts the number before it: "2 байта".
QString pluralForm(qint64 count, const char16_t *one, const char16_t *few, const char16_t *many);
QString countOf(qint64 count, const char16_t *one, const char16_t *few, const char16_t *many);
