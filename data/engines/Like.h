#pragma once

#include <QChar>
#include <QString>
#include <QStringView>

// LIKE as the program's connections evaluate it (SqliteDatabase::installUnicodeLike): the case of
// every letter is ignored through Unicode case folding, ё and е are one letter, % matches
// any run of characters and _ any one character; an escape character, when there is one, makes
// the character after it match itself.
namespace Like {
// A text as the comparison sees it. Folding a text once lets it be matched against many patterns.
QString fold(const QString &text);
// Whether a folded text matches a folded pattern. A null escape character means none. It takes at
// most a few steps for each pair of a pattern character and a text character, however many % the
// pattern holds; steps, when given, is increased by the steps taken (for the tests that bound
// them).
bool matches(QStringView foldedPattern, QStringView foldedText, QChar escape = QChar(),
             qint64 *steps = nullptr);
} // namespace Like
