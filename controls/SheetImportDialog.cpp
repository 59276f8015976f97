/*
 * Turns a finished import plan into a confirmation: counts by outcome, a text description and a
 * load button. The constructor does all the work and writes no data, so the caller learns the
 * decision from the dialog's result.
 */
#include "controls/SheetImportDialog.h"

#include "importing/SheetImport.h"
#include "ui_SheetImportDialog.h"

#include <QDir>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

SheetImportDialog::SheetImportDialog(const SheetImport::Plan &plan, const QString &fileName,
                                     QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::SheetImportDialog>())
{
    ui->setupUi(this);
    const int added = plan.count(SheetImport::Outcome::Added);
    const int changed = plan.count(SheetImport::Outcome::Changed);
    const int unchanged = plan.count(SheetImport::Outcome::Unchanged);
    ui->summaryLabel->setText(
            u"Файл «%1», лист «%2» → «%3»: будет добавлено строк %4, изменено %5, оставлено без "
            "изменений %6."_s
                    .arg(QDir::toNativeSeparators(fileName), plan.sheetName, plan.russianName)
                    .arg(added)
                    .arg(changed)
                    .arg(unchanged));
    ui->previewText->setPlainText(SheetImport::describe(plan));
    QPushButton *load = ui->buttons->button(QDialogButtonBox::Ok);
    // Loading needs at least one row added or changed: a plan with 0 added, 0 changed and 12
    // unchanged relabels the button and disables it.
    load->setText(added + changed > 0 ? u"Загрузить"_s : u"Изменений нет"_s);
    load->setObjectName(u"loadButton"_s);
    load->setEnabled(added + changed > 0);
    ui->buttons->button(QDialogButtonBox::Cancel)->setText(u"Отмена"_s);
    connect(ui->buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Defined here, where the Ui class is complete: unique_ptr cannot delete a type that the header
// only declares.
SheetImportDialog::~SheetImportDialog() = default;
