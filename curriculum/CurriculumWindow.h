#pragma once

#include "controls/EditingWindow.h"

#include <memory>

class CurriculumGridArea;
class CurriculumRowActions;
class DataModule;
class LoadNormsDialog;
class OtherLoadPanel;
class QButtonGroup;
class YearChooser;

namespace Ui {
class CurriculumWindow;
}

// The curriculum window: a row of editors over the current Uch_plan record, the sort selector and
// the grid of all rows. It owns no data and never replaces the query of Uch_plan; the main window
// reopens it before showing this window.
//
// Closing by any means (the button, Esc, the close box) asks about a changed row (EditingWindow),
// then cancels a pending insert or edit; the dataset keeps its current row and its sort order
// afterwards. A row is saved only with every editor of the row filled but the teacher, by whatever
// posts it; a row without a teacher is load still to be given out.
//
// The plan shown is that of one academic year, chosen in the year chooser (the data module's
// year, shared with the Reports page). "Скопировать план на следующий год" copies it into the
// next year after its offer (NextYearCopyDialog: semesters shifted, groups moved on), and asks
// again before adding to a year that has rows; it then shows
// the new year and says how many rows it copied and which were marked for review. "Нормы
// нагрузки…" opens the norms of the year (LoadNormsDialog, a child of this window).
//
// "Поток…" chooses the groups of the current row's stream (StreamDialog): OK posts a pending row
// first, as «Применить» does, then stores the stream (DataModule::setStreamGroups); the label
// under the group chooser names the stream's groups when there is more than one.
//
// "Импорт учебного плана…" makes rows of the year shown from a working plan file
// (PlanImportDialog). "Разделить…" gives part of the current row to another teacher
// (SplitRowDialog, LoadSplit): a pending row is posted first, and the share becomes a row of
// its own.
//
// Many rows at once, duplicating, pasting from a spreadsheet, undo and redo: CurriculumRowActions.
//
// Under the editor row, "Другие виды нагрузки" (OtherLoadPanel) folds out the editors of the
// row's further kinds and says, for a row that is one of several shares of its discipline for
// its stream in its semester, how many there are and their hours. A row that takes the
// assessment while another share takes it is refused on every post, naming that share
// (DataModule::secondAssessmentRefusal). Lab hours are the row's total, as the note under their
// editor says. The grid lists every kind after the editor row's columns, and shows the
// consultations, exam and credit set by hand in another colour, "задано вручную" their tool tip.
//
// The grid is a workplace (CurriculumGridArea): a filter bar above it, a totals line under it,
// a sort by a click on a header, columns hidden from the header's menu, and the derived load in
// columns of its own. Its cells are edited with the kinds of the editors below
// (FieldEditorDelegate): Enter posts the row as «Применить» does.
//
// "Добавить" starts the new row with the current row's semester, specialty, group, assessment
// and study form (the year is the one shown) and puts the focus in the first editor still empty.
class CurriculumWindow : public EditingWindow
{
    Q_OBJECT

public:
    explicit CurriculumWindow(DataModule &module, QWidget *parent = nullptr);
    ~CurriculumWindow() override;

    // Handlers. resetSortToSemester runs whenever the window is shown; sortBySelectedField on a
    // click in the sort selector; the others on their buttons.
    void resetSortToSemester();
    void aboutToClose() override;
    void sortBySelectedField();
    void addRow();
    void applyChanges();
    bool saveChanges() override;
    void closeWindow();
    void deleteRow();
    void copyPlanToNextYear();
    void editNorms();
    void editStream();
    void importPlan();
    void splitRow();
    CurriculumGridArea *gridArea() const { return m_gridArea; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void bindData();
    // The panel of the further kinds under the editor row and the note under the lab hours.
    void addOtherLoad();
    // The consultations, exam and credit cells whose value was set by hand, in the grid.
    void markHandCorrections();
    // "Поток: ИС-21, ИС-22" under the group chooser when the current row is of more than one group.
    void showStream();
    // The shares of the current row's discipline (PlanQueries::sharesOf) in the panel's line.
    void showShares();

    std::unique_ptr<Ui::CurriculumWindow> ui;
    DataModule &m_module;
    QButtonGroup *m_sortGroup;
    YearChooser *m_yearChooser;
    LoadNormsDialog *m_normsDialog;
    CurriculumRowActions *m_rowActions;
    OtherLoadPanel *m_otherLoad;
    CurriculumGridArea *m_gridArea;
};
