/*
 * Collects one field and one value for it through two dependent drop-downs. The field chooser's
 * index doubles as the index into m_choices: showValues() uses it to refill the value chooser, and
 * field() hands it to the caller. Nothing is applied here; the caller reads field() and value()
 * once the dialog is accepted.
 */
#include "curriculum/BulkChangeDialog.h"

#include "text/Plural.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

BulkChangeDialog::BulkChangeDialog(int rowCount, const QList<Choice> &choices, QWidget *parent)
    : QDialog(parent), m_choices(choices), m_fieldChooser(new QComboBox(this)),
      m_valueChooser(new QComboBox(this))
{
    setWindowTitle(QStringLiteral("Изменить у выбранных"));
    auto *layout = new QVBoxLayout(this);
    auto *caption = new QLabel(QStringLiteral("Выбрано: %1. Одно поле получит у них одно значение.")
                                       .arg(countOf(rowCount, u"строка", u"строки", u"строк")),
                               this);
    caption->setObjectName(QStringLiteral("captionLabel"));
    layout->addWidget(caption);
    auto *form = new QFormLayout;
    m_fieldChooser->setObjectName(QStringLiteral("fieldChooser"));
    m_valueChooser->setObjectName(QStringLiteral("valueChooser"));
    m_valueChooser->setMaxVisibleItems(20);
    // Titles go in unsorted and in the order of m_choices; sorting or skipping one would make
    // field() point at the wrong choice.
    for (const Choice &choice : std::as_const(m_choices))
        m_fieldChooser->addItem(choice.title);
    form->addRow(QStringLiteral("Поле:"), m_fieldChooser);
    form->addRow(QStringLiteral("Значение:"), m_valueChooser);
    layout->addLayout(form);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("okButton"));
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Изменить"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancelButton"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Connected only after the titles are in, since adding the first one changes the current
    // index; the direct call below then fills the values once, and also covers an empty list of
    // choices.
    connect(m_fieldChooser, &QComboBox::currentIndexChanged, this, &BulkChangeDialog::showValues);
    showValues();
}

void BulkChangeDialog::showValues()
{
    // Cleared before the index check, so that without a valid field no old values stay on offer.
    // After a refill the first value is current, whatever was picked for the previous field.
    m_valueChooser->clear();
    const int index = m_fieldChooser->currentIndex();
    if (index < 0 || index >= m_choices.size())
        return;
    for (const Value &value : m_choices.at(index).values)
        m_valueChooser->addItem(value.text, value.value);
}

// -1 when there are no choices.
int BulkChangeDialog::field() const
{
    return m_fieldChooser->currentIndex();
}

// The data stored with the item, not its text; an invalid QVariant when the chosen field has no
// values.
QVariant BulkChangeDialog::value() const
{
    return m_valueChooser->currentData();
}
