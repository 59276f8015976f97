/*
 * Tests rows against one search text, folded once in the constructor. matches asks fieldMatches
 * about each field until one shows the text; verdicts on text cells are kept in m_textFound by
 * text id, so an object must be used only with rows that share the same ids.
 */
#include "data/datasets/TextSearch.h"

#include "data/datasets/Dataset.h"
#include "data/datasets/Field.h"
#include "data/engines/Like.h"

#include <algorithm>

namespace {

bool isNumeric(FieldType type)
{
    return type == FieldType::AutoNumber || type == FieldType::Integer || type == FieldType::Float;
}

// What a number's text may hold: digits, a sign, separators of decimals and groups.
bool couldBeInNumber(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.isDigit() || c == u',' || c == u'.' || c == u'-' || c == u' ' || c == u'\u00a0'
                || c == u'\u202f';
    });
}

} // namespace

// m_numeric is computed from m_needle, so m_needle must stay declared before it in the class.
TextSearch::TextSearch(const QList<const Field *> &fields, const QString &text)
    : m_fields(fields), m_needle(Like::fold(text.trimmed())), m_numeric(couldBeInNumber(m_needle))
{ }

bool TextSearch::matches(const RowCells &row)
{
    if (m_needle.isEmpty())
        return true;
    return std::any_of(m_fields.cbegin(), m_fields.cend(),
                       [&](const Field *field) { return fieldMatches(row, field); });
}

bool TextSearch::fieldMatches(const RowCells &row, const Field *field)
{
    if (field->type() == FieldType::Text) {
        const int id = row.textId(field);
        if (id < 0)
            return false;
        // Grows to the present number of texts; verdicts already reached are kept and new ids
        // start as not judged.
        if (id >= m_textFound.size())
            m_textFound.resize(row.textCount(), -1);
        qint8 &found = m_textFound[id];
        if (found < 0)
            found = Like::fold(row.text(id)).contains(m_needle) ? 1 : 0;
        return found == 1;
    }
    if (isNumeric(field->type()) && !m_numeric)
        return false;
    return Like::fold(field->displayTextOf(row.value(field))).contains(m_needle);
}
