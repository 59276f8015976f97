/*
 * Turns a plan file and the user's ticks into a PlanImport request, previews what it would add and
 * then runs it. A file that can be read lands in m_plan, from which fillChoices builds the
 * semester and discipline lists. A later tick comes through itemChanged to showPreview, which
 * works the whole preview out again from the check states. importPlan takes its request from the
 * same check states, not from the rows on show, so a change of the lists has to be followed by a
 * new preview. m_filling holds these previews back while the lists are rebuilt.
 */
#include "curriculum/PlanImportDialog.h"
#include "ui_PlanImportDialog.h"

#include "common/Messages.h"
#include "controls/Guard.h"
#include "department/DataModule.h"
#include "department/PlanQueries.h"
#include "importing/PlanImport.h"

#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>

using namespace Qt::Literals::StringLiterals;

namespace {

// The preview's columns.
const QStringList PreviewColumns{
        u"Семестр"_s,      u"Код"_s,          u"Дисциплина"_s,      u"Группы"_s,   u"Лекции"_s,
        u"Практические"_s, u"Лабораторные"_s, u"Самостоятельная"_s, u"Контроль"_s, u"Работы"_s};

// The item joins the list as it is constructed, and the list owns it from then on. Its key, flags
// and check state are set afterwards, so on a connected list these steps can emit itemChanged:
// fill a list before connecting it, or under m_filling.
QListWidgetItem *checkable(QListWidget *list, const QString &text, const QVariant &key,
                           bool checked)
{
    auto *item = new QListWidgetItem(text, list);
    item->setData(Qt::UserRole, key);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    return item;
}

// Gives the keys in the list's order. T must be a type the stored key converts to: value<T>() does
// not fail on a mismatch but gives a default value, 0 for the integers used here.
template<typename T>
QList<T> checkedKeys(const QListWidget *list)
{
    QList<T> keys;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            keys.append(list->item(i)->data(Qt::UserRole).value<T>());
    return keys;
}

} // namespace

PlanImportDialog::PlanImportDialog(DataModule &module, QWidget *parent)
    : QDialog(parent), ui(new Ui::PlanImportDialog), m_module(module)
{
    ui->setupUi(this);
    ui->previewTable->setColumnCount(int(PreviewColumns.size()));
    ui->previewTable->setHorizontalHeaderLabels(PreviewColumns);
    ui->previewTable->verticalHeader()->setVisible(false);
    ui->previewTable->horizontalHeader()->setStretchLastSection(true);

    // The groups a plan may be given for: every group, by name.
    for (const PlanQueries::Named &group :
         PlanQueries::groupsByName(m_module.connection->database()))
        checkable(ui->groupList, group.name, QVariant(group.id), false);
    const QString year = m_module.yearName();
    ui->yearLabel->setText(year.isEmpty()
                                   ? u"Учебный год не выбран: выберите его в окне учебного плана."_s
                                   : u"Строки будут добавлены в учебный год %1."_s.arg(year));
    // No plan is read yet, so this also leaves the import button disabled from the start.
    clearPreview(u"Выберите файл плана."_s);

    connect(ui->browseButton, &QPushButton::clicked, this,
            [this] { runGuarded(this, [this] { browse(); }); });
    connect(ui->fileEdit, &QLineEdit::returnPressed, this,
            [this] { runGuarded(this, [this] { openTypedFile(); }); });
    connect(ui->importButton, &QPushButton::clicked, this,
            [this] { runGuarded(this, [this] { importPlan(); }); });
    connect(ui->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // Connected after the groups were added above, so filling them asks for no preview. The other
    // two lists are refilled for each file, which is what the m_filling test is for.
    for (QListWidget *list : {ui->groupList, ui->semesterList, ui->disciplineList})
        connect(list, &QListWidget::itemChanged, this, [this] {
            if (!m_filling)
                runGuarded(this, [this] { showPreview(); });
        });
}

// Defined here, where ui_PlanImportDialog.h makes the Ui class complete: the unique_ptr in the
// header could not delete a type that is only declared.
PlanImportDialog::~PlanImportDialog() = default;

void PlanImportDialog::browse()
{
    // The file dialog opens in the folder of the name already typed, a relative name being
    // resolved against the current directory.
    const QString start = ui->fileEdit->text().trimmed().isEmpty()
            ? QDir::currentPath()
            : QFileInfo(ui->fileEdit->text().trimmed()).absolutePath();
    const QString fileName
            = QFileDialog::getOpenFileName(this, u"Файл учебного плана"_s, start,
                                           u"Рабочий учебный план (*.plx);;Все файлы (*)"_s);
    // Cancelling gives an empty name; the plan read earlier, its choices and its preview then stay
    // as they are.
    if (fileName.isEmpty())
        return;
    ui->fileEdit->setText(QDir::toNativeSeparators(fileName));
    openFile(fileName);
}

void PlanImportDialog::openTypedFile()
{
    const QString fileName = ui->fileEdit->text().trimmed();
    if (!fileName.isEmpty())
        openFile(QDir::fromNativeSeparators(fileName));
}

// The plan is replaced only when the whole file was read. The lists are filled before the preview
// is made, because the preview reads its request back from them.
bool PlanImportDialog::openFile(const QString &fileName)
{
    try {
        m_plan = PlanFile::read(fileName);
    } catch (const DataError &error) {
        // When read throws, m_plan still holds the earlier file. It is dropped before fillChoices,
        // which then only empties the lists, and importPlan has nothing to write.
        m_plan.reset();
        fillChoices();
        ui->planLabel->clear();
        clearPreview(u"Файл не прочитан."_s);
        Messages::warning(this, error.message());
        return false;
    }
    // A caller may pass a name that was not typed or browsed, so the field is brought into line.
    // The comparison uses forward slashes, since the field shows native separators.
    if (QDir::fromNativeSeparators(ui->fileEdit->text().trimmed()) != fileName)
        ui->fileEdit->setText(QDir::toNativeSeparators(fileName));
    fillChoices();
    showPreview();
    return true;
}

// Rebuilds the semesters and disciplines from m_plan, or just empties them when there is none. The
// group list is not touched, so its ticks carry over to the next file.
void PlanImportDialog::fillChoices()
{
    m_filling = true;
    ui->semesterList->clear();
    ui->disciplineList->clear();
    ui->choiceLabel->clear();
    if (m_plan) {
        const PlanFile::Plan &plan = *m_plan;
        QString title = plan.programmeCode.isEmpty()
                ? u"Учебный план"_s
                : u"План %1 «%2»"_s.arg(plan.programmeCode, plan.programmeName);
        if (!plan.academicYear.isEmpty())
            title += u", "_s + plan.academicYear;
        if (!plan.studyForm.isEmpty())
            title += u", форма обучения: "_s + plan.studyForm;
        ui->planLabel->setText(title + u'.');

        // Collects each semester number once, from taught lines only, then sorts them: lines with
        // semesters 3, 1 and 1, 2 are gathered as 3, 1, 2 and listed as 1, 2, 3.
        QList<int> semesters;
        for (const PlanFile::Line &line : plan.lines)
            if (line.isTaught())
                for (const PlanFile::Semester &s : line.semesters)
                    if (!semesters.contains(s.number))
                        semesters.append(s.number);
        std::sort(semesters.begin(), semesters.end());
        for (const int s : std::as_const(semesters))
            checkable(ui->semesterList, u"%1 семестр"_s.arg(s), QVariant(s), true);

        // defaultLines returns pointers to lines of this plan and puts the wording for choiceLabel
        // into choice. The ticks below compare addresses, so the loop must go over plan.lines by
        // reference; a copied line would match none of them.
        QString choice;
        const QList<const PlanFile::Line *> own
                = PlanImport::defaultLines(m_module.connection->database(), plan, &choice);
        for (const PlanFile::Line &line : plan.lines)
            if (line.isTaught())
                checkable(ui->disciplineList,
                          line.code.isEmpty() ? line.name : line.code + u"  "_s + line.name,
                          QVariant(line.key), own.contains(&line));
        ui->choiceLabel->setText(u"Отмечены: "_s + choice + u'.');
    }
    m_filling = false;
}

// Disabling the button belongs to clearing: it comes back only when showPreview finds rows to add.
void PlanImportDialog::clearPreview(const QString &status)
{
    ui->previewTable->setRowCount(0);
    ui->notesText->clear();
    ui->statusLabel->setText(status);
    ui->importButton->setEnabled(false);
}

// The year is asked of the data module at each call, so the preview and the import both use the
// one it has at that moment.
PlanImport::Request PlanImportDialog::checkedRequest() const
{
    PlanImport::Request request;
    request.groups = checkedKeys<qint64>(ui->groupList);
    request.year = m_module.yearName();
    request.semesters = checkedKeys<int>(ui->semesterList);
    request.lineKeys = checkedKeys<qint64>(ui->disciplineList);
    return request;
}

// The checks go from plan to year, groups, then semesters and disciplines, and the first gap found
// becomes the status. PlanImport::preview is therefore not called with any of them empty.
void PlanImportDialog::showPreview()
{
    if (!m_plan) {
        clearPreview(u"Выберите файл плана."_s);
        return;
    }
    const PlanImport::Request request = checkedRequest();
    if (request.year.isEmpty()) {
        clearPreview(u"Учебный год не выбран."_s);
        return;
    }
    if (request.groups.isEmpty()) {
        clearPreview(u"Отметьте группы, которые учатся по плану."_s);
        return;
    }
    if (request.semesters.isEmpty() || request.lineKeys.isEmpty()) {
        clearPreview(u"Отметьте семестры и дисциплины."_s);
        return;
    }
    PlanImport::Preview preview;
    try {
        preview = PlanImport::preview(m_module.connection->database(), *m_plan, request);
    } catch (const DataError &error) {
        // Choices that give nothing to make: said where the preview would be.
        clearPreview(error.message());
        return;
    }
    QTableWidget *table = ui->previewTable;
    // The rows must exist before setItem can place cells in them. Lowering the count also removes
    // what a longer preview left behind.
    table->setRowCount(int(preview.rows.size()));
    for (int r = 0; r < preview.rows.size(); ++r) {
        const PlanImport::Row &row = preview.rows[r];
        // The cells stand in the order of PreviewColumns; a column added or moved there must be
        // changed here and in the alignment test below.
        const QStringList cells{QString::number(row.semester),
                                row.code,
                                row.discipline,
                                row.groupName,
                                QString::number(row.lectures),
                                QString::number(row.practicals),
                                QString::number(row.labs),
                                QString::number(row.independentWork),
                                row.assessment,
                                PlanImport::worksOf(row)};
        for (int c = 0; c < cells.size(); ++c) {
            auto *cell = new QTableWidgetItem(cells[c]);
            // Column 0 is the semester and 4 to 7 are the hours, so these numbers are aligned
            // right.
            if (c == 0 || (c >= 4 && c <= 7))
                cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            table->setItem(r, c, cell);
        }
    }
    table->resizeColumnsToContents();

    QStringList notes;
    if (!preview.addedDisciplines.isEmpty()) {
        notes.append(u"Будут добавлены в справочник дисциплин (%1):"_s.arg(
                preview.addedDisciplines.size()));
        for (const QString &name : std::as_const(preview.addedDisciplines))
            notes.append(u"  «"_s + name + u'»');
    }
    if (!preview.present.isEmpty()) {
        notes.append(u"Уже есть в учебном году и останутся как есть (%1):"_s.arg(
                preview.present.size()));
        // The semester is filled in first, by its own call. The three texts then go in together,
        // so a percent sign with a digit inside a name is not taken for a marker.
        for (const PlanImport::Row &row : std::as_const(preview.present))
            notes.append(u"  семестр %1, %2 «%3», %4"_s.arg(row.semester)
                                 .arg(row.code, row.discipline, row.groupName));
    }
    if (!preview.notes.isEmpty()) {
        notes.append(u"Не перенесено (%1):"_s.arg(preview.notes.size()));
        for (const PlanImport::Note &note : std::as_const(preview.notes))
            notes.append(u"  семестр %1, %2: %3"_s.arg(note.semester).arg(note.code, note.text));
    }
    ui->notesText->setPlainText(notes.join(u'\n'));
    ui->statusLabel->setText(u"Строк к добавлению: %1."_s.arg(preview.rows.size()));
    // Notes can be shown with no row to add, for example when the year has all of them already;
    // the button then stays disabled.
    ui->importButton->setEnabled(!preview.rows.isEmpty());
}

void PlanImportDialog::importPlan()
{
    if (!m_plan)
        return;
    // The request is built anew from the ticks, and run works from it without using the preview's
    // rows.
    const PlanImport::Request request = checkedRequest();
    PlanImport::Preview made;
    try {
        // Asked before run and inside the same try, so a DataError from either ends in the same
        // warning and the dialog stays open with its choices.
        m_module.connection->checkMayWrite(u"Uch_plan"_s);
        made = PlanImport::run(m_module.connection->database(), *m_plan, request);
    } catch (const DataError &error) {
        Messages::warning(this, u"Учебный план не импортирован: "_s + error.message());
        return;
    }
    // Reached only after a successful run. Disciplins is among the tables because an import can
    // add disciplines as well as curriculum rows.
    m_module.rereadAfterWrite(
            {u"Disciplins"_s, u"AcademicYears"_s, u"Uch_plan"_s, u"Uch_plan_grups"_s});
    Messages::information(this, PlanImport::describeMade(made).trimmed());
    accept();
}
