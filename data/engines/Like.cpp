#include "data/engines/Like.h"

namespace Like {

QString fold(const QString &text)
{
    // Folding keeps ё apart from е, as Unicode does; a reader takes them for one letter.
    return text.toCaseFolded().replace(u'ё', u'е');
}

bool matches(QStringView foldedPattern, QStringView foldedText, QChar escape, qint64 *steps)
{
    const QStringView pattern = foldedPattern;
    const QStringView text = foldedText;
    // The pattern's elements: an escaped character (two pattern characters) that matches itself,
    // % and _, and a character that matches itself.
    const auto isEscaped
            = [&](qsizetype p) { return pattern.at(p) == escape && p + 1 < pattern.size(); };
    const auto isAnyRun = [&](qsizetype p) { return !isEscaped(p) && pattern.at(p) == u'%'; };
    const auto matchesOne = [&](qsizetype p, QChar c) {
        if (isEscaped(p))
            return pattern.at(p + 1) == c;
        return pattern.at(p) == u'_' || pattern.at(p) == c;
    };
    const auto length = [&](qsizetype p) { return isEscaped(p) ? 2 : 1; };

    // Greedy: the elements after the last % met are matched from one text position after
    // another; a mismatch moves that position one on and starts those elements again. A later %
    // ends the retries of the earlier: whatever the earlier % took more could the later take as
    // well. So each % retries at most every text position once: at most O(pattern × text) steps.
    qsizetype p = 0;
    qsizetype t = 0;
    qsizetype afterRun = -1; // the element after the last %
    qsizetype runEnd = 0; // the text position where those elements are being tried
    qint64 count = 0;
    while (t < text.size()) {
        ++count;
        if (p < pattern.size() && isAnyRun(p)) {
            afterRun = ++p;
            runEnd = t;
        } else if (p < pattern.size() && matchesOne(p, text.at(t))) {
            p += length(p);
            ++t;
        } else if (afterRun >= 0) {
            p = afterRun;
            t = ++runEnd;
        } else {
            break;
        }
    }
    while (p < pattern.size() && isAnyRun(p)) {
        ++count;
        ++p;
    }
    if (steps)
        *steps += count;
    return t == text.size() && p == pattern.size();
}

} // namespace Like
