#pragma once

#include <QList>
#include <QString>

// A cell's text cut into literal pieces and the expressions between square brackets. The forms
// understood are listed where ReportText is declared; anything else is a template fault.
struct ExpressionPart
{
    enum class Kind { Literal, Field, Line, Sum };

    Kind kind = Kind::Literal;
    // Literal: the text; others: the expression as written, for messages.
    QString text{};
    QString dataSource{}; // Field, Sum
    QString field{}; // Field, Sum
    // Sum: the band whose rows are summed; empty: the master band of the cell's footer.
    QString band{};
    int flags = 0; // Sum: 2 = running total

    bool operator==(const ExpressionPart &) const = default;
};

namespace Reports {

// Throws ReportError for an unclosed bracket or an expression of an unknown form.
QList<ExpressionPart> parseCellText(const QString &text);
// The cell text that prints a field: [source."field"].
QString fieldExpression(const QString &dataSource, const QString &field);

} // namespace Reports
