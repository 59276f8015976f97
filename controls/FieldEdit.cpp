#include "controls/FieldEdit.h"

#include "controls/FieldBinding.h"
#include "controls/Guard.h"
#include "data/datasets/Dataset.h"
#include "data/datasets/Field.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>
#include <QToolTip>

namespace {

constexpr int UnlimitedLength = 32767; // QLineEdit's own default

const QString WholeNumberOnly = QStringLiteral("Допускается только целое число");
const QString NoSign = QStringLiteral("Допускается только целое число без знака");

bool isWholeNumber(const Field *field)
{
    return field->type() == FieldType::Integer || field->type() == FieldType::AutoNumber;
}

// A field of no negative numbers (hours) takes digits only: a sign is refused as a comma is.
bool takesSign(const Field *field)
{
    return field->minimum() < 0;
}

bool holdsSign(const QString &text)
{
    return text.contains(u'-') || text.contains(u'+') || text.contains(QChar(0x2212));
}

// Eats the mouse press being delivered right now, the one that took the focus away from an
// editor that refused its text: the button or grid row under the mouse then does nothing. It
// removes itself at the next turn of the event loop, so later clicks reach their targets.
class PressSwallower : public QObject
{
public:
    static void swallowCurrentPress()
    {
        auto *swallower = new PressSwallower;
        qApp->installEventFilter(swallower);
        QTimer::singleShot(0, swallower, [swallower] {
            qApp->removeEventFilter(swallower);
            swallower->deleteLater();
        });
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        return event->type() == QEvent::MouseButtonPress
                || event->type() == QEvent::MouseButtonDblClick;
    }
};

} // namespace

FieldEdit::FieldEdit(QWidget *parent) : QLineEdit(parent), m_binding(new FieldBinding(this))
{
    connect(m_binding, &FieldBinding::rowChanged, this, &FieldEdit::showField);
    connect(m_binding, &FieldBinding::fieldChanged, this, &FieldEdit::showField);
    connect(m_binding, &FieldBinding::stateChanged, this, &FieldEdit::showField);
    connect(m_binding, &FieldBinding::writeRequested, this, &FieldEdit::commitForDataset);
    connect(this, &QLineEdit::textEdited, this, &FieldEdit::onTextEdited);
    connect(this, &QLineEdit::inputRejected, this, &FieldEdit::showRefusedKey);
    showField();
}

void FieldEdit::setDataSource(DataSource *source)
{
    m_binding->setDataSource(source);
}

DataSource *FieldEdit::dataSource() const
{
    return m_binding->dataSource();
}

void FieldEdit::setDataField(const QString &fieldName)
{
    m_binding->setFieldName(fieldName);
}

QString FieldEdit::dataField() const
{
    return m_binding->fieldName();
}

Field *FieldEdit::field() const
{
    return m_binding->field();
}

bool FieldEdit::isFilled() const
{
    return !text().isEmpty();
}

void FieldEdit::showField()
{
    if (m_starting)
        return;
    if (m_configuredFor != m_binding->field()) {
        m_configuredFor = m_binding->field();
        configureForField(m_configuredFor);
    }
    m_dirty = false;
    m_refusedText = QString();
    m_refusal.clear();
    setReadOnly(!m_binding->canModify());
    showValue(m_binding->hasRecord() ? m_binding->field() : nullptr, hasFocus() && !isReadOnly());
}

void FieldEdit::configureForField(Field *field)
{
    if (field && field->type() == FieldType::Text && field->size() > 0)
        setMaxLength(field->size());
    else
        setMaxLength(UnlimitedLength);

    const QValidator *old = validator();
    setValidator(nullptr);
    delete old;
    if (field && isWholeNumber(field)) {
        const QRegularExpression wholeNumber(takesSign(field) ? QStringLiteral("[+-]?[0-9]*")
                                                              : QStringLiteral("[0-9]*"));
        setValidator(new QRegularExpressionValidator(wholeNumber, this));
    }
}

void FieldEdit::showValue(Field *field, bool editing)
{
    replaceText(field ? (editing ? field->editText() : field->displayText()) : QString());
}

void FieldEdit::writeValue(Field &field)
{
    field.setText(text());
}

void FieldEdit::replaceText(const QString &text)
{
    // With an input mask, text() drops the blanks; the displayed text is what would be replaced.
    if (displayText() != text)
        setText(text);
    else if (hasFocus())
        return;
    // A long text shown starts at its beginning, not at its end: without the focus, and with it
    // when it is wider than the editor.
    if (!hasFocus() || !showsWhole())
        setCursorPosition(0);
}

bool FieldEdit::showsWhole() const
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    // QLineEdit keeps 2 pixels free on either side of its text.
    return fontMetrics().horizontalAdvance(displayText()) + 4 <= contents.width();
}

void FieldEdit::onTextEdited()
{
    if (m_dirty)
        return;
    bool editing = false;
    {
        // The record stays the same while it goes into Edit state, so the typed text is kept.
        const QScopedValueRollback<bool> starting(m_starting, true);
        runGuarded(this, [&] { editing = m_binding->startEdit(); });
    }
    if (editing)
        m_dirty = true;
    else
        showField();
}

void FieldEdit::showRefusedKey()
{
    const Field *field = m_binding->field();
    if (!field || !isWholeNumber(field) || isReadOnly())
        return;
    // Refused outside a key press: a paste from the context menu.
    const QString refused
            = m_refusedInput.isEmpty() ? QGuiApplication::clipboard()->text() : m_refusedInput;
    const QString hint = !takesSign(field) && holdsSign(refused) ? NoSign : WholeNumberOnly;
    // A tool tip goes below and right of the point it is given, as if the mouse stood there: the
    // caret's point half-way down puts it just under the editor, beside the refused key. It goes
    // away by itself, or at the next click or change of focus.
    QToolTip::showText(mapToGlobal(QPoint(cursorRect().left(), height() / 2)), hint, this);
}

// The dataset is about to post or settle: a text the field refuses stops it, and the error is
// shown once, by whoever asked for the post.
void FieldEdit::commitForDataset()
{
    if (!m_dirty || m_committing)
        return;
    Field *field = m_binding->field();
    if (!field || !m_binding->hasRecord()) {
        m_dirty = false;
        return;
    }
    const QScopedValueRollback<bool> committing(m_committing, true);
    try {
        writeValue(*field);
        m_dirty = false;
    } catch (const DataError &error) {
        setFocus(Qt::OtherFocusReason);
        selectAll();
        m_binding->dataset()->refuseUpdate(error.message());
    }
}

bool FieldEdit::commit()
{
    if (!m_dirty || m_committing)
        return true;
    Field *field = m_binding->field();
    if (!field || !m_binding->hasRecord()) {
        m_dirty = false;
        return true;
    }
    const QScopedValueRollback<bool> committing(m_committing, true);
    // Refused once already as it stands: the user was told in a box, a tool tip reminds.
    const bool told = !m_refusedText.isNull() && displayText() == m_refusedText;
    try {
        writeValue(*field);
        m_dirty = false;
        m_refusedText = QString();
        return true;
    } catch (const DataError &error) {
        m_refusedText = displayText();
        m_refusal = error.message();
        if (!told)
            Messages::platformError(this, m_refusal);
    }
    setFocus(Qt::OtherFocusReason);
    selectAll();
    // After the focus is back and the click that left is done with: both hide a tool tip.
    if (told)
        QTimer::singleShot(0, this, [this] {
            if (hasFocus() && !m_refusal.isEmpty())
                QToolTip::showText(mapToGlobal(QPoint(cursorRect().left(), height() / 2)),
                                   m_refusal, this);
        });
    return false;
}

void FieldEdit::focusInEvent(QFocusEvent *event)
{
    if (!m_dirty) {
        showField();
        // Shown from its beginning while unfocused; editing goes on at its end (a click then
        // puts the cursor where it points), unless the text is wider than the editor: then the
        // focus that comes with a record shown, a window opened or Tab keeps its beginning.
        if (event->reason() == Qt::MouseFocusReason || showsWhole())
            end(false);
        else
            home(false);
    }
    QLineEdit::focusInEvent(event);
    // Tab selects the whole text with the cursor at its end; the cursor goes to its start.
    if (!showsWhole() && hasSelectedText() && selectedText() == text())
        setSelection(int(text().size()), -int(text().size()));
}

void FieldEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // Another window or a popup taking the focus is not leaving the editor.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    if (!commit()) {
        if (event->reason() == Qt::MouseFocusReason)
            PressSwallower::swallowCurrentPress();
        return;
    }
    if (!hasFocus())
        showField();
}

void FieldEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (!commit()) {
            event->accept();
            return;
        }
    }
    // What the key would put in, for the hint should the validator refuse it.
    m_refusedInput = event->matches(QKeySequence::Paste) ? QGuiApplication::clipboard()->text()
                                                         : event->text();
    QLineEdit::keyPressEvent(event);
    m_refusedInput.clear();
}
