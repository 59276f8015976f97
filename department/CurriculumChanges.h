#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVector>

#include <optional>

class DataModule;
class Database;
enum class RowWrite;

// The changes made to the curriculum (Uch_plan and its streams) while the curriculum window is
// open, as steps to undo and redo, and the changes of many rows at once that it makes itself.
//
// A step is one thing the user did: a row posted from the editors, added or deleted through the
// curriculum dataset (recorded from its aboutToWriteRow/rowWritten), a stream chosen, a field set
// on many rows, many rows deleted, a row duplicated, rows pasted in. It keeps each row it touched
// as it was before and after: every column of Uch_plan and the groups of its stream.
//
// undo() writes the rows of the last step back as they were before it, redo() as they were after
// it, each in one transaction: a row deleted comes back with its key, a row added goes. Before
// writing, every row must still be as the step left it (its columns by the unchanged-row
// condition, its stream link for link): when another user changed or deleted one meanwhile,
// nothing is written, the step stays where it was and a DataError names the row. A new step
// drops the steps that could be redone.
//
// The writes of many rows (setField, remove, duplicate, addRows, setStream) are one transaction
// and one step each; they check what the editors check and refuse, naming the row, writing
// nothing. Every write announces Uch_plan and Uch_plan_grups through the connection; the caller
// reads the curriculum again.
class CurriculumChanges : public QObject
{
    Q_OBJECT

public:
    // A curriculum row as stored: the columns of Uch_plan in their declared order (Schema), and
    // the groups of its stream in the order of their links (empty: the row's group alone).
    struct RowState
    {
        QVector<QVariant> values;
        QList<qint64> stream;

        bool operator==(const RowState &other) const = default;
    };
    // The fields a change of many rows may set.
    enum class BulkField { Teacher, Semester, Group, StudyForm, AssessmentForm };

    explicit CurriculumChanges(DataModule &module, QObject *parent = nullptr);
    ~CurriculumChanges() override;

    bool canUndo() const { return !m_undo.isEmpty(); }
    bool canRedo() const { return !m_redo.isEmpty(); }
    // What the next undo or redo would do; empty when there is none.
    QString undoName() const;
    QString redoName() const;
    // Forgets every step (the window opened again, another year shown).
    void clear();

    // Each returns the keys of the rows it left in the table (to show one of them).
    QList<qint64> undo();
    QList<qint64> redo();

    // Sets one field on the rows: the same check as the editors (a value is required; a teacher
    // and a group must exist, and a group must be of the row's specialty). A row's stream keeps
    // its other groups, the new group in the place of the old.
    void setField(const QList<qint64> &ids, BulkField field, const QVariant &value);
    // Deletes the rows with their streams.
    void remove(const QList<qint64> &ids);
    // A copy of the row, with its stream; returns the new row's key.
    qint64 duplicate(qint64 id);
    // New rows from values by column name (a column not given is null, a flag false); a row
    // without a year takes the module's. Returns the new keys in order.
    QList<qint64> addRows(const QList<QHash<QString, QVariant>> &rows);
    // The stream of a stored row, as DataModule::setStreamGroups stores it.
    void setStream(qint64 id, qint64 groupId, const QList<qint64> &otherGroupIds);

    // A row as stored now; none when there is no row with that key.
    static std::optional<RowState> read(Database &db, qint64 id);
    // The row named as the window names it: "семестр 1, ИС-21, Базы данных, Иванов Иван
    // Иванович".
    static QString describe(Database &db, const RowState &row);

    class Statements;

signals:
    // The steps changed (one was added, undone or redone, or they were cleared).
    void changed();

private:
    // A row as a step keeps it: its values packed into bytes (a step of a whole year's rows keeps
    // two states of each), its stream as it is.
    struct PackedRow
    {
        QByteArray values;
        QList<qint64> stream;
    };
    struct RowChange
    {
        RowChange(qint64 id, const std::optional<RowState> &before,
                  const std::optional<RowState> &after);
        qint64 id = 0;
        std::optional<PackedRow> before; // none: the step added the row
        std::optional<PackedRow> after; // none: the step deleted it
    };
    struct Step
    {
        QString name; // "удаление 3 строк"
        QList<RowChange> rows;
    };

    void aboutToWriteRow(RowWrite kind, const QVariant &key);
    void rowWritten(RowWrite kind, const QVariant &key);
    void push(Step step);
    // Runs write inside one write transaction; announces the tables after the commit.
    template<typename Write>
    auto inTransaction(Write write);
    // Writes a row from what it is expected to be now to what it should become, refusing when it
    // is not as expected.
    void replace(Statements &db, qint64 id, const std::optional<RowState> &expected,
                 const std::optional<RowState> &target);
    QList<qint64> apply(const Step &step, bool forward);
    qint64 insertWithNewKey(Statements &db, const RowState &row);
    static std::optional<RowState> read(Statements &db, qint64 id);
    static QString describe(Statements &db, const RowState &row);
    static RowState readExisting(Statements &db, qint64 id);

    DataModule &m_module;
    QList<Step> m_undo;
    QList<Step> m_redo;
    std::optional<RowState> m_beforeWrite; // of the dataset's write under way
};
