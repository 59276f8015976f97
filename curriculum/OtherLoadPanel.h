#pragma once

#include "department/PlanQueries.h"

#include <QList>
#include <QWidget>

class DataSource;
class FieldEdit;
class QFrame;
class QLabel;
class QToolButton;
struct CurriculumTable;

// "Другие виды нагрузки" of the current curriculum row, under the window's editor row: a header
// line with the fold button and the line of the discipline's shares (setSharesText), and, folded
// out, the editors of the row's further kinds, bound to its fields as the editor row is:
//   the subgroups taught and of the stream; the course project, контрольная работа and РГР
//   flags; the students of ВКР and ГЭК, the аспиранты and магистранты supervised; the hours of
//   учебная and производственная практика; the hand corrections of consultations, exam and
//   credit, where an empty editor means the derived value and anything but a number of hours
//   is refused as the norms are.
// It starts folded. Folding out asks the window for the room of the editors (the window grows by
// their height when it can) and folding in gives it back; the grid keeps what remains.
class OtherLoadPanel : public QWidget
{
    Q_OBJECT

public:
    OtherLoadPanel(const CurriculumTable &plan, QWidget *parent = nullptr);

    void setDataSource(DataSource *source);
    // The text editors, for the window to write their pending texts before a post.
    QList<FieldEdit *> editors() const { return m_editors; }
    // The fold button, then every bound control, in the order shown.
    QList<QWidget *> tabOrder() const;
    bool isFolded() const;
    void setFolded(bool folded);
    // The line beside the fold button; its tool tip holds the whole text.
    void setSharesText(const QString &text, const QString &details);

    // The line of a row's shares (PlanQueries::sharesOf) and its details, one line a share:
    // nothing for a row that is its discipline's only share, else "Доли дисциплины: 2 строки;
    // лекции 32, практ. 16, лаб. 48; контроль: Иванов И. И." with the shares' sums of hours and
    // who takes the assessment.
    struct SharesText
    {
        QString line;
        QString details;
    };
    static SharesText describeShares(const QList<PlanQueries::Share> &shares);
    // The shares of the current row among the rows the dataset holds (the year's, in the
    // window), the current row first, as PlanQueries::sharesOf tells them from the file: the
    // same discipline and semester, and the same stream (the same group for a row of one group,
    // the same groups by name for a stream of more). Read from memory, so that moving through
    // the rows reads nothing from the database.
    static QList<PlanQueries::Share> sharesHeld(const CurriculumTable &plan);

private:
    QToolButton *m_foldButton;
    QLabel *m_sharesLabel;
    QFrame *m_editorsFrame;
    QList<FieldEdit *> m_editors;
    QList<QWidget *> m_bound; // every bound control, editors and check boxes
};
