/*
 * Turns commands on rows of the curriculum grid into calls of one CurriculumChanges object, which
 * keeps the steps for undo and redo. The delete, duplicate, bulk change and paste handlers settle
 * a pending edit, check that the table may be written, ask or warn the user where needed, write,
 * and finally reread the window through showRows(). Rows are carried across that reread by id or
 * key, because their positions may change. Buttons, menus and shortcuts share the same actions,
 * and each action runs its handler under the window's guard.
 */
#include "curriculum/CurriculumRowActions.h"

#include "common/Messages.h"
#include "controls/DatasetGrid.h"
#include "controls/DatasetTableModel.h"
#include "controls/EditingWindow.h"
#include "controls/Guard.h"
#include "curriculum/BulkChangeDialog.h"
#include "curriculum/PastePreviewDialog.h"
#include "department/CurriculumPaste.h"
#include "department/DataModule.h"
#include "text/Plural.h"

#include <QAction>
#include <QBoxLayout>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QPushButton>

#include <algorithm>

namespace {

constexpr int ButtonSpacing = 7;

// The rows of a dataset as a chooser's values, by their text.
QList<BulkChangeDialog::Value> valuesOf(Dataset *dataset, const Field *key, const Field *name)
{
    QList<BulkChangeDialog::Value> values;
    for (int row = 0; row < dataset->recordCount(); ++row)
        values.append({dataset->displayTextAt(row, name), dataset->valueAt(row, key)});
    std::sort(values.begin(), values.end(), [](const auto &a, const auto &b) {
        return QString::localeAwareCompare(a.text, b.text) < 0;
    });
    return values;
}

// Keeps the order of the texts. With numbers set, the text 5 becomes the integer 5, and a text
// that is no number becomes 0.
QList<BulkChangeDialog::Value> valuesOf(const QStringList &texts, bool numbers)
{
    QList<BulkChangeDialog::Value> values;
    for (const QString &text : texts)
        values.append({text, numbers ? QVariant(text.toLongLong()) : QVariant(text)});
    return values;
}

} // namespace

// The object is the window's child and is destroyed with it. The preceding button must already be
// in its layout, since the places of the new buttons are counted from it.
CurriculumRowActions::CurriculumRowActions(DataModule &module, EditingWindow &window,
                                           const Widgets &widgets)
    : QObject(&window), m_module(module), m_window(window), m_widgets(widgets), m_changes(module)
{
    DatasetGrid *grid = widgets.grid;
    grid->setExtendedSelection(true);

    m_undoAction = addAction(QStringLiteral("Отменить"), QKeySequence(Qt::CTRL | Qt::Key_Z),
                             &CurriculumRowActions::undo);
    m_undoAction->setIcon(QIcon::fromTheme(QStringLiteral("edit-undo")));
    m_redoAction
            = addAction(QStringLiteral("Повторить"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
                        &CurriculumRowActions::redo);
    m_redoAction->setIcon(QIcon::fromTheme(QStringLiteral("edit-redo")));
    QAction *change = addAction(QStringLiteral("Изменить у выбранных…"), QKeySequence(),
                                &CurriculumRowActions::changeSelectedRows);
    QAction *duplicate
            = addAction(QStringLiteral("Дублировать"), QKeySequence(Qt::CTRL | Qt::Key_D),
                        &CurriculumRowActions::duplicateRow);
    QAction *paste
            = addAction(QStringLiteral("Вставить строки из таблицы"),
                        QKeySequence(Qt::CTRL | Qt::Key_V), &CurriculumRowActions::pasteRows);
    change->setObjectName(QStringLiteral("changeSelectedAction"));
    duplicate->setObjectName(QStringLiteral("duplicateAction"));
    paste->setObjectName(QStringLiteral("pasteRowsAction"));

    auto *separator = new QAction(this);
    separator->setSeparator(true);
    grid->addActions({separator, m_undoAction, m_redoAction, change, duplicate, paste});

    // The same action objects stand in this menu and in the grid's, so a new caption or a disabled
    // undo shows in both.
    auto *menu = new QMenu(&window);
    menu->setObjectName(QStringLiteral("editMenu"));
    menu->addActions({m_undoAction, m_redoAction});
    menu->addSeparator();
    menu->addActions({change, duplicate, paste});

    m_duplicateButton = new QPushButton(QStringLiteral("Дублировать"), &window);
    m_duplicateButton->setObjectName(QStringLiteral("duplicateButton"));
    m_duplicateButton->setToolTip(QStringLiteral("Копия текущей строки с её потоком (Ctrl+D)"));
    // The click goes through the action rather than the handler, and so through the guard set in
    // addAction().
    connect(m_duplicateButton, &QPushButton::clicked, duplicate, &QAction::trigger);
    m_editButton = new QPushButton(QStringLiteral("Правка"), &window);
    m_editButton->setObjectName(QStringLiteral("editButton"));
    m_editButton->setToolTip(QStringLiteral(
            "Отменить (Ctrl+Z), повторить (Ctrl+Shift+Z), изменить у выбранных строк, "
            "вставить строки из таблицы (Ctrl+V)"));
    m_editButton->setMenu(menu);
    m_editMenu = menu;

    // After the preceding button, in the room of the spacer that follows it.
    QBoxLayout *row = widgets.buttonRow;
    // Kept pointing behind the last inserted item: with the preceding button at 4 it starts at 5,
    // the two gaps and two buttons take 5 to 8, and it ends at 9, where the spacer has moved.
    int at = row->indexOf(widgets.precedingButton) + 1;
    int used = 0;
    for (QPushButton *button : {m_duplicateButton, m_editButton}) {
        // In a dialog a push button is auto-default unless told otherwise, and Enter could then
        // press it.
        button->setAutoDefault(false);
        button->setMinimumHeight(widgets.precedingButton->minimumHeight());
        button->setMaximumHeight(widgets.precedingButton->minimumHeight());
        row->insertSpacing(at++, ButtonSpacing);
        row->insertWidget(at++, button, 0, Qt::AlignLeft | Qt::AlignTop);
        used += ButtonSpacing + button->sizeHint().width();
    }
    if (QLayoutItem *item = row->itemAt(at); item && item->spacerItem()) {
        QSpacerItem *spacer = item->spacerItem();
        const QSizePolicy policy = spacer->sizePolicy();
        // A spacer of 300 with buttons of 90 and 70 gives up 7 + 90 + 7 + 70 = 174 and keeps 126;
        // one of 150 would fall below zero and keeps 7. The policies are passed again because
        // changeSize() would otherwise set its defaults.
        spacer->changeSize(std::max(ButtonSpacing, spacer->sizeHint().width() - used), 0,
                           policy.horizontalPolicy(), policy.verticalPolicy());
    }
    window.describeMoreKeys(grid,
                            {QStringLiteral("Ctrl, Shift + щелчок — выбрать несколько строк"),
                             QStringLiteral("Ctrl+V — вставить строки из таблицы"),
                             QStringLiteral("Ctrl+D — дублировать строку"),
                             QStringLiteral("Ctrl+Z — отменить"),
                             QStringLiteral("Ctrl+Shift+Z — повторить")});
    QWidget::setTabOrder(widgets.precedingButton, m_duplicateButton);
    QWidget::setTabOrder(m_duplicateButton, m_editButton);

    connect(&m_changes, &CurriculumChanges::changed, this,
            &CurriculumRowActions::updateUndoActions);
    // Another year's plan: its rows were not changed here.
    connect(&module, &DataModule::yearChanged, &m_changes, &CurriculumChanges::clear);
    updateUndoActions();
}

CurriculumRowActions::~CurriculumRowActions() = default;

QAction *CurriculumRowActions::addAction(const QString &text, const QKeySequence &key,
                                         void (CurriculumRowActions::*handler)())
{
    auto *action = new QAction(text, this);
    if (!key.isEmpty()) {
        action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
    }
    m_window.addAction(action);
    connect(action, &QAction::triggered, this,
            [this, handler] { runGuarded(&m_window, [&] { (this->*handler)(); }); });
    return action;
}

void CurriculumRowActions::updateUndoActions()
{
    // For a step named X the undo action reads «Отменить: X» with the tip «Отменить: X (Ctrl+Z)»;
    // an empty name leaves the bare verb and disables the action. The key here is only text for
    // the tip and must match the sequence given to addAction().
    const auto describe = [](QAction *action, const QString &verb, const QString &step,
                             const QString &key) {
        action->setEnabled(!step.isEmpty());
        action->setText(step.isEmpty() ? verb : verb + QStringLiteral(": ") + step);
        action->setToolTip(action->text() + QStringLiteral(" (") + key + QLatin1Char(')'));
    };
    describe(m_undoAction, QStringLiteral("Отменить"), m_changes.undoName(),
             QStringLiteral("Ctrl+Z"));
    describe(m_redoAction, QStringLiteral("Повторить"), m_changes.redoName(),
             QStringLiteral("Ctrl+Shift+Z"));
}

// CurriculumWindow calls this when it is shown by the program and not on a spontaneous show event,
// so restoring the minimized window keeps the steps.
void CurriculumRowActions::windowShown()
{
    m_changes.clear();
}

QList<qint64> CurriculumRowActions::selectedIds() const
{
    QList<qint64> ids;
    for (const QVariant &key : m_widgets.grid->selectedKeys())
        ids.append(key.toLongLong());
    return ids;
}

QStringList CurriculumRowActions::itemTexts(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts.append(box->itemText(i));
    return texts;
}

void CurriculumRowActions::showRows(const QList<qint64> &ids)
{
    // The reread comes first, so that the row is looked for among the rows as they now are,
    // including a new one.
    m_window.rereadData();
    if (!ids.isEmpty())
        m_module.curriculum.dataset->locate(m_module.curriculum.id->fieldName(),
                                            QVariant(ids.constFirst()));
}

void CurriculumRowActions::undo()
{
    Dataset *plan = m_module.curriculum.dataset;
    // What is not written yet goes first, and alone; an edit that changed nothing just ends.
    if (m_window.hasPendingEdit() || plan->state() == DatasetState::Insert) {
        // A new row counts as unwritten even when nothing was typed into it. The recorded steps
        // are not touched here, so the next undo can reach them.
        plan->cancel();
        return;
    }
    plan->checkBrowseMode();
    if (!m_changes.canUndo())
        return;
    showRows(m_changes.undo());
}

void CurriculumRowActions::redo()
{
    Dataset *plan = m_module.curriculum.dataset;
    // Unlike undo(), this settles a pending edit instead of dropping it. canRedo() is asked
    // afterwards, because a write made here may change which steps remain.
    plan->checkBrowseMode();
    if (!m_changes.canRedo())
        return;
    showRows(m_changes.redo());
}

// The result tells whether the request was dealt with, not whether rows were deleted: a declined
// question also gives true, so the window does not go on to ask about the current row.
bool CurriculumRowActions::deleteSelectedRows()
{
    const QList<qint64> ids = selectedIds();
    if (ids.size() < 2)
        return false;
    m_module.curriculum.dataset->checkBrowseMode();
    // A refusal is thrown before the question, so the user is not asked about a delete that cannot
    // be made.
    m_module.connection->checkMayWrite(QStringLiteral("Uch_plan"));
    if (!Messages::confirm(&m_window,
                           QStringLiteral("Удалить %1?")
                                   .arg(countOf(ids.size(), u"строку", u"строки", u"строк"))))
        return true;
    m_changes.remove(ids);
    showRows({});
    return true;
}

void CurriculumRowActions::duplicateRow()
{
    Dataset *plan = m_module.curriculum.dataset;
    // Only the row's id is passed on to be copied, so values still being typed must be settled
    // first.
    plan->checkBrowseMode();
    m_module.connection->checkMayWrite(QStringLiteral("Uch_plan"));
    if (!plan->isActive() || plan->isEmpty()) {
        Messages::warning(&m_window,
                          QStringLiteral("Нет строки учебного плана, копию которой "
                                         "нужно сделать."));
        return;
    }
    showRows({m_changes.duplicate(m_module.curriculum.id->asInteger())});
}

void CurriculumRowActions::changeSelectedRows()
{
    const CurriculumTable &plan = m_module.curriculum;
    plan.dataset->checkBrowseMode();
    m_module.connection->checkMayWrite(QStringLiteral("Uch_plan"));
    const QList<qint64> ids = selectedIds();
    if (ids.isEmpty()) {
        Messages::warning(&m_window, QStringLiteral("Не выбрано ни одной строки учебного плана."));
        return;
    }
    using F = CurriculumChanges::BulkField;
    // In the order of BulkField; the groups those of the current row's specialty, as its chooser
    // offers them.
    const QList<BulkChangeDialog::Choice> choices{
            {QStringLiteral("Преподаватель"),
             valuesOf(m_module.teacherChoices.dataset, m_module.teacherChoices.id,
                      m_module.teacherChoices.fullName)},
            {QStringLiteral("Семестр"), valuesOf(itemTexts(m_widgets.semesterChooser), true)},
            {QStringLiteral("Группа"),
             valuesOf(m_module.groups.dataset, m_module.groups.id, m_module.groups.name)},
            {QStringLiteral("Форма обучения"),
             valuesOf(itemTexts(m_widgets.studyFormChooser), false)},
            {QStringLiteral("Форма контроля"),
             valuesOf(itemTexts(m_widgets.assessmentFormChooser), false)},
    };
    BulkChangeDialog dialog(int(ids.size()), choices, &m_window);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The dialog's number is cast straight to BulkField, so the choices above and the enumerators
    // must keep one order: Семестр stands at index 1 and must have the value 1. Reordering one of
    // them alone would write the value into a different field.
    m_changes.setField(ids, F(dialog.field()), dialog.value());
    // The same rows stay selected, for the next field to set on them.
    const QList<QVariant> keys = m_widgets.grid->selectedKeys();
    showRows({});
    // Selected again by key, since the rows may stand elsewhere after the reread: in a plan sorted
    // by semester, rows given another semester move.
    m_widgets.grid->selectRecords(keys);
}

void CurriculumRowActions::pasteRows()
{
    m_module.curriculum.dataset->checkBrowseMode();
    m_module.connection->checkMayWrite(QStringLiteral("Uch_plan"));
    const QString text = QGuiApplication::clipboard()->text();
    // Trimming serves this test alone. The text is passed on untrimmed, as leading tabs stand for
    // empty first cells.
    if (text.trimmed().isEmpty()) {
        Messages::warning(&m_window,
                          QStringLiteral("В буфере обмена нет строк для вставки: "
                                         "скопируйте строки таблицы."));
        return;
    }
    const DatasetTableModel *model = m_widgets.grid->tableModel();
    QList<CurriculumPaste::Column> columns;
    QStringList titles;
    // The model's count includes the columns hidden in the grid, so those are offered for the
    // pasted cells as well.
    for (int c = 0; c < model->columnCount(); ++c) {
        const QString title = model->headerData(c, Qt::Horizontal).toString();
        columns.append({model->columnFieldName(c), title});
        titles.append(title);
    }
    // The three lists go in by position: semesters, assessment forms, study forms. Swapping two of
    // them would still compile but hand over the wrong list.
    const CurriculumPaste::Result result = CurriculumPaste::read(
            m_module.connection->database(), text, columns,
            {itemTexts(m_widgets.semesterChooser), itemTexts(m_widgets.assessmentFormChooser),
             itemTexts(m_widgets.studyFormChooser)});
    PastePreviewDialog preview(result, titles, &m_window);
    // The preview is shown even when no row could be read; accepting it then writes nothing.
    if (preview.exec() != QDialog::Accepted || result.rows.isEmpty())
        return;
    QList<QHash<QString, QVariant>> rows;
    for (const CurriculumPaste::Row &row : result.rows)
        rows.append(row.values);
    showRows(m_changes.addRows(rows));
}
