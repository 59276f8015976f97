/*
 * Builds a foldable strip of data-bound editors for the less common load kinds of a curriculum
 * row, and words the summary of the discipline's shares beside the fold button. The constructor
 * binds each control to a field by name and records it in m_bound. Nothing reaches the controls
 * until setDataSource() hands them the source. Folding shows or hides the editors' frame and
 * changes the height of the whole window to match. The share functions are static and apart from
 * the widgets: sharesHeld() gathers the shares from the dataset's rows, describeShares() turns
 * such a list into text, and setSharesText() displays what it is given.
 */
#include "curriculum/OtherLoadPanel.h"

#include "controls/FieldCheckBox.h"
#include "controls/FieldEdit.h"
#include "data/datasets/Dataset.h"
#include "data/datasets/Field.h"
#include "data/sql/DataError.h"
#include "department/DataModule.h"
#include "department/LoadNorms.h"
#include "text/Plural.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int EditorWidth = 45;
constexpr int EditorHeight = 21;

// A hand correction: empty is none, else a number of hours as the norms take it ("2,5").
class CorrectionEdit : public FieldEdit
{
public:
    using FieldEdit::FieldEdit;

protected:
    // The text is checked before the field is touched, so a refused entry throws and leaves the
    // field's value as it was. The message starts with the field's label, because the user may be
    // in another control when the write happens.
    void writeValue(Field &field) override
    {
        const QString typed = text().trimmed();
        if (!typed.isEmpty()) {
            QString error;
            if (!Norms::parseHours(typed, &error))
                throw DataError(QStringLiteral("%1: %2.").arg(field.displayLabel(), error),
                                DataError::Kind::Incomplete);
        }
        // An empty text skips the check and is written as it is, which is how a correction is
        // taken back. Otherwise the trimmed text goes in as typed; the parsed number serves only
        // as the test.
        field.setText(typed);
    }
};

// The parent layout takes ownership of the line, and the lines stand in the order of the calls.
QHBoxLayout *lineOf(QVBoxLayout *parent)
{
    auto *line = new QHBoxLayout;
    line->setSpacing(4);
    parent->addLayout(line);
    return line;
}

} // namespace

OtherLoadPanel::OtherLoadPanel(const CurriculumTable &plan, QWidget *parent)
    : QWidget(parent), m_foldButton(new QToolButton(this)), m_sharesLabel(new QLabel(this)),
      m_editorsFrame(new QFrame(this))
{
    setObjectName(QStringLiteral("otherLoadPanel"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    m_foldButton->setObjectName(QStringLiteral("otherLoadButton"));
    m_foldButton->setText(QStringLiteral("Другие виды нагрузки"));
    m_foldButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_foldButton->setAutoRaise(true);
    m_foldButton->setCheckable(true);
    m_foldButton->setArrowType(Qt::RightArrow);
    m_foldButton->setToolTip(QStringLiteral(
            "Подгруппы, курсовой проект, контрольная работа, РГР, ВКР, практика, ГЭК, "
            "руководство аспирантами и магистрантами, часы, заданные вручную"));
    header->addWidget(m_foldButton);
    m_sharesLabel->setObjectName(QStringLiteral("sharesLabel"));
    m_sharesLabel->setMinimumWidth(0);
    // With the Ignored policy the label's text has no say in the width. A long list of shares is
    // cut off rather than widening the window, and the tool tip keeps the whole of it.
    m_sharesLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    header->addWidget(m_sharesLabel, 1);
    layout->addLayout(header);

    m_editorsFrame->setObjectName(QStringLiteral("otherLoadEditors"));
    auto *editors = new QVBoxLayout(m_editorsFrame);
    editors->setContentsMargins(0, 2, 0, 4);
    editors->setSpacing(4);
    layout->addWidget(m_editorsFrame);

    // A caption and its editor; the caption names the editor for the required-field messages
    // and for screen readers.
    const auto addEdit = [this](QHBoxLayout *line, const QString &caption, const Field *field,
                                const char *name, bool correction = false) {
        auto *label = new QLabel(caption, m_editorsFrame);
        // CorrectionEdit adds the check of hours on writing. It is stored as a FieldEdit, so the
        // rest of the panel treats both kinds alike.
        FieldEdit *edit
                = correction ? new CorrectionEdit(m_editorsFrame) : new FieldEdit(m_editorsFrame);
        edit->setObjectName(QString::fromLatin1(name));
        // Just the name is kept here; the control finds its field through the source set later, so
        // these calls may come before there is a source.
        edit->setDataField(field->fieldName());
        edit->setFixedSize(EditorWidth, EditorHeight);
        edit->setToolTip(field->displayLabel());
        edit->setAccessibleName(field->displayLabel());
        label->setBuddy(edit);
        line->addWidget(label);
        line->addWidget(edit);
        m_editors.append(edit);
        // The order of these appends is the tab order. An editor goes into both lists, a check box
        // into m_bound alone, as it has no pending text to write.
        m_bound.append(edit);
        return edit;
    };
    const auto addCheck = [this](QHBoxLayout *line, const QString &caption, const Field *field,
                                 const char *name) {
        auto *box = new FieldCheckBox(caption, m_editorsFrame);
        // Rows written before these kinds existed hold null in them: none of the kind.
        box->setNullMeansNo(true);
        box->setObjectName(QString::fromLatin1(name));
        box->setDataField(field->fieldName());
        line->addWidget(box);
        m_bound.append(box);
    };
    const auto gap = [](QHBoxLayout *line) { line->addSpacing(10); };

    // The calls below must follow the order on screen, left to right and line by line, since
    // tabOrder() returns the controls in the order they were added.
    QHBoxLayout *first = lineOf(editors);
    addEdit(first, QStringLiteral("Подгрупп:"), plan.subgroups, "subgroupsEdit");
    addEdit(first, QStringLiteral("из"), plan.streamSubgroups, "streamSubgroupsEdit");
    gap(first);
    addCheck(first, QStringLiteral("Курсовой проект"), plan.hasCourseProject,
             "courseProjectCheckBox");
    addCheck(first, QStringLiteral("Контрольная работа"), plan.hasControlWork,
             "controlWorkCheckBox");
    addCheck(first, QStringLiteral("РГР"), plan.hasCalculationWork, "calculationWorkCheckBox");
    first->addStretch(1);

    QHBoxLayout *second = lineOf(editors);
    addEdit(second, QStringLiteral("ВКР, студ.:"), plan.thesisStudents, "thesisStudentsEdit");
    addEdit(second, QStringLiteral("ГЭК, студ.:"), plan.examBoardStudents, "examBoardStudentsEdit");
    addEdit(second, QStringLiteral("Аспирантов:"), plan.postgraduates, "postgraduatesEdit");
    addEdit(second, QStringLiteral("Магистрантов:"), plan.masters, "mastersEdit");
    second->addStretch(1);

    QHBoxLayout *third = lineOf(editors);
    addEdit(third, QStringLiteral("Практика, ч: учебная"), plan.teachingPractice,
            "teachingPracticeEdit");
    addEdit(third, QStringLiteral("произв."), plan.workPractice, "workPracticeEdit");
    gap(third);
    auto *byHand = new QLabel(QStringLiteral("Вручную, ч:"), m_editorsFrame);
    byHand->setObjectName(QStringLiteral("byHandLabel"));
    byHand->setToolTip(QStringLiteral("Часы, заданные вручную вместо расчётных; пустое поле — "
                                      "по расчёту"));
    third->addWidget(byHand);
    addEdit(third, QStringLiteral("консульт."), plan.consultationsByHand, "consultationsByHandEdit",
            true);
    addEdit(third, QStringLiteral("экзамен"), plan.examinationsByHand, "examinationsByHandEdit",
            true);
    addEdit(third, QStringLiteral("зачет"), plan.creditByHand, "creditByHandEdit", true);
    third->addStretch(1);

    // Hidden explicitly, so that the frame stays hidden when the window is shown and isFolded() is
    // true from the start. This matches the unchecked button and its right arrow.
    m_editorsFrame->setVisible(false);
    connect(m_foldButton, &QToolButton::toggled, this, [this](bool open) { setFolded(!open); });
}

void OtherLoadPanel::setDataSource(DataSource *source)
{
    // The list holds plain widgets, hence the casts. A CorrectionEdit is reached by the first one,
    // being a FieldEdit. A new kind of control would need a branch here, or it would stay unbound
    // without any message.
    for (QWidget *control : std::as_const(m_bound)) {
        if (auto *edit = qobject_cast<FieldEdit *>(control))
            edit->setDataSource(source);
        else if (auto *box = qobject_cast<FieldCheckBox *>(control))
            box->setDataSource(source);
    }
}

QList<QWidget *> OtherLoadPanel::tabOrder() const
{
    return QList<QWidget *>{m_foldButton} + m_bound;
}

bool OtherLoadPanel::isFolded() const
{
    // isHidden() tells the frame's own state. isVisible() would also be false while the window is
    // not yet shown, and an unfolded panel would pass for a folded one.
    return m_editorsFrame->isHidden();
}

void OtherLoadPanel::setFolded(bool folded)
{
    if (folded == isFolded())
        return;
    m_foldButton->setChecked(!folded);
    m_foldButton->setArrowType(folded ? Qt::RightArrow : Qt::DownArrow);
    // The window grows by the editors' height, and gives it back, so that the grid keeps its
    // rows; it never becomes smaller than its least size.
    QWidget *top = window();
    // The frame's height and the one gap the layout puts above it: a hint of 90 with the spacing
    // of 2 makes 92. The hint is used because a hidden frame has no laid-out height yet.
    const int height = m_editorsFrame->sizeHint().height() + layout()->spacing();
    const int before = top->height();
    // The least height before the editors are shown: the layout raises it as they are.
    const int least = folded ? top->minimumHeight() - height : top->minimumHeight();
    m_editorsFrame->setVisible(!folded);
    // A panel without a parent is its own window and is left at its size; only an enclosing window
    // is adjusted.
    if (top != this) {
        // The least height is set before the resize, which reads it back as the lower bound. For
        // instance, folding 92 away from a window of 600 whose least height becomes 520 gives 520,
        // not 508.
        top->setMinimumHeight(folded ? least : least + height);
        top->resize(top->width(), qMax(before + (folded ? -height : height), top->minimumHeight()));
    }
}

void OtherLoadPanel::setSharesText(const QString &text, const QString &details)
{
    m_sharesLabel->setText(text);
    m_sharesLabel->setToolTip(details);
    m_sharesLabel->setAccessibleDescription(details);
}

OtherLoadPanel::SharesText OtherLoadPanel::describeShares(const QList<PlanQueries::Share> &shares)
{
    // An empty list or a single share has nothing to be divided, so both texts come back empty.
    if (shares.size() < 2)
        return {};
    qint64 lectures = 0, practicals = 0, labs = 0;
    QStringList takers;
    QStringList details;
    for (const PlanQueries::Share &share : shares) {
        lectures += share.lectures;
        practicals += share.practicals;
        labs += share.labs;
        const QString teacher
                = share.teacher.isEmpty() ? QStringLiteral("без преподавателя") : share.teacher;
        // More than one share can take the assessment, and all of their teachers are then named,
        // joined by commas. A share without a teacher is counted among them under the substitute
        // text.
        if (share.takesAssessment)
            takers.append(teacher);
        details.append(QStringLiteral("%1: лекции %2, практ. %3, лаб. %4, форма контроля «%5»")
                               .arg(teacher)
                               .arg(share.lectures)
                               .arg(share.practicals)
                               .arg(share.labs)
                               .arg(share.assessment));
    }
    // No taker at all is said outright, so that a discipline whose assessment nobody takes can be
    // noticed in the summary line.
    const QString assessment = takers.isEmpty() ? QStringLiteral("контроль не принимает никто")
                                                : QStringLiteral("контроль: ") + takers.join(u", ");
    return {QStringLiteral("Доли дисциплины: %1; лекции %2, практ. %3, лаб. %4; %5")
                    .arg(countOf(shares.size(), u"строка", u"строки", u"строк"))
                    .arg(lectures)
                    .arg(practicals)
                    .arg(labs)
                    .arg(assessment),
            details.join(u'\n')};
}

QList<PlanQueries::Share> OtherLoadPanel::sharesHeld(const CurriculumTable &plan)
{
    const Dataset *dataset = plan.dataset;
    const int current = dataset->recNo();
    // With no current row, or no discipline or semester in it, there is nothing to match the other
    // rows against, and the result is empty, without even the current row.
    if (!dataset->isActive() || current < 0 || plan.disciplineId->isNull()
        || plan.semester->isNull())
        return {};
    const QVariant discipline = plan.disciplineId->value();
    const QVariant semester = plan.semester->value();
    // The group counts must be equal before anything else is compared, so a stream of 3 groups
    // never matches a single group that belongs to it.
    const auto sameStream = [&](int row) {
        const qint64 groups = dataset->valueAt(row, plan.groupCount).toLongLong();
        if (groups != dataset->valueAt(current, plan.groupCount).toLongLong())
            return false;
        // A stream is told by its groups' names, a single group by its id. A null count reads as 0
        // and takes the single-group way.
        return groups > 1 ? dataset->valueAt(row, plan.streamGroups)
                        == dataset->valueAt(current, plan.streamGroups)
                          : dataset->valueAt(row, plan.groupId) == plan.groupId->value();
    };
    const auto shareAt = [&](int row) {
        PlanQueries::Share share;
        share.id = dataset->valueAt(row, plan.id).toLongLong();
        share.semester = dataset->valueAt(row, plan.semester).toInt();
        // Trimming turns a name of blanks into an empty one, which describeShares() then shows as
        // having no teacher. Null hours convert to 0 and leave the sums unchanged.
        share.teacher = dataset->valueAt(row, plan.teacherName).toString().trimmed();
        share.discipline = dataset->valueAt(row, plan.disciplineName).toString().trimmed();
        share.assessment = dataset->valueAt(row, plan.assessmentForm).toString();
        share.takesAssessment = PlanQueries::takesAssessment(share.assessment);
        share.lectures = dataset->valueAt(row, plan.lectures).toLongLong();
        share.practicals = dataset->valueAt(row, plan.practicals).toLongLong();
        share.labs = dataset->valueAt(row, plan.labs).toLongLong();
        return share;
    };
    // The current row is put in first and skipped in the loop, so it leads the list and is not
    // counted twice. The others follow in dataset order.
    QList<PlanQueries::Share> shares{shareAt(current)};
    // Keys and semesters first, the cheapest cells: the stream only of the rows they pick.
    for (int row = 0, rows = dataset->recordCount(); row < rows; ++row) {
        // The conditions stop at the first that fails, so sameStream(), which reads several more
        // cells, runs just for rows of the same discipline and semester.
        if (row != current && dataset->valueAt(row, plan.disciplineId) == discipline
            && dataset->valueAt(row, plan.semester) == semester && sameStream(row))
            shares.append(shareAt(row));
    }
    return shares;
}
