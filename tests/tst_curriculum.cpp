#include "TestDatabase.h"
#include "TestUtil.h"

#include "common/Fonts.h"
#include "controls/DatasetGrid.h"
#include "controls/DatasetTableModel.h"
#include "controls/FieldCheckBox.h"
#include "controls/FieldComboBox.h"
#include "controls/FieldEdit.h"
#include "controls/LookupComboBox.h"
#include "curriculum/CurriculumWindow.h"
#include "department/DataModule.h"

#include <QAbstractItemView>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

namespace {

// Clicks a radio item on its circle (the rest of its box is not the button).
void clickItem(QWidget *radio)
{
    QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
}

// Replaces an editor's text by typing, leaving the focus in it.
void type(FieldEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Backspace);
    else
        typeText(edit, text);
}

// The curriculum window over the reference data, plus a fourth specialty whose name sorts first
// but whose key is the largest, with one group and one curriculum row; row 2 is moved to the
// second group of its specialty.
struct Fixture
{
    Fixture()
    {
        db.fillReferenceData();
        db.exec(u"INSERT INTO Specials (ID_kafedri, ID_spec, Shifr_spec, Name_spec)"
                " VALUES (2, 4, '03.03.01', 'Астрономия');"
                "INSERT INTO Grups (ID_grupi, Name_grupi, Kolvo_studs, ID_spec)"
                " VALUES (5, 'АС-21', 12, 4);"
                "INSERT INTO Uch_plan (ID, Semestr, ID_spec, ID_grupi, ID_discip, ID_prepoda, "
                "Lekcii,"
                " Praktika, Lab_rab, Samost_rab, Forma_kontr, Kurs_rab, Forma_obuch, ID_year)"
                " VALUES (5, 1, 4, 5, 1, 2, 20, 10, 0, 12, 'Зачет', 0, 'Очная', 1);"
                "UPDATE Uch_plan SET ID_grupi = 2 WHERE ID = 2"_qs);
        module = db.openModule();
        plan = module->curriculum.dataset;
        window = std::make_unique<CurriculumWindow>(*module);
    }
    ~Fixture()
    {
        window.reset();
        module.reset();
    }

    void show() { QVERIFY(showActive(*window)); }
    template<typename T = QWidget>
    T *w(const char *name) const
    {
        return child<T>(*window, name);
    }
    template<typename T = QWidget>
    T *w(const QString &name) const
    {
        return child<T>(*window, name);
    }
    void click(const char *button) { QTest::mouseClick(w<QPushButton>(button), Qt::LeftButton); }
    DatasetGrid *grid() const { return w<DatasetGrid>("curriculumGrid"); }
    int rowOf(int id) const
    {
        for (int row = 0; row < plan->rowCount(); ++row) {
            if (plan->valueAt(row, module->curriculum.id).toInt() == id)
                return row;
        }
        return -1;
    }
    void clickRow(int id)
    {
        const QModelIndex cell = grid()->model()->index(rowOf(id), 1);
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {},
                          grid()->visualRect(cell).center());
    }
    QList<int> column(Field *field) const
    {
        QList<int> values;
        for (int row = 0; row < plan->rowCount(); ++row)
            values.append(plan->valueAt(row, field).toInt());
        return values;
    }
    QString stored(int id, const QString &column)
    {
        return db.scalar(u"SELECT %1 FROM Uch_plan WHERE ID = %2"_qs.arg(column).arg(id));
    }

    TestDatabase db;
    std::unique_ptr<DataModule> module;
    Dataset *plan = nullptr;
    std::unique_ptr<CurriculumWindow> window;
};

} // namespace

// The curriculum window driven through its widgets: the required-field check, add, apply,
// delete, close, the sort selector, and the choosers that follow the current row.
class TestCurriculum : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        installFontSubstitutions();
    }

    void windowLayout();
    void gridColumns_data();
    void gridColumns();
    void showingSortsBySemester();
    void sortSelector_data();
    void sortSelector();
    void applyChecks_data();
    void applyChecks();
    void applyOnUnchangedRowDoesNothing();
    void settlingPendingRow_data();
    void settlingPendingRow();
    void choosersFollowTheRow_data();
    void choosersFollowTheRow();
    void pickingSpecialtyKeepsGroup();
    void deleteRow_data();
    void deleteRow();
    void closingDiscardsPending_data();
    void closingDiscardsPending();
};

void TestCurriculum::windowLayout()
{
    Fixture f;
    f.show();
    saveRendering(*f.window, u"uch_plan"_qs);

    QCOMPARE(f.window->windowTitle(), u"Учебный план"_qs);
    QCOMPARE(f.window->size(), QSize(713, 433));
    // Larger and maximised, never smaller.
    QCOMPARE(f.window->minimumSize(), QSize(713, 433));
    QCOMPARE(f.window->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    QVERIFY(f.window->windowFlags() & Qt::WindowMaximizeButtonHint);
    QVERIFY(!(f.window->windowFlags() & Qt::WindowContextHelpButtonHint));
    QCOMPARE(f.window->palette().color(QPalette::Window), QColor(244, 249, 253));
    QCOMPARE(f.window->font().pixelSize(), 11);

    for (const QPushButton *button : f.window->findChildren<QPushButton *>()) {
        QVERIFY2(!button->autoDefault() && !button->isDefault(), qPrintable(button->objectName()));
        QCOMPARE(button->height(), 25);
    }
    QCOMPARE(items(f.w<QComboBox>("semesterChooser")),
             QStringList({u"1"_qs, u"2"_qs, u"3"_qs, u"4"_qs, u"5"_qs, u"6"_qs, u"7"_qs, u"8"_qs,
                          u"9"_qs, u"10"_qs}));
    QCOMPARE(f.w<QComboBox>("semesterChooser")->maxVisibleItems(), 10);
    QCOMPARE(items(f.w<QComboBox>("assessmentFormChooser")),
             QStringList({u"Зачет"_qs, u"Экзамен"_qs}));
    QCOMPARE(items(f.w<QComboBox>("studyFormChooser")), QStringList({u"Очная"_qs, u"Заочная"_qs}));
    QCOMPARE(f.w<QGroupBox>("sortSelector")->title(), u" Сортировать таблицу по полю "_qs);

    // The four radio items in four columns of one row.
    const char *radios[] = {"sortBySemesterButton", "sortBySpecialtyButton", "sortByGroupButton",
                            "sortByDisciplineButton"};
    for (int i = 1; i < 4; ++i) {
        QCOMPARE(f.w(radios[i])->y(), f.w(radios[0])->y());
        QVERIFY(f.w(radios[i])->x() >= f.w(radios[i - 1])->x() + f.w(radios[i - 1])->width());
    }

    // Tab order: the editor row, the buttons but "Удалить", the grid, the sort items, "Удалить".
    const QStringList expected{u"semesterChooser"_qs,
                               u"specialtyChooser"_qs,
                               u"groupChooser"_qs,
                               u"disciplineChooser"_qs,
                               u"teacherChooser"_qs,
                               u"lecturesEdit"_qs,
                               u"practicalsEdit"_qs,
                               u"labsEdit"_qs,
                               u"independentWorkEdit"_qs,
                               u"assessmentFormChooser"_qs,
                               u"courseworkCheckBox"_qs,
                               u"studyFormChooser"_qs,
                               u"addButton"_qs,
                               u"applyButton"_qs,
                               u"closeButton"_qs,
                               u"curriculumGrid"_qs,
                               u"sortBySemesterButton"_qs,
                               u"sortBySpecialtyButton"_qs,
                               u"sortByGroupButton"_qs,
                               u"sortByDisciplineButton"_qs,
                               u"deleteButton"_qs,
                               u"yearChooser"_qs,
                               u"copyYearButton"_qs,
                               u"normsButton"_qs};
    QStringList chain;
    QWidget *start = f.w("semesterChooser");
    QWidget *widget = start;
    do {
        if ((widget->focusPolicy() & Qt::TabFocus) && f.window->isAncestorOf(widget))
            chain.append(widget->objectName());
        widget = widget->nextInFocusChain();
    } while (widget != start && chain.size() <= expected.size());
    QCOMPARE(chain, expected);
}

void TestCurriculum::gridColumns_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("right");

    QTest::newRow("1") << u"Semestr"_qs << u"Семестр"_qs << 55 << true;
    QTest::newRow("2") << u"Spec"_qs << u"Специальность"_qs << 145 << false;
    QTest::newRow("3") << u"Grupa"_qs << u"Группа"_qs << 75 << false;
    QTest::newRow("4") << u"Discip"_qs << u"Дисциплина"_qs << 110 << false;
    QTest::newRow("5") << u"Prepod"_qs << u"Преподаватель"_qs << 180 << false;
    QTest::newRow("6") << u"Lekcii"_qs << u"Лекции"_qs << 50 << true;
    QTest::newRow("7") << u"Praktika"_qs << u"Практика"_qs << 60 << true;
    QTest::newRow("8") << u"Lab_rab"_qs << u"Лаб. работа"_qs << 70 << true;
    QTest::newRow("9") << u"Samost_rab"_qs << u"Самост. работа"_qs << 90 << true;
    QTest::newRow("10") << u"Forma_kontr"_qs << u"Форма контроля"_qs << 100 << false;
    QTest::newRow("11") << u"Kurs_rab"_qs << u"Курсовая работа"_qs << 98 << false;
    QTest::newRow("12") << u"Forma_obuch"_qs << u"Форма обучения"_qs << 100 << false;
}

// Twelve fixed columns, titled by the fields' display labels; reopening keeps them.
void TestCurriculum::gridColumns()
{
    QFETCH(QString, field);
    QFETCH(QString, title);
    QFETCH(int, width);
    QFETCH(bool, right);

    Fixture f;
    f.plan->close();
    f.plan->open();
    DatasetTableModel *model = f.grid()->tableModel();
    QCOMPARE(model->columnCount(), 12);
    const int column = QString::fromLatin1(QTest::currentDataTag()).toInt() - 1;
    QCOMPARE(model->columnFieldName(column), field);
    QCOMPARE(model->headerData(column, Qt::Horizontal).toString(), title);
    QCOMPARE(f.grid()->columnWidth(column), width);
    const auto alignment
            = Qt::Alignment(model->index(0, column).data(Qt::TextAlignmentRole).toInt());
    QCOMPARE(bool(alignment & Qt::AlignRight), right);
}

void TestCurriculum::showingSortsBySemester()
{
    Fixture f;
    f.show();
    QVERIFY(f.w<QRadioButton>("sortBySemesterButton")->isChecked());
    QCOMPARE(f.plan->sort(), u"Semestr ASC"_qs);
    QCOMPARE(f.column(f.module->curriculum.semester), QList<int>({1, 1, 1, 2, 2}));

    // The choice of the previous showing is not remembered.
    clickItem(f.w("sortByDisciplineButton"));
    QCOMPARE(f.plan->sort(), u"ID_discip ASC"_qs);
    f.window->close();
    f.show();
    QVERIFY(f.w<QRadioButton>("sortBySemesterButton")->isChecked());
    QCOMPARE(f.plan->sort(), u"Semestr ASC"_qs);
}

void TestCurriculum::sortSelector_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("sort");
    QTest::addColumn<QString>("keyField");
    QTest::addColumn<QList<int>>("keys");

    QTest::newRow("Семестр") << u"sortBySemesterButton"_qs << u"Semestr ASC"_qs << u"Semestr"_qs
                             << QList<int>{1, 1, 1, 2, 2};
    // By key, not by name: "Астрономия" has the largest key and comes last.
    QTest::newRow("Специальность") << u"sortBySpecialtyButton"_qs << u"ID_spec ASC"_qs
                                   << u"ID_spec"_qs << QList<int>{1, 1, 2, 3, 4};
    QTest::newRow("Группа") << u"sortByGroupButton"_qs << u"ID_grupi ASC"_qs << u"ID_grupi"_qs
                            << QList<int>{1, 2, 3, 4, 5};
    QTest::newRow("Дисциплина") << u"sortByDisciplineButton"_qs << u"ID_discip ASC"_qs
                                << u"ID_discip"_qs << QList<int>{1, 1, 1, 2, 3};
}

// Each item sorts the rows of Uch_plan; the cursor stays on its row and the grid shows it.
void TestCurriculum::sortSelector()
{
    QFETCH(QString, item);
    QFETCH(QString, sort);
    QFETCH(QString, keyField);
    QFETCH(QList<int>, keys);

    Fixture f;
    f.show();
    clickItem(f.w<QRadioButton>("sortByDisciplineButton"));
    f.clickRow(4);
    QCOMPARE(f.module->curriculum.id->asInteger(), 4);

    clickItem(f.w(item));
    QCOMPARE(f.plan->sort(), sort);
    QCOMPARE(f.column(f.plan->fieldByName(keyField)), keys);
    QCOMPARE(f.module->curriculum.id->asInteger(), 4);
    QCOMPARE(f.grid()->currentIndex().row(), f.plan->recNo());
    if (keyField == u"ID_spec") {
        QCOMPARE(f.grid()->model()->index(4, 1).data().toString(), u"Астрономия"_qs);
    }
}

void TestCurriculum::applyChecks_data()
{
    QTest::addColumn<QString>("skip"); // editor left as "Добавить запись" showed it
    QTest::addColumn<QString>("hours"); // typed into the four hour editors
    QTest::addColumn<int>("courseClicks"); // clicks on the coursework box
    QTest::addColumn<bool>("posted");

    QTest::newRow("fresh row") << u"all"_qs << u"5"_qs << 0 << false;
    for (const char *editor :
         {"semesterChooser", "specialtyChooser", "groupChooser", "disciplineChooser",
          "teacherChooser", "lecturesEdit", "practicalsEdit", "labsEdit", "independentWorkEdit",
          "assessmentFormChooser", "studyFormChooser"}) {
        QTest::newRow(qPrintable(u"without "_qs + QString::fromLatin1(editor)))
                << QString::fromLatin1(editor) << u"5"_qs << 1 << false;
    }
    QTest::newRow("coursework undetermined") << QString() << u"5"_qs << 0 << false;
    QTest::newRow("all filled, coursework ticked") << QString() << u"5"_qs << 1 << true;
    QTest::newRow("coursework ticked and cleared") << QString() << u"5"_qs << 2 << true;
    QTest::newRow("zero hours count as filled") << QString() << u"0"_qs << 1 << true;
}

// "Применить" on a new row: the check of every editor, the warning, and the post.
void TestCurriculum::applyChecks()
{
    QFETCH(QString, skip);
    QFETCH(QString, hours);
    QFETCH(int, courseClicks);
    QFETCH(bool, posted);

    Fixture f;
    f.show();
    MessageRecorder messages;
    f.click("addButton");
    QCOMPARE(f.plan->state(), DatasetState::Insert);

    // A fresh row shows every editor empty and the coursework box undetermined.
    for (const char *name : {"semesterChooser", "assessmentFormChooser", "studyFormChooser"})
        QCOMPARE(f.w<QComboBox>(name)->currentText(), QString());
    for (const char *name :
         {"specialtyChooser", "groupChooser", "disciplineChooser", "teacherChooser"}) {
        QVERIFY(!f.w<LookupComboBox>(name)->isChosen());
        QCOMPARE(f.w<LookupComboBox>(name)->text(), QString());
    }
    for (const char *name : {"lecturesEdit", "practicalsEdit", "labsEdit", "independentWorkEdit"})
        QCOMPARE(f.w<FieldEdit>(name)->text(), QString());
    QVERIFY(f.w<FieldCheckBox>("courseworkCheckBox")->isUndetermined());

    if (skip != u"all") {
        const auto fill = [&](const char *name, auto &&action) {
            if (skip != QString::fromLatin1(name))
                action(name);
        };
        const auto choose = [&](const QString &text) {
            return [&f, text](const char *name) {
                QVERIFY(pickFromList(f.w<QComboBox>(name), text));
            };
        };
        fill("semesterChooser", choose(u"3"_qs));
        fill("specialtyChooser", choose(u"Прикладная информатика"_qs));
        // The groups on offer are those of the specialty Specials stands on.
        fill("groupChooser",
             [&](const char *name) { QVERIFY(pickFromList(f.w<QComboBox>(name), 0)); });
        fill("disciplineChooser", choose(u"Программирование"_qs));
        fill("teacherChooser", choose(u"Сидоров Пётр Алексеевич"_qs));
        for (const char *name : {"lecturesEdit", "practicalsEdit", "labsEdit"})
            fill(name, [&](const char *editor) { type(f.w<FieldEdit>(editor), hours); });
        fill("assessmentFormChooser", choose(u"Экзамен"_qs));
        for (int i = 0; i < courseClicks; ++i)
            QTest::mouseClick(f.w("courseworkCheckBox"), Qt::LeftButton);
        fill("studyFormChooser", choose(u"Заочная"_qs));
        // The last number is still in its editor when the button is clicked.
        fill("independentWorkEdit",
             [&](const char *editor) { type(f.w<FieldEdit>(editor), hours); });
    }
    f.click("applyButton");

    if (!posted) {
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.last().kind, Messages::Kind::Warning);
        QCOMPARE(messages.last().caption, u"Внимание"_qs);
        QCOMPARE(messages.last().text, u"Необходимо заполнить все поля"_qs);
        QCOMPARE(f.plan->state(), DatasetState::Insert);
        QCOMPARE(f.db.count(u"Uch_plan"_qs), 5);
        if (skip != u"all" && skip != u"semesterChooser")
            QCOMPARE(f.w<QComboBox>("semesterChooser")->currentText(), u"3"_qs);
        return;
    }
    QCOMPARE(messages.texts(), QStringList());
    QCOMPARE(f.plan->state(), DatasetState::Browse);
    QCOMPARE(f.db.count(u"Uch_plan"_qs), 6);
    const int id = f.module->curriculum.id->asInteger();
    QCOMPARE(f.stored(id, u"Semestr"_qs), u"3"_qs);
    QCOMPARE(f.stored(id, u"ID_spec"_qs), u"2"_qs);
    QCOMPARE(f.stored(id, u"ID_grupi"_qs), u"3"_qs);
    QCOMPARE(f.stored(id, u"ID_discip"_qs), u"2"_qs);
    QCOMPARE(f.stored(id, u"ID_prepoda"_qs), u"3"_qs);
    for (const QString &column : {u"Lekcii"_qs, u"Praktika"_qs, u"Lab_rab"_qs, u"Samost_rab"_qs})
        QCOMPARE(f.stored(id, column), hours);
    QCOMPARE(f.stored(id, u"Forma_kontr"_qs), u"Экзамен"_qs);
    QCOMPARE(f.stored(id, u"Kurs_rab"_qs), courseClicks == 1 ? u"1"_qs : u"0"_qs);
    QCOMPARE(f.stored(id, u"Forma_obuch"_qs), u"Заочная"_qs);
    // The grid shows the saved row with its names.
    const int row = f.rowOf(id);
    QCOMPARE(f.grid()->model()->index(row, 1).data().toString(), u"Прикладная информатика"_qs);
    QCOMPARE(f.grid()->model()->index(row, 4).data().toString(), u"Сидоров Пётр Алексеевич"_qs);
}

// "Применить" on a complete row that is only browsed, or edited without a change: nothing.
void TestCurriculum::applyOnUnchangedRowDoesNothing()
{
    Fixture f;
    f.show();
    MessageRecorder messages;
    f.clickRow(3);
    f.click("applyButton");
    QCOMPARE(f.plan->state(), DatasetState::Browse);

    // Another user changes the row meanwhile: an unchanged row is not written back.
    f.db.exec(u"UPDATE Uch_plan SET Lekcii = 99 WHERE ID = 3"_qs);
    f.plan->edit();
    f.click("applyButton");
    QCOMPARE(messages.texts(), QStringList());
    QCOMPARE(f.plan->state(), DatasetState::Edit);
    QCOMPARE(f.stored(3, u"Lekcii"_qs), u"99"_qs);
}

void TestCurriculum::settlingPendingRow_data()
{
    QTest::addColumn<QString>("pending"); // edited: row 1 with its lectures cleared
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("rowsInFile");
    QTest::addColumn<bool>("lectureCleared");

    QTest::newRow("edited row, another grid row") << u"edited"_qs << u"grid"_qs << 5 << true;
    QTest::newRow("new row with a semester, another grid row")
            << u"new, semester"_qs << u"grid"_qs << 6 << false;
    QTest::newRow("new untouched row, another grid row") << u"new"_qs << u"grid"_qs << 5 << false;
    QTest::newRow("edited row, sort") << u"edited"_qs << u"sort"_qs << 5 << true;
    QTest::newRow("new row with a semester, sort")
            << u"new, semester"_qs << u"sort"_qs << 6 << false;
    QTest::newRow("new untouched row, sort") << u"new"_qs << u"sort"_qs << 5 << false;
    QTest::newRow("edited row, add") << u"edited"_qs << u"add"_qs << 5 << true;
}

// Moving away from a pending row saves it without the check if it was modified, else drops it.
void TestCurriculum::settlingPendingRow()
{
    QFETCH(QString, pending);
    QFETCH(QString, action);
    QFETCH(int, rowsInFile);
    QFETCH(bool, lectureCleared);

    Fixture f;
    f.show();
    MessageRecorder messages;
    if (pending == u"edited") {
        f.clickRow(1);
        type(f.w<FieldEdit>("lecturesEdit"), QString());
    } else {
        f.click("addButton");
        if (pending == u"new, semester")
            QVERIFY(pickFromList(f.w<QComboBox>("semesterChooser"), u"7"_qs));
    }

    if (action == u"grid")
        f.clickRow(4);
    else if (action == u"sort")
        clickItem(f.w("sortBySpecialtyButton"));
    else
        f.click("addButton");

    QCOMPARE(messages.texts(), QStringList());
    QCOMPARE(f.db.count(u"Uch_plan"_qs), rowsInFile);
    QCOMPARE(f.stored(1, u"Lekcii"_qs).isEmpty(), lectureCleared);
    if (pending == u"new, semester")
        QCOMPARE(f.db.scalar(u"SELECT COUNT(*) FROM Uch_plan WHERE Semestr = 7"_qs), u"1"_qs);
    if (action == u"grid")
        QCOMPARE(f.module->curriculum.id->asInteger(), 4);
}

void TestCurriculum::choosersFollowTheRow_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("spec");
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<int>("discipline");
    QTest::addColumn<int>("teacher");

    QTest::newRow("row 1") << 1 << 1 << QStringList{u"ИС-21"_qs, u"ИС-22"_qs} << 1 << 1;
    QTest::newRow("row 2") << 2 << 1 << QStringList{u"ИС-21"_qs, u"ИС-22"_qs} << 2 << 2;
    QTest::newRow("row 3") << 3 << 2 << QStringList{u"ПИ-21"_qs} << 1 << 1;
    QTest::newRow("row 4") << 4 << 3 << QStringList{u"ЭК-21"_qs} << 3 << 3;
    QTest::newRow("row 5") << 5 << 4 << QStringList{u"АС-21"_qs} << 1 << 2;
}

// Each chooser moves its list to the current row's key, so the groups on offer are the row's
// specialty's.
void TestCurriculum::choosersFollowTheRow()
{
    QFETCH(int, id);
    QFETCH(int, spec);
    QFETCH(QStringList, groups);
    QFETCH(int, discipline);
    QFETCH(int, teacher);

    Fixture f;
    f.show();
    f.clickRow(id == 4 ? 1 : 4); // from a row of another specialty
    f.clickRow(id);
    QCOMPARE(f.module->specialties.id->asInteger(), spec);
    QCOMPARE(items(f.w<QComboBox>("groupChooser")), groups);
    QCOMPARE(f.module->groups.id->value(), f.module->curriculum.groupId->value());
    QCOMPARE(f.w<LookupComboBox>("groupChooser")->text(),
             f.module->curriculum.groupName->asString());
    QCOMPARE(f.module->disciplines.id->asInteger(), discipline);
    QCOMPARE(f.module->teachers.id->asInteger(), teacher);
    QCOMPARE(f.w<LookupComboBox>("teacherChooser")->text(),
             f.module->teachers.fullName->asString());
}

// Another specialty for a row restricts the groups on offer but keeps the row's group, which
// is saved with it.
void TestCurriculum::pickingSpecialtyKeepsGroup()
{
    Fixture f;
    f.show();
    MessageRecorder messages;
    f.clickRow(1);
    QVERIFY(pickFromList(f.w<QComboBox>("specialtyChooser"), u"Экономика"_qs));
    auto *groups = f.w<LookupComboBox>("groupChooser");
    QCOMPARE(items(groups), QStringList{u"ЭК-21"_qs});
    QVERIFY(groups->isChosen());
    QCOMPARE(groups->keyValue().toInt(), 1);
    QCOMPARE(groups->text(), u"ИС-21"_qs);

    f.click("applyButton");
    QCOMPARE(messages.texts(), QStringList());
    QCOMPARE(f.stored(1, u"ID_spec"_qs), u"3"_qs);
    QCOMPARE(f.stored(1, u"ID_grupi"_qs), u"1"_qs);
}

void TestCurriculum::deleteRow_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<int>("rowsInFile");
    QTest::addColumn<bool>("rowDeleted");
    QTest::addColumn<QString>("question");

    const QString row3
            = u"Удалить строку учебного плана «семестр 2, ПИ-21, Базы данных, Иванов Иван Иванович»?"_qs;
    QTest::newRow("OK deletes the current row") << u"row 3"_qs << true << 4 << true << row3;
    QTest::newRow("Cancel changes nothing") << u"row 3"_qs << false << 5 << false << row3;
    QTest::newRow("OK on a new row discards it")
            << u"new row"_qs << true << 5 << false << u"Удалить пустую строку учебного плана?"_qs;
    QTest::newRow("OK on an empty table: the data layer's error")
            << u"empty"_qs << true << 0 << false << u"Удалить запись?"_qs;
}

void TestCurriculum::deleteRow()
{
    QFETCH(QString, fixture);
    QFETCH(bool, answer);
    QFETCH(int, rowsInFile);
    QFETCH(bool, rowDeleted);
    QFETCH(QString, question);

    Fixture f;
    if (fixture == u"empty") {
        f.db.exec(u"DELETE FROM Uch_plan"_qs);
        f.plan->close();
        f.plan->open();
    }
    f.show();
    if (fixture == u"row 3")
        f.clickRow(3);
    else if (fixture == u"new row")
        f.click("addButton");

    MessageRecorder messages({answer});
    f.click("deleteButton");
    QVERIFY(messages.count() >= 1);
    QCOMPARE(messages.requests().first().kind, Messages::Kind::Confirmation);
    QCOMPARE(messages.requests().first().caption, u"Внимание"_qs);
    QCOMPARE(messages.requests().first().text, question);
    if (fixture == u"empty") {
        QCOMPARE(messages.count(), 2);
        QCOMPARE(messages.last().kind, Messages::Kind::PlatformError);
        QCOMPARE(messages.last().text, u"Cannot perform this operation on an empty dataset"_qs);
    } else {
        QCOMPARE(messages.count(), 1);
    }
    QCOMPARE(f.db.count(u"Uch_plan"_qs), rowsInFile);
    QCOMPARE(f.stored(3, u"ID"_qs).isEmpty(), rowDeleted || fixture == u"empty");
    QCOMPARE(f.plan->state(), DatasetState::Browse);
    QCOMPARE(f.plan->rowCount(), rowsInFile);
}

void TestCurriculum::closingDiscardsPending_data()
{
    QTest::addColumn<QString>("pending");
    QTest::addColumn<QString>("way");

    for (const QString &pending : {u"new row"_qs, u"edited row"_qs}) {
        for (const QString &way : {u"Закрыть"_qs, u"Esc"_qs, u"close box"_qs}) {
            QTest::newRow(qPrintable(pending + u", "_qs + way)) << pending << way;
        }
    }
}

// Every way of closing drops the pending row without a question; the dataset keeps its
// current row and its sort.
void TestCurriculum::closingDiscardsPending()
{
    QFETCH(QString, pending);
    QFETCH(QString, way);

    Fixture f;
    f.show();
    MessageRecorder messages;
    clickItem(f.w("sortBySpecialtyButton"));
    f.clickRow(3);
    if (pending == u"new row") {
        f.click("addButton");
        QVERIFY(pickFromList(f.w<QComboBox>("semesterChooser"), u"9"_qs));
    }
    // The typed number is still in its editor when the window closes.
    type(f.w<FieldEdit>("lecturesEdit"), u"77"_qs);

    if (way == u"Закрыть")
        f.click("closeButton");
    else if (way == u"Esc")
        QTest::keyClick(f.w("lecturesEdit"), Qt::Key_Escape);
    else
        f.window->close();

    QVERIFY(!f.window->isVisible());
    QCOMPARE(messages.texts(), QStringList());
    QCOMPARE(f.plan->state(), DatasetState::Browse);
    QCOMPARE(f.plan->rowCount(), 5);
    QCOMPARE(f.db.count(u"Uch_plan"_qs), 5);
    QCOMPARE(f.stored(3, u"Lekcii"_qs), u"72"_qs);
    QCOMPARE(f.module->curriculum.id->asInteger(), 3);
    QCOMPARE(f.module->curriculum.lectures->asInteger(), 72);
    QCOMPARE(f.plan->sort(), u"ID_spec ASC"_qs);
}

QTEST_MAIN(TestCurriculum)
#include "tst_curriculum.moc"
