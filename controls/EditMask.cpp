/*
 * Parses an edit mask into two parallel lists, the character at each position and whether a digit
 * is typed there. The other methods walk these lists to build a QLineEdit mask, lay a text out in
 * the pattern, and find blank or unfilled positions.
 */
#include "controls/EditMask.h"

#include "data/datasets/Field.h"

namespace {

constexpr QChar Blank = u' ';

// Accepts ASCII digits only, unlike QChar::isDigit(), which takes digits of other scripts too.
bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Characters that mean something in a QLineEdit input mask.
bool isInputMaskMeta(QChar c)
{
    return QStringView(u"AaNnXx90Dd#HhBb><!{}[]\\").contains(c);
}

} // namespace

EditMask::EditMask(const QString &pattern)
{
    // Text from the first semicolon on is ignored: "!99/99/00;1;_" gives eight positions, of which
    // 2 and 5 are literal slashes.
    const QString positions = pattern.section(QLatin1Char(';'), 0, 0);
    for (qsizetype i = 0; i < positions.size(); ++i) {
        QChar c = positions.at(i);
        if (c == u'!' && i == 0)
            continue; // leading-blanks marker of the pattern syntax: no position
        bool input = c == u'9' || c == u'0';
        // An escaped character is a literal even when it is 9 or 0; a backslash at the very end
        // stands for itself.
        if (c == u'\\' && i + 1 < positions.size()) {
            c = positions.at(++i);
            input = false;
        }
        m_pattern.append(c);
        m_input.append(input);
    }
}

EditMask EditMask::forField(const Field &field)
{
    if (field.type() == FieldType::Date && !field.editMask().isEmpty()) {
        // A format of dd.MM.yyyy becomes 99.99.9999, the separators staying literal.
        QString pattern = Field::shortDateEditFormat();
        for (QChar &c : pattern) {
            if (c == u'd' || c == u'M' || c == u'y')
                c = u'9';
        }
        return EditMask(pattern);
    }
    return EditMask(field.editMask());
}

bool EditMask::isInput(qsizetype position) const
{
    return position < m_input.size() && m_input.at(position);
}

QString EditMask::inputMask() const
{
    if (isEmpty())
        return {};
    QString mask;
    for (qsizetype i = 0; i < m_pattern.size(); ++i) {
        if (isInput(i)) {
            mask.append(u'9');
        } else {
            // Unescaped, such a literal would be read by QLineEdit as a mask command.
            if (isInputMaskMeta(m_pattern.at(i)))
                mask.append(u'\\');
            mask.append(m_pattern.at(i));
        }
    }
    return mask + QLatin1Char(';') + Blank;
}

QString EditMask::format(const QString &text) const
{
    QString masked;
    qsizetype next = 0;
    for (qsizetype i = 0; i < m_pattern.size(); ++i) {
        if (isInput(i)) {
            // A non-digit uses up its position and leaves a blank: in 99.99.9999, "1.2.2024"
            // becomes "1 .2 .2024". Separators may also be missing: "01022024" becomes
            // "01.02.2024".
            const QChar c = next < text.size() ? text.at(next++) : Blank;
            masked.append(isDigit(c) ? c : Blank);
        } else {
            masked.append(m_pattern.at(i));
            if (next < text.size() && text.at(next) == m_pattern.at(i))
                ++next;
        }
    }
    return masked;
}

bool EditMask::isBlank(const QString &maskedText) const
{
    for (qsizetype i = 0; i < maskedText.size(); ++i) {
        // Literals do not count as content, but characters beyond the pattern do.
        if (maskedText.at(i) != Blank && (isInput(i) || i >= m_pattern.size()))
            return false;
    }
    return true;
}

qsizetype EditMask::firstFree(const QString &maskedText) const
{
    for (qsizetype i = 0; i < m_pattern.size(); ++i) {
        // Positions past the end of a short text count as free.
        if (isInput(i) && (i >= maskedText.size() || maskedText.at(i) == Blank))
            return i;
    }
    return -1;
}
