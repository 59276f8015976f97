/*
 * Shows the load norms of the data module's current academic year and stores them once they are
 * edited, with one line edit per norm. The norms, their labels and their edits are tied together
 * only by position: index i means the same norm in Norms::declarations(), in m_edits and in the
 * text lists read from and handed to the data module. The constructor takes the first edits from
 * the form and builds the rest from the declarations, showing the window fills them, and applying
 * checks every text before any is stored.
 */
#include "curriculum/LoadNormsDialog.h"
#include "ui_LoadNormsDialog.h"

#include "common/Messages.h"
#include "controls/Guard.h"
#include "department/DataModule.h"
#include "department/LoadNorms.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QShowEvent>
#include <QVBoxLayout>

LoadNormsDialog::LoadNormsDialog(DataModule &module, QWidget *parent)
    : EditingWindow(parent), ui(new Ui::LoadNormsDialog), m_module(module)
{
    ui->setupUi(this);
    // The order must be that of the first seven declarations, and there must be at least that
    // many: titles, default texts and checks are later looked up by the same index.
    m_edits = {ui->consultationFullTimeEdit, ui->consultationOtherEdit,
               ui->examConsultationEdit,     ui->testPerStudentEdit,
               ui->examPerStudentEdit,       ui->courseworkPerStudentEdit,
               ui->hoursPerRateEdit};
    QList<QLabel *> labels{ui->consultationFullTimeLabel, ui->consultationOtherLabel,
                           ui->examConsultationLabel,     ui->testPerStudentLabel,
                           ui->examPerStudentLabel,       ui->courseworkPerStudentLabel,
                           ui->hoursPerRateLabel};
    const QList<NormDecl> &norms = Norms::declarations();
    // The norms of the later kinds, each a row as the form's own, before the buttons; the hours
    // of a rate by position and the margins of the load in a column of their own beside them.
    int place = ui->verticalLayout->indexOf(ui->horizontalLayout_6) + 1;
    auto *ratesColumn = new QVBoxLayout;
    ratesColumn->setSpacing(0);
    auto *ratesHeading = new QLabel(QStringLiteral("Ставки и допустимые отклонения"), this);
    ratesHeading->setObjectName(QStringLiteral("ratesHeading"));
    QFont bold = ratesHeading->font();
    bold.setBold(true);
    ratesHeading->setFont(bold);
    ratesColumn->addWidget(ratesHeading);
    // Starts after the form's seven edits, so the first row made here is for index 7. The start is
    // taken once, so appending to m_edits in the loop doesn't disturb it.
    for (qsizetype i = m_edits.size(); i < norms.size(); ++i) {
        auto *row = new QHBoxLayout;
        row->setSpacing(6);
        auto *label = new QLabel(this);
        label->setMinimumWidth(ui->hoursPerRateLabel->minimumWidth());
        auto *edit = new QLineEdit(this);
        edit->setFixedSize(ui->hoursPerRateEdit->minimumSize());
        // "Graded_test_per_student" gives "gradedTestPerStudentEdit".
        QString name;
        for (const QString &word : norms.at(i).column.split(u'_'))
            name += name.isEmpty() ? word.toLower() : word.left(1).toUpper() + word.mid(1);
        label->setObjectName(name + QStringLiteral("Label"));
        edit->setObjectName(name + QStringLiteral("Edit"));
        row->addWidget(label, 0, Qt::AlignLeft | Qt::AlignVCenter);
        row->addWidget(edit, 0, Qt::AlignLeft | Qt::AlignTop);
        if (norms.at(i).column.startsWith(u"Hours_per_rate_") || norms.at(i).zeroAllowed) {
            ratesColumn->addSpacing(9);
            ratesColumn->addLayout(row);
        } else {
            // Each row takes two places, a gap and the row itself, so place ends just past the
            // last row and still before what follows; the move below uses it as its end.
            ui->verticalLayout->insertSpacing(place++, 9);
            ui->verticalLayout->insertLayout(place++, row);
        }
        labels.append(label);
        m_edits.append(edit);
    }
    // The form's column and the rates' one side by side.
    auto *columns = new QHBoxLayout;
    columns->setSpacing(24);
    auto *formColumn = new QVBoxLayout;
    formColumn->setSpacing(0);
    const int first = ui->verticalLayout->indexOf(ui->horizontalLayout);
    for (int i = first; i < place; ++i) {
        // Taking an item shifts the next one down to the same index, so the index stays at first.
        // With first 1 and place 4, three items are taken, all at index 1, in their order.
        QLayoutItem *item = ui->verticalLayout->takeAt(first);
        formColumn->addItem(item);
    }
    columns->addLayout(formColumn);
    columns->addLayout(ratesColumn);
    columns->setAlignment(ratesColumn, Qt::AlignTop);
    ui->verticalLayout->insertLayout(first, columns);
    // Has to follow the loop that makes the extra rows, as it needs a label and an edit for every
    // declaration.
    for (qsizetype i = 0; i < norms.size(); ++i) {
        labels.at(i)->setText(norms.at(i).title + u':');
        labels.at(i)->setBuddy(m_edits.at(i));
        m_edits.at(i)->setToolTip(QStringLiteral("По умолчанию %1").arg(norms.at(i).defaultText));
    }
    finishSetup(ui->closeButton);
    connectHandler(ui->applyButton, &QPushButton::clicked, this, &LoadNormsDialog::applyNorms);
    connectHandler(ui->closeButton, &QPushButton::clicked, this, &LoadNormsDialog::closeWindow);
}

LoadNormsDialog::~LoadNormsDialog() = default;

void LoadNormsDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, as on restoring a minimized window;
    // reloading then would overwrite texts typed but not yet applied.
    if (!event->spontaneous())
        runGuarded(this, [this] { showNorms(); });
}

void LoadNormsDialog::showNorms()
{
    const QVariant year = m_module.year();
    ui->yearLabel->setText(QStringLiteral("Нормы на %1 учебный год").arg(m_module.yearName()));
    // Without a valid year the default texts are shown for reading only, as the apply button is
    // disabled below.
    const QStringList texts = year.isValid()
            ? Norms::textsOf(m_module.connection->database(), year.toLongLong())
            : Norms::defaultTexts();
    for (qsizetype i = 0; i < m_edits.size(); ++i)
        m_edits.at(i)->setText(texts.value(i));
    ui->applyButton->setEnabled(year.isValid());
}

// Stops at the first text that fails its check, with that edit focused and selected. Nothing is
// stored by then, since setNorms is called only after the whole loop.
void LoadNormsDialog::applyNorms()
{
    QStringList texts;
    const QList<NormDecl> &norms = Norms::declarations();
    for (qsizetype i = 0; i < m_edits.size(); ++i) {
        QString why;
        if (!Norms::parse(norms.at(i), m_edits.at(i)->text(), &why)) {
            Messages::warning(this,
                              QStringLiteral("Норма «%1»: %2. Нормы не изменены.")
                                      .arg(norms.at(i).title, why));
            m_edits.at(i)->setFocus();
            m_edits.at(i)->selectAll();
            return;
        }
        texts.append(m_edits.at(i)->text().trimmed());
    }
    m_module.setNorms(m_module.year(), texts);
}

void LoadNormsDialog::closeWindow()
{
    close();
}
