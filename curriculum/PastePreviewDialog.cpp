/*
 * Shows the outcome of a parsed paste and lets the user accept or cancel it. Everything is built
 * in the constructor from the result: the rows to be added, then, if rows were refused, a second
 * table with the reasons. The result is copied into cell texts and not kept, so the dialog changes
 * nothing, and acting on its answer is left to the caller.
 */
#include "curriculum/PastePreviewDialog.h"

#include "text/Plural.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The number of titles fixes the number of columns, and addRow() relies on it. Sorting stays off,
// as by default, so a row just inserted does not move while its cells are being set.
QTableWidget *table(QWidget *parent, const QString &name, const QStringList &titles)
{
    auto *widget = new QTableWidget(0, int(titles.size()), parent);
    widget->setObjectName(name);
    widget->setHorizontalHeaderLabels(titles);
    widget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    widget->setSelectionBehavior(QAbstractItemView::SelectRows);
    widget->verticalHeader()->hide();
    widget->verticalHeader()->setDefaultSectionSize(20);
    return widget;
}

void addRow(QTableWidget *widget, const QStringList &texts)
{
    const int row = widget->rowCount();
    widget->insertRow(row);
    // Stops at the shorter of the two: extra texts are dropped, and cells without a text stay
    // empty.
    for (int c = 0; c < texts.size() && c < widget->columnCount(); ++c)
        widget->setItem(row, c, new QTableWidgetItem(texts.at(c)));
}

} // namespace

PastePreviewDialog::PastePreviewDialog(const CurriculumPaste::Result &result,
                                       const QStringList &titles, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Вставка строк учебного плана"));
    auto *layout = new QVBoxLayout(this);

    const qint64 added = result.rows.size();
    auto *addedLabel
            = new QLabel(added == 0 ? QStringLiteral("Ни одна строка не будет добавлена.")
                                    : QStringLiteral("Будут добавлены: %1.")
                                              .arg(countOf(added, u"строка", u"строки", u"строк")),
                         this);
    addedLabel->setObjectName(QStringLiteral("addedLabel"));
    layout->addWidget(addedLabel);
    QTableWidget *rows = table(this, QStringLiteral("addedRows"),
                               QStringList{QStringLiteral("Строка листа")} + titles);
    // The sheet row number is put before the texts just as its title is put before the others,
    // which shifts both by one column and keeps them aligned.
    for (const CurriculumPaste::Row &row : result.rows)
        addRow(rows, QStringList{QString::number(row.sheetRow)} + row.texts);
    rows->resizeColumnsToContents();
    layout->addWidget(rows, 2);

    // The label counts rows while the table lists cells, so one row with two bad cells counts once
    // and takes two lines.
    if (result.refusedRows > 0) {
        auto *refusedLabel = new QLabel(
                QStringLiteral("Не будут добавлены: %1. Причины:")
                        .arg(countOf(result.refusedRows, u"строка", u"строки", u"строк")),
                this);
        refusedLabel->setObjectName(QStringLiteral("refusedLabel"));
        layout->addWidget(refusedLabel);
        QTableWidget *refused = table(this, QStringLiteral("refusedCells"),
                                      {QStringLiteral("Строка листа"), QStringLiteral("Столбец"),
                                       QStringLiteral("Причина")});
        // A column with a name is shown as "3 (name)", one without as the bare "3".
        for (const CurriculumPaste::Refusal &r : result.refused)
            addRow(refused,
                   {QString::number(r.sheetRow),
                    r.column.isEmpty() ? QString::number(r.sheetColumn)
                                       : QStringLiteral("%1 (%2)").arg(r.sheetColumn).arg(r.column),
                    r.reason});
        refused->resizeColumnsToContents();
        refused->horizontalHeader()->setStretchLastSection(true);
        layout->addWidget(refused, 1);
    }

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton *ok = buttons->button(QDialogButtonBox::Ok);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setText(QStringLiteral("Добавить"));
    // With nothing to add the dialog can only be cancelled, though the reasons for the refusals
    // can still be read.
    ok->setEnabled(added > 0);
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancelButton"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(720, 420);
}
