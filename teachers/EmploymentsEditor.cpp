/*
 * Shows a teacher's employments as table rows made of live widgets, and reads them back from those
 * widgets, so there is no second copy of the values. Only the stored keys live apart, in m_keys,
 * whose index is the row number; adding or removing a row must change both. After a change of
 * rows, renumber() renews the tab order and spoken names, and updateButtons() sets what is
 * enabled, calling showKind() for each row. Edits only raise m_modified; storing them is left to
 * the owner.
 */
#include "teachers/EmploymentsEditor.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The order matches the header labels and the places where appendRow() puts the three editors.
enum Column { KindColumn, RateColumn, HoursColumn };

} // namespace

EmploymentsEditor::EmploymentsEditor(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("employmentsEditor"));
    heading = new QLabel(this);
    heading->setObjectName(QStringLiteral("employmentsHeading"));
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);

    grid = new QTableWidget(0, 3, this);
    grid->setObjectName(QStringLiteral("employmentsGrid"));
    grid->setAccessibleName(QStringLiteral("Ставки преподавателя"));
    grid->setHorizontalHeaderLabels({QStringLiteral("Вид занятости"), QStringLiteral("Ставка"),
                                     QStringLiteral("Часов (почасовик)")});
    grid->horizontalHeader()->setSectionResizeMode(KindColumn, QHeaderView::Stretch);
    grid->horizontalHeader()->setSectionResizeMode(RateColumn, QHeaderView::Fixed);
    grid->horizontalHeader()->setSectionResizeMode(HoursColumn, QHeaderView::Fixed);
    grid->setColumnWidth(RateColumn, 70);
    grid->setColumnWidth(HoursColumn, 110);
    grid->verticalHeader()->setDefaultSectionSize(24);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The rows' editors take the focus, each making its row the current one.
    grid->setFocusPolicy(Qt::NoFocus);
    // Three rows of 24 pixels (72) plus the header and 4 pixels more; a fourth row is reached by
    // scrolling.
    grid->setFixedHeight(24 * 3 + grid->horizontalHeader()->sizeHint().height() + 4);
    grid->setMinimumWidth(300);
    // The card keeps its size: the list scrolls.
    grid->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    addButton = new QPushButton(QStringLiteral("Добавить ставку"), this);
    addButton->setObjectName(QStringLiteral("addEmploymentButton"));
    removeButton = new QPushButton(QStringLiteral("Удалить ставку"), this);
    removeButton->setObjectName(QStringLiteral("removeEmploymentButton"));
    // In a dialog a push button is auto-default, so Enter in a row's editor could otherwise add or
    // remove a row.
    for (QPushButton *button : {addButton, removeButton})
        button->setAutoDefault(false);

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(addButton);
    buttons->addWidget(removeButton);
    buttons->setAlignment(Qt::AlignTop);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(grid);
    row->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(heading);
    layout->addLayout(row);

    connect(addButton, &QPushButton::clicked, this, &EmploymentsEditor::addEmployment);
    connect(removeButton, &QPushButton::clicked, this, &EmploymentsEditor::removeEmployment);
    connect(grid, &QTableWidget::currentCellChanged, this, &EmploymentsEditor::updateButtons);
    // Starts in the state without a year: no rows, both buttons disabled.
    setEmployments({}, {});
}

// Replaces all rows. The year flag is set first because updateButtons() reads it at the end, and
// the modified flag is cleared last, once the new rows stand.
void EmploymentsEditor::setEmployments(const QString &yearName,
                                       const QList<Employment> &employments)
{
    m_hasYear = !yearName.isEmpty();
    heading->setText(m_hasYear ? QStringLiteral("Ставки на %1 учебный год").arg(yearName)
                               : QStringLiteral("Ставки: учебный год не выбран"));
    {
        // Removing rows can change the current cell, which would run updateButtons() in the middle
        // of the rebuild; it is called once at the end instead.
        const QSignalBlocker quiet(grid);
        grid->setRowCount(0);
    }
    m_keys.clear();
    for (const Employment &e : employments)
        appendRow(e);
    renumber();
    m_modified = false;
    updateButtons();
}

// Rebuilds the list from the widgets, pairing row n with m_keys[n]. Only the value that belongs to
// the kind is read; the other keeps the default of Employment.
QList<Employment> EmploymentsEditor::employments() const
{
    QList<Employment> all;
    for (int row = 0; row < grid->rowCount(); ++row) {
        Employment e;
        e.id = m_keys.value(row);
        e.kind = EmploymentKind(kindChooser(row)->currentIndex());
        if (e.kind == EmploymentKind::Hourly) {
            bool ok = false;
            // Text that is not a whole number gives 0: " 120 " is read as 120, but "12,5" or an
            // empty field as 0. The text itself is not reported as wrong here; check() sees only
            // the resulting number.
            const int hours = hoursEdit(row)->text().trimmed().toInt(&ok);
            e.hours = ok ? hours : 0;
        } else {
            e.rate = rateEdit(row)->text().trimmed();
        }
        all.append(e);
    }
    return all;
}

void EmploymentsEditor::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    updateButtons();
}

QString EmploymentsEditor::check()
{
    const QList<Employment> all = employments();
    for (int row = 0; row < all.size(); ++row) {
        const QString why = Employments::check(all.at(row));
        if (why.isEmpty())
            continue;
        // The row becomes current before its editor takes the focus, so eventFilter() finds
        // nothing left to move.
        grid->setCurrentCell(row, KindColumn);
        QLineEdit *editor
                = all.at(row).kind == EmploymentKind::Hourly ? hoursEdit(row) : rateEdit(row);
        editor->setFocus();
        editor->selectAll();
        return QStringLiteral("Ставка %1: %2.").arg(row + 1).arg(why);
    }
    return {};
}

void EmploymentsEditor::addEmployment()
{
    // The method is public, so it tests the state itself and does not rely on the button being
    // disabled.
    if (m_readOnly || !m_hasYear)
        return;
    Employment e;
    e.rate = QStringLiteral("1");
    appendRow(e);
    // The new editors have to be put into the tab order and given their row number before the
    // focus goes to them.
    renumber();
    m_modified = true;
    grid->setCurrentCell(grid->rowCount() - 1, KindColumn);
    kindChooser(grid->rowCount() - 1)->setFocus();
    updateButtons();
}

void EmploymentsEditor::removeEmployment()
{
    const int row = grid->currentRow();
    if (m_readOnly || row < 0)
        return;
    // The key goes together with its row. If it stayed, each later row would be read back with its
    // predecessor's key and be taken for another stored employment.
    m_keys.removeAt(row);
    {
        // Keeps updateButtons() from running while the row is being taken out; it is called below,
        // when the new current row is known.
        const QSignalBlocker quiet(grid);
        grid->removeRow(row);
    }
    renumber();
    m_modified = true;
    updateButtons();
}

QComboBox *EmploymentsEditor::kindChooser(int row) const
{
    // Null when the cell holds no such widget: a row out of range, or one inserted whose editors
    // are not placed yet.
    return qobject_cast<QComboBox *>(grid->cellWidget(row, KindColumn));
}

QLineEdit *EmploymentsEditor::rateEdit(int row) const
{
    return qobject_cast<QLineEdit *>(grid->cellWidget(row, RateColumn));
}

QLineEdit *EmploymentsEditor::hoursEdit(int row) const
{
    return qobject_cast<QLineEdit *>(grid->cellWidget(row, HoursColumn));
}

// Adds the row, its key and its three editors, in that order. Initial values are set before the
// signals are connected, so filling the list does not count as a modification. The table takes
// ownership of the editors.
void EmploymentsEditor::appendRow(const Employment &employment)
{
    const int row = grid->rowCount();
    grid->insertRow(row);
    m_keys.append(employment.id);
    auto *kind = new QComboBox;
    kind->addItems(Employments::kindTexts());
    // The kind's number serves as the index in the list, and employments() casts it back, so
    // kindTexts() must keep the order of EmploymentKind.
    kind->setCurrentIndex(int(employment.kind));
    auto *rate = new QLineEdit(employment.rate);
    auto *hours = new QLineEdit(employment.kind == EmploymentKind::Hourly
                                        ? QString::number(employment.hours)
                                        : QString());
    rate->setMaxLength(10);
    hours->setMaxLength(5);
    grid->setCellWidget(row, KindColumn, kind);
    grid->setCellWidget(row, RateColumn, rate);
    grid->setCellWidget(row, HoursColumn, hours);
    // The row whose editor has the focus is the current one, which "Удалить ставку" removes.
    for (QWidget *editor : std::initializer_list<QWidget *>{kind, rate, hours})
        editor->installEventFilter(this);
    // The row is looked up by its chooser each time, since a captured number would go stale: after
    // row 0 is removed, the chooser made for row 2 stands in row 1.
    connect(kind, &QComboBox::currentIndexChanged, this, [this, kind] {
        for (int r = 0; r < grid->rowCount(); ++r)
            if (kindChooser(r) == kind)
                showKind(r);
        m_modified = true;
    });
    // textEdited comes only from the user's typing, so the clearing done by showKind() does not
    // raise the flag through here.
    for (QLineEdit *edit : {rate, hours})
        connect(edit, &QLineEdit::textEdited, this, [this] { m_modified = true; });
    showKind(row);
}

// Only watches the focus: the event is passed on, so the editor still receives it. Moving between
// editors of the row that is already current leaves the current cell as it is.
bool EmploymentsEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn)
        for (int row = 0; row < grid->rowCount(); ++row)
            for (int column : {KindColumn, RateColumn, HoursColumn})
                if (grid->cellWidget(row, column) == watched && grid->currentRow() != row)
                    grid->setCurrentCell(row, column);
    return QWidget::eventFilter(watched, event);
}

// Keeps one value per row, rate or hours, by emptying and disabling the other. A row with rate 1
// switched to hourly loses the 1; switched back, its rate is empty and has to be typed again.
// Needs all three editors in place.
void EmploymentsEditor::showKind(int row)
{
    const bool hourly = kindChooser(row)->currentIndex() == int(EmploymentKind::Hourly);
    QLineEdit *rate = rateEdit(row);
    QLineEdit *hours = hoursEdit(row);
    if (hourly && !rate->text().isEmpty())
        rate->clear();
    if (!hourly && !hours->text().isEmpty())
        hours->clear();
    rate->setEnabled(!hourly && !m_readOnly);
    hours->setEnabled(hourly && !m_readOnly);
}

// Both widgets are kept as plain pointers and used again at each change of rows, so they must live
// as long as the rows can change.
void EmploymentsEditor::chainFocus(QWidget *before, QWidget *after)
{
    m_before = before;
    m_after = after;
    rechainFocus();
}

void EmploymentsEditor::rechainFocus()
{
    // The constructor already fills the list, before chainFocus() has named the neighbours.
    if (!m_before || !m_after)
        return;
    // Links the widgets pairwise. With two rows the chain is `before`, three editors of row 0,
    // three of row 1, the add button, the remove button, `after`. It is rebuilt whole because
    // newly made editors do not start out in their row's place.
    QWidget *previous = m_before;
    for (int row = 0; row < grid->rowCount(); ++row)
        for (QWidget *editor :
             std::initializer_list<QWidget *>{kindChooser(row), rateEdit(row), hoursEdit(row)}) {
            setTabOrder(previous, editor);
            previous = editor;
        }
    for (QWidget *next : std::initializer_list<QWidget *>{addButton, removeButton, m_after}) {
        setTabOrder(previous, next);
        previous = next;
    }
}

void EmploymentsEditor::renumber()
{
    rechainFocus();
    for (int row = 0; row < grid->rowCount(); ++row) {
        // Rows count from 0, spoken names from 1, as in the message of check(). After a removal
        // the rows below get new names.
        const QString n = QString::number(row + 1);
        kindChooser(row)->setAccessibleName(QStringLiteral("Вид занятости, ставка %1").arg(n));
        rateEdit(row)->setAccessibleName(QStringLiteral("Размер ставки %1").arg(n));
        hoursEdit(row)->setAccessibleName(QStringLiteral("Часов почасовика, ставка %1").arg(n));
    }
}

void EmploymentsEditor::updateButtons()
{
    const bool editable = m_hasYear && !m_readOnly;
    addButton->setEnabled(editable);
    // currentRow() is -1 when no row is current, and then there is nothing to remove.
    removeButton->setEnabled(editable && grid->currentRow() >= 0);
    for (int row = 0; row < grid->rowCount(); ++row) {
        if (QComboBox *kind = kindChooser(row)) {
            kind->setEnabled(editable);
            // Runs after the chooser is set, so that a change of read-only state also reaches the
            // rate and hours fields.
            showKind(row);
        }
    }
}
