/*
 * Cuts a cell's text into literal pieces and bracketed expressions, and builds the bracketed text
 * for a field. parseCellText finds each closing bracket and hands what lies between to
 * parseExpression, which tries the word Line, then a field, then a sum, and throws ReportError
 * when none fits. The order of the parts is the order in the text.
 */
#include "reports/ReportExpression.h"

#include "reports/ReportError.h"

#include <QRegularExpression>

namespace Reports {

namespace {

// ds."field" or <ds."field">
const QRegularExpression &fieldPattern()
{
    static const QRegularExpression re(QLatin1String(
            R"re(^\s*(<?)\s*([A-Za-z_][A-Za-z0-9_]*)\s*\.\s*"([^"]+)"\s*(>?)\s*$)re"));
    return re;
}

// SUM(<ds."field">, Band, flags) with the band and the flags optional
const QRegularExpression &sumPattern()
{
    static const QRegularExpression re(
            QLatin1String(
                    R"re(^\s*SUM\s*\(\s*<\s*([A-Za-z_][A-Za-z0-9_]*)\s*\.\s*"([^"]+)"\s*>)re"
                    R"re(\s*(?:,\s*([A-Za-z_][A-Za-z0-9_]*)\s*)?(?:,\s*([0-9]+)\s*)?\)\s*$)re"),
            QRegularExpression::CaseInsensitiveOption);
    return re;
}

ExpressionPart parseExpression(const QString &expression)
{
    ExpressionPart part;
    part.text = expression;
    const QString trimmed = expression.trimmed();
    if (trimmed.compare(QLatin1String("Line"), Qt::CaseInsensitive) == 0
        || trimmed.compare(QLatin1String("Line#"), Qt::CaseInsensitive) == 0) {
        part.kind = ExpressionPart::Kind::Line;
        return part;
    }
    QRegularExpressionMatch m = fieldPattern().match(expression);
    // The pattern takes each angle bracket as optional by itself, so this test asks for both or
    // neither: <ds."f" has group 1 filled and group 4 empty, and is refused.
    if (m.hasMatch() && m.captured(1).isEmpty() == m.captured(4).isEmpty()) {
        part.kind = ExpressionPart::Kind::Field;
        part.dataSource = m.captured(2);
        part.field = m.captured(3);
        return part;
    }
    m = sumPattern().match(expression);
    if (m.hasMatch()) {
        part.kind = ExpressionPart::Kind::Sum;
        part.dataSource = m.captured(1);
        part.field = m.captured(2);
        part.band = m.captured(3);
        // The band may be left out while the flags are given: in SUM(<d."f">, 2) the 2 cannot
        // begin a band name, so group 3 stays empty and flags becomes 2.
        part.flags = m.captured(4).isEmpty() ? 0 : m.captured(4).toInt();
        return part;
    }
    throw ReportError(QStringLiteral("Неизвестное выражение [%1]").arg(expression));
}

} // namespace

QList<ExpressionPart> parseCellText(const QString &text)
{
    QList<ExpressionPart> parts;
    QString literal;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar ch = text.at(i);
        if (ch != u'[') {
            literal += ch;
            ++i;
            continue;
        }
        // The matching bracket, skipping quoted field names.
        qsizetype j = i + 1;
        bool inQuotes = false;
        int depth = 1;
        // Brackets inside quotes do not count, and nested ones raise the depth. A quote left open
        // hides the closing bracket, so the loop runs to the end of the text and the error below
        // follows.
        for (; j < text.size(); ++j) {
            const QChar c = text.at(j);
            if (c == u'"')
                inQuotes = !inQuotes;
            else if (!inQuotes && c == u'[')
                ++depth;
            else if (!inQuotes && c == u']' && --depth == 0)
                break;
        }
        if (j >= text.size())
            throw ReportError(QStringLiteral("Не закрыта скобка выражения: %1").arg(text));
        if (!literal.isEmpty()) {
            parts << ExpressionPart{.kind = ExpressionPart::Kind::Literal, .text = literal};
            literal.clear();
        }
        // For "[Line]" i is 0 and j is 5, so mid(1, 4) passes "Line" without its brackets.
        parts << parseExpression(text.mid(i + 1, j - i - 1));
        i = j + 1;
    }
    if (!literal.isEmpty())
        parts << ExpressionPart{.kind = ExpressionPart::Kind::Literal, .text = literal};
    return parts;
}

QString fieldExpression(const QString &dataSource, const QString &field)
{
    return QStringLiteral("[") + dataSource + QStringLiteral(".\"") + field + QStringLiteral("\"]");
}

} // namespace Reports
