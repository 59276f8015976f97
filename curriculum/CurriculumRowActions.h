#pragma once

#include "department/CurriculumChanges.h"

#include <QList>
#include <QObject>

class DataModule;
class DatasetGrid;
class EditingWindow;
class QAction;
class QBoxLayout;
class QComboBox;
class QMenu;
class QPushButton;

// What the curriculum window does with many rows at once and with its changes: the grid's
// extended selection, "Изменить у выбранных…" (BulkChangeDialog), the delete of the selected
// rows after one question, "Дублировать", the paste of rows copied from a spreadsheet after a
// preview (PastePreviewDialog), and undo and redo of every change made since the window was
// shown (CurriculumChanges).
//
// The buttons "Дублировать" and "Правка" (a menu of the actions) follow a button of the window's
// row of buttons, taking their room from the spacer after it, so that the window keeps its size;
// the actions are also in the grid's context menu and take their keys in the whole window:
// Ctrl+Z undo, Ctrl+Shift+Z redo, Ctrl+V paste (a text editor keeps these keys for its own
// text), Ctrl+D duplicate. Each action first settles a pending row as moving to another row does
// (its check included); undo with a pending row only drops it, writing nothing. After a write the
// window's datasets are read again (EditingWindow::rereadData) and the cursor goes to the row
// written (to the first of several); after a change of the selected rows they stay selected.
class CurriculumRowActions : public QObject
{
    Q_OBJECT

public:
    struct Widgets
    {
        DatasetGrid *grid;
        // The editors whose lists a bulk change and a paste offer and accept.
        QComboBox *semesterChooser;
        QComboBox *assessmentFormChooser;
        QComboBox *studyFormChooser;
        QBoxLayout *buttonRow;
        QPushButton *precedingButton; // the new buttons come after it
    };

    CurriculumRowActions(DataModule &module, EditingWindow &window, const Widgets &widgets);
    ~CurriculumRowActions() override;

    CurriculumChanges &changes() { return m_changes; }
    // The menu of "Правка": the window adds its own actions on rows to it.
    QMenu *editMenu() const { return m_editMenu; }

    // Handlers (DataError goes to the caller's guard).
    void undo();
    void redo();
    // Del and "Удалить" with more than one row selected: "Удалить 5 строк?", then one delete.
    // False when one row or none is selected: the window's own delete of the current row goes
    // on.
    bool deleteSelectedRows();
    void duplicateRow();
    void changeSelectedRows();
    void pasteRows();

    // The window was opened: the earlier changes are no longer undone from it.
    void windowShown();

private:
    QAction *addAction(const QString &text, const QKeySequence &key,
                       void (CurriculumRowActions::*handler)());
    // Reads the window's data again, the cursor on the first of these rows (or where it was).
    void showRows(const QList<qint64> &ids);
    void updateUndoActions();
    QList<qint64> selectedIds() const;
    static QStringList itemTexts(const QComboBox *box);

    DataModule &m_module;
    EditingWindow &m_window;
    Widgets m_widgets;
    CurriculumChanges m_changes;
    QAction *m_undoAction = nullptr;
    QAction *m_redoAction = nullptr;
    QPushButton *m_duplicateButton = nullptr;
    QPushButton *m_editButton = nullptr;
    QMenu *m_editMenu = nullptr;
};
