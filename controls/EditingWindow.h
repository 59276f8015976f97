#pragma once

#include <QDialog>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>

class DatasetGrid;
class Field;
class FieldEdit;
class Dataset;
class QAbstractButton;
class QLabel;
class QLineEdit;

// What every editing window of the program shares: a client area in the program's background
// colour, a title bar with the close box, no default button, Esc pressing the window's "Закрыть",
// and aboutToClose run exactly once for every way the window closes (the button, Esc, the close
// box, a close() from a handler, the main window closing its windows). Closing only hides the
// window; its controls keep their state for the next time it is shown.
//
// Pending edits. A window names the datasets it edits (setEditedDatasets). Closing it by any of
// those ways while one of them holds a changed row (a value written, or a text typed into an
// editor and not yet written) asks "Сохранить изменения?": Да saves as "Применить" does
// (saveChanges(), checks included) and closes only when that saved; Нет drops the edit and
// closes; Отмена keeps the window open with the edit in place. A new row nothing was entered into
// is dropped without a question.
//
// Enter. In an editor (any control but a push or tool button or the search box: the text
// editors, the drop-downs, the check boxes, the grids), Enter saves as "Применить": it presses
// the button given to setApplyButton() while that is shown. A window without one ignores Enter.
// What the grid then shows is what the file holds.
//
// Every post checks the row first (Dataset::setRowCheck; requireFields() makes the check of the
// required fields): "Применить", Enter, a click on another row, a cursor key, a sort, the close
// question's Да. A refused row stays pending with the cursor on it, and the warning names the
// empty fields ("Необходимо заполнить поля: Семестр, Группа").
//
// The status line at the window's bottom edge, in its bottom margin, says what was last done
// (showStatus): "Запись сохранена" after a save, "Список выгружен в «…»" after an export.
//
// Size. The window's layout gives it its size: it opens at the size it is laid out at, which is
// its minimum, and is never made smaller. A window whose layout holds a control that takes more
// room (a grid) can be made larger and maximised: the grids take the room, the controls beside
// and under them keep their distance to the window's right and bottom edges, the rest stay where
// they are. A window without such a control keeps its size. Where the screen is too small for the
// window (a scaled display), it opens as large as the screen allows and its laid-out controls
// scroll inside it.
//
// A list's grid (addListKeys) sorts by a column at a click on its header, the other way at a
// second click (DatasetGrid::setHeaderSort), and selects several rows with Ctrl and Shift
// (DatasetGrid::setExtendedSelection), which its delete button deletes together
// (confirmDeleteSelected).
//
// Keys of a list window (addListKeys): Del in a grid presses the grid's delete button, Ins or
// Ctrl+N presses the add button of the grid that has the focus (of the first grid elsewhere), F5
// re-reads the window's datasets from the database, Ctrl+F puts the focus in the search box.
// Ctrl+C in a grid copies its selected rows for pasting into a spreadsheet (GridExport::rowsText);
// Ctrl+E exports the grid that has the focus (the first grid elsewhere) to an XLSX or CSV file
// chosen in a file dialog, which proposes the list's name in the folder of the last export
// (Settings::exportFolder); both are also in the grid's context menu. The buttons and grids state
// their keys in their tool tips.
//
// A window takes its controls and their layout from its .ui (setupUi) in its constructor and
// then calls finishSetup().
class EditingWindow : public QDialog
{
    Q_OBJECT

public:
    // The forms of a noun after a count, as the delete question puts it: "кафедру", "кафедры",
    // "кафедр".
    struct CountedNoun
    {
        const char16_t *one;
        const char16_t *few;
        const char16_t *many;
    };

    ~EditingWindow() override;

    // Runs as the window closes, by any means, while it is still visible; a data-layer error it
    // raises is shown and the window closes all the same. Nothing by default.
    virtual void aboutToClose();

    // The size the window was laid out at.
    QSize designSize() const { return m_designSize; }
    // Whether the window can be made larger than that.
    bool isResizable() const { return m_resizable; }

    // F5: settles the pending row of each dataset given to setRereadDatasets() as moving to
    // another row does, then reads them again from the database in that order (masters before
    // their details), each back on the row that was current, in the sort order and with the
    // name filter it had. Lookups into their tables see what the file holds now.
    void rereadData();

    // Another client changed a table of the server database. Once the window is shown and none of
    // its datasets holds a pending row (at once, when the row is posted or cancelled, or when the
    // window is next opened), the datasets over a changed table are read again as by F5, the
    // others only brought back to their rows; lookups into a changed table read it again anyway
    // (Connection). A pending row is never touched: posting it meets
    // the other client's change as the unchanged-row condition has it.
    void rereadChangedElsewhere();

    void setVisible(bool visible) override;

    // The check and post of "Применить" for the window's edited rows. False when the check or
    // the post refused (after its message). By default each edited dataset with a pending row
    // passes applyRow().
    virtual bool saveChanges();
    // Whether an edited dataset holds a changed row (see above); a window that edits more than
    // its datasets adds its own.
    virtual bool hasPendingEdit() const;

    // The text of the status line; empty when nothing was said since the window opened.
    QString statusText() const;

    // More keys of a list's grid for its tool tip ("Ctrl+Z — отменить"), stated before Esc.
    void describeMoreKeys(const DatasetGrid *grid, const QStringList &lines);

protected:
    explicit EditingWindow(QWidget *parent);

    // Call once the layout is set up: sets the window's font, fixes its size or lets it grow (see
    // above), turns off every push button's autoDefault and names the button that Esc presses.
    void finishSetup(QAbstractButton *closeButton);

    // The keys of one grid of the window and the buttons they press; the first grid given is the
    // window's main list. listName names the list for its export (the sheet and the file
    // proposed); none: the window's title.
    void addListKeys(DatasetGrid *grid, QAbstractButton *addButton, QAbstractButton *deleteButton,
                     std::function<QString()> listName = {});
    // Ctrl+F puts the focus here, its text selected.
    void setSearchBox(QLineEdit *box);
    // What F5 reads again, masters before their details.
    void setRereadDatasets(const QList<Dataset *> &datasets);

    // Asks whether to delete the current row of dataset and deletes it on OK only; a connection
    // that may not write the table, and a row that rows of other tables refer to
    // (Dataset::deleteRefusal), are refused at once, asking nothing (DataError). The question
    // names the row: named with %1 replaced by name() (blanks trimmed), unnamed when that is
    // empty, "Удалить запись?" when the dataset holds no row at all.
    void confirmDelete(Dataset *dataset, const QString &named, const QString &unnamed,
                       const std::function<QString()> &name);
    // The delete of the rows selected in grid, when there are more than one: those that rows of
    // other tables refer to are refused at once, each named (rowName of its row, blanks trimmed)
    // with the tables that refer to it, asking nothing and deleting nothing (DataError); else
    // one question says how many ("Удалить 3 кафедры?") and on OK one transaction deletes them
    // all (Dataset::deleteRecords). A connection that may not write the table is refused first.
    // False, doing nothing, when one row or none is selected: the window then deletes the current
    // row with confirmDelete().
    bool confirmDeleteSelected(DatasetGrid *grid, const CountedNoun &noun,
                               const std::function<QString(int row)> &rowName);
    // Writes the editors' typed text into their fields, in order. False when one refused its text
    // (the editor has reported it); the later editors are then left alone.
    static bool commitEditors(const QList<FieldEdit *> &editors);
    // Writes the editors' text, then posts dataset if that left it modified. False when an editor
    // refused its text; a refused post throws.
    static bool postIfModified(Dataset *dataset, const QList<FieldEdit *> &editors);
    // The datasets whose pending rows the window edits (see "Pending edits").
    void setEditedDatasets(const QList<Dataset *> &datasets);
    // The button Enter presses.
    void setApplyButton(QAbstractButton *button);

    // One required field of a row and its name in the warning.
    struct RequiredField
    {
        const Field *field;
        QString name;
    };
    // Sets the row check of dataset: each field given must hold a value (a text: not empty).
    static void requireFields(Dataset *dataset, const QList<RequiredField> &fields);
    // A field named as its editor's label names it on screen ("Семестр:" gives "Семестр"); a
    // check box by its own text.
    RequiredField required(const Field *field, const QWidget *editor) const;
    // The warning of a refused required-field check, naming the empty fields.
    static QString notFilledMessage(const QStringList &names);

    // "Применить" of one dataset: the editors write their text, the row check runs (its message
    // a warning), a modified row is posted and the status line says so. False when an editor, the
    // check or the post refused; a refused post throws.
    bool applyRow(Dataset *dataset, const QList<FieldEdit *> &editors = {});

    // Says what was done in the status line.
    void showStatus(const QString &text);

    void done(int result) override;
    void keyPressEvent(QKeyEvent *event) override;
    // A window without a place of its own is centred on the window it belongs to as QDialog does,
    // with the frames as the window system has them (WindowPlacement::centreOnParent).
    void showEvent(QShowEvent *event) override;

private:
    struct ListKeys
    {
        DatasetGrid *grid;
        QAbstractButton *addButton;
        QAbstractButton *deleteButton;
        std::function<QString()> name;
        QStringList moreKeys; // describeMoreKeys
    };

    // The screen is smaller than the window: its layout moves into a scrolled area.
    void scrollContents();
    void pressAddButton();
    void focusSearchBox();
    // The list of the grid that has the focus, else the first.
    const ListKeys &focusedList() const;
    void copyRows(const DatasetGrid *grid);
    void exportList(const ListKeys &list);
    // Reads a spreadsheet chosen in a file dialog into the list's dataset (SheetImport), after
    // a preview of what it would add and change.
    void importList(const ListKeys &list);
    void describeKeys();
    // Reads again those of m_rereadDatasets that are in which (all of them: the lot).
    void reread(const QList<Dataset *> &which);
    bool holdsPendingRow() const;
    void noteChangedElsewhere(const QString &table);
    void scheduleRereadChangedElsewhere();

    // Asks about a pending edit before closing: false when the window stays open.
    bool settlePendingEdit();
    void addStatusLine();

    QAbstractButton *m_closeButton = nullptr;
    QAbstractButton *m_applyButton = nullptr;
    QList<Dataset *> m_editedDatasets;
    QLabel *m_statusLine = nullptr;
    QSize m_designSize;
    bool m_resizable = false;
    bool m_shownOnce = false;
    QList<ListKeys> m_lists;
    QLineEdit *m_searchBox = nullptr;
    QList<Dataset *> m_rereadDatasets;
    QSet<QString> m_changedElsewhere; // tables (lower case) whose reread is due
    bool m_rereadScheduled = false;
};
