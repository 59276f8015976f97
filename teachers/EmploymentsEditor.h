#pragma once

#include "department/Employments.h"

#include <QList>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// The teacher card's list of a teacher's employments in one academic year: a row each, with its
// kind, its rate (from 0,25 to 1,5) or, for a почасовик, its hours. "Добавить ставку" adds a
// row (штатный, a whole rate), "Удалить ставку" removes the current one. It edits a copy: what
// it shows is written only by the card's "Применить" (DataModule::setEmployments), after check()
// has taken every row.
class EmploymentsEditor : public QWidget
{
    Q_OBJECT

public:
    explicit EmploymentsEditor(QWidget *parent = nullptr);

    // Shows these employments of the year (its name for the heading; empty: no year, nothing
    // can be edited) as not modified.
    void setEmployments(const QString &yearName, const QList<Employment> &employments);
    // The rows as edited, in their order, each with its stored key (0 for a new one).
    QList<Employment> employments() const;
    bool isModified() const { return m_modified; }
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }

    // "Ставка 2: ставка «2» вне пределов: от 0,25 до 1,5." for the first row refused, its editor
    // given the focus; empty when every row is taken.
    QString check();

    // Tab goes from `before` through the rows' editors and the two buttons to `after`, whatever
    // rows are shown.
    void chainFocus(QWidget *before, QWidget *after);

    void addEmployment();
    void removeEmployment();

    QLabel *heading;
    QTableWidget *grid;
    QPushButton *addButton;
    QPushButton *removeButton;

    // The editors of a row (from 0).
    QComboBox *kindChooser(int row) const;
    QLineEdit *rateEdit(int row) const;
    QLineEdit *hoursEdit(int row) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void appendRow(const Employment &employment);
    void showKind(int row);
    void renumber();
    void updateButtons();
    void rechainFocus();

    QList<qint64> m_keys; // by row
    QWidget *m_before = nullptr;
    QWidget *m_after = nullptr;
    bool m_modified = false;
    bool m_readOnly = false;
    bool m_hasYear = false;
};
