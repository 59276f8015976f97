#include "data/engines/Like.h"

namespace {

bool matchFrom(QStringView pattern, qsizetype p, QStringView text, qsizetype t, QChar escape)
{
    while (p < pattern.size()) {
        const QChar c = pattern.at(p);
        if (c == escape && p + 1 < pattern.size()) {
            if (t >= text.size() || pattern.at(p + 1) != text.at(t))
                return false;
            p += 2;
            ++t;
            continue;
        }
        if (c == u'%') {
            while (p < pattern.size() && pattern.at(p) == u'%')
                ++p;
            if (p == pattern.size())
                return true;
            for (qsizetype k = t; k <= text.size(); ++k)
                if (matchFrom(pattern, p, text, k, escape))
                    return true;
            return false;
        }
        if (t >= text.size())
            return false;
        if (c != u'_' && c != text.at(t))
            return false;
        ++p;
        ++t;
    }
    return t == text.size();
}

} // namespace

namespace Like {

QString fold(const QString &text)
{
    return text.toCaseFolded();
}

bool matches(QStringView foldedPattern, QStringView foldedText, QChar escape)
{
    return matchFrom(foldedPattern, 0, foldedText, 0, escape);
}

} // namespace Like
