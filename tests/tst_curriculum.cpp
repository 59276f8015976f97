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
#include "department/LoadNorms.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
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
    void loadPanelFollowsTheEditedRow();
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
    void assessmentFormGivesItsLoad_data();
    void assessmentFormGivesItsLoad();
    void studyFormGivesItsRate_data();
    void studyFormGivesItsRate();
    void streamDialogStoresTheStream_data();
    void streamDialogStoresTheStream();
    void enterSavesTheRow_data();
    void enterSavesTheRow();
    void closingAsksAboutPending_data();
    void closingAsksAboutPending();
};

void TestCurriculum::windowLayout()
{
    Fixture f;
    f.show();
    saveRendering(*f.window, u"uch_plan"_qs);

    QCOMPARE(f.window->windowTitle(), u"Учебный план"_qs);
    QCOMPARE(f.window->size(), QSize(713, 455));
    // Larger and maximised, never smaller.
    QCOMPARE(f.window->minimumSize(), QSize(713, 455));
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
             QStringList({u"Зачет"_qs, u"Экзамен"_qs, u"Зачет с оценкой"_qs, u"—"_qs}));
    QCOMPARE(items(f.w<QComboBox>("studyFormChooser")),
             QStringList({u"Очная"_qs, u"Заочная"_qs, u"Очно-заочная"_qs}));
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
                               u"employmentChooser"_qs,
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
                               u"normsButton"_qs,
                               u"streamButton"_qs};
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
    QTest::addColumn<QString>("empty"); // the fields the warning names

    QTest::newRow("fresh row") << u"all"_qs << u"5"_qs << 0 << false
                               << u"Семестр, Специальность, Группа, Дисциплина, Преподаватель, "
                                  "Лекции, Практика, Лаб. раб., Самост. раб., Форма контроля, "
                                  "Форма обучения"_qs;
    const std::pair<const char *, const char16_t *> editors[]
            = {{"semesterChooser", u"Семестр"},
               {"specialtyChooser", u"Специальность"},
               {"groupChooser", u"Группа"},
               {"disciplineChooser", u"Дисциплина"},
               {"teacherChooser", u"Преподаватель"},
               {"lecturesEdit", u"Лекции"},
               {"practicalsEdit", u"Практика"},
               {"labsEdit", u"Лаб. раб."},
               {"independentWorkEdit", u"Самост. раб."},
               {"assessmentFormChooser", u"Форма контроля"},
               {"studyFormChooser", u"Форма обучения"}};
    for (const auto &[editor, name] : editors) {
        QTest::newRow(qPrintable(u"without "_qs + QString::fromLatin1(editor)))
                << QString::fromLatin1(editor) << u"5"_qs << 1 << false << QString::fromUtf16(name);
    }
    // A new row has no coursework: the box needs no click for "no".
    QTest::newRow("coursework left as it starts") << QString() << u"5"_qs << 0 << true << QString();
    QTest::newRow("all filled, coursework ticked")
            << QString() << u"5"_qs << 1 << true << QString();
    QTest::newRow("coursework ticked and cleared")
            << QString() << u"5"_qs << 2 << true << QString();
    QTest::newRow("zero hours count as filled") << QString() << u"0"_qs << 1 << true << QString();
}

// "Применить" on a new row: the check of every editor, the warning, and the post.
void TestCurriculum::applyChecks()
{
    QFETCH(QString, skip);
    QFETCH(QString, hours);
    QFETCH(int, courseClicks);
    QFETCH(bool, posted);
    QFETCH(QString, empty);

    Fixture f;
    f.show();
    MessageRecorder messages;
    f.click("addButton");
    QCOMPARE(f.plan->state(), DatasetState::Insert);

    // A fresh row shows every editor empty and the coursework box not ticked.
    for (const char *name : {"semesterChooser", "assessmentFormChooser", "studyFormChooser"})
        QCOMPARE(f.w<QComboBox>(name)->currentText(), QString());
    for (const char *name :
         {"specialtyChooser", "groupChooser", "disciplineChooser", "teacherChooser"}) {
        QVERIFY(!f.w<LookupComboBox>(name)->isChosen());
        QCOMPARE(f.w<LookupComboBox>(name)->text(), QString());
    }
    for (const char *name : {"lecturesEdit", "practicalsEdit", "labsEdit", "independentWorkEdit"})
        QCOMPARE(f.w<FieldEdit>(name)->text(), QString());
    QVERIFY(!f.w<FieldCheckBox>("courseworkCheckBox")->isUndetermined());
    QVERIFY(!f.w<FieldCheckBox>("courseworkCheckBox")->isChecked());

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
        QCOMPARE(messages.last().text, u"Необходимо заполнить поля: "_qs + empty);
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
    QTest::addColumn<QString>("empty"); // the fields the warning names; none: no warning

    const QString newRowEmpty = u"Специальность, Группа, Дисциплина, Преподаватель, Лекции, "
                                "Практика, Лаб. раб., Самост. раб., Форма контроля, "
                                "Форма обучения"_qs;
    for (const char *action : {"grid", "key", "sort", "add"}) {
        const QString how = QString::fromLatin1(action);
        QTest::newRow(qPrintable(u"edited row, "_qs + how)) << u"edited"_qs << how << u"Лекции"_qs;
        QTest::newRow(qPrintable(u"new row with a semester, "_qs + how))
                << u"new, semester"_qs << how << newRowEmpty;
        QTest::newRow(qPrintable(u"new untouched row, "_qs + how)) << u"new"_qs << how << QString();
    }
}

// Moving away from a pending row (a click on another row, a cursor key, a sort, "Добавить
// запись") posts it with the check of "Применить": a row that fails stays pending with the cursor
// on it and nothing in the file; an untouched new row is dropped.
void TestCurriculum::settlingPendingRow()
{
    QFETCH(QString, pending);
    QFETCH(QString, action);
    QFETCH(QString, empty);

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
    const int pendingRow = f.plan->recNo();

    if (action == u"grid") {
        f.clickRow(4);
    } else if (action == u"key") {
        f.grid()->setFocus();
        QTest::keyClick(f.grid(), pending == u"edited" ? Qt::Key_Down : Qt::Key_Up);
    } else if (action == u"sort") {
        clickItem(f.w("sortBySpecialtyButton"));
    } else {
        f.click("addButton");
    }

    // Nothing half-filled reached the file.
    QCOMPARE(f.db.count(u"Uch_plan"_qs), 5);
    QVERIFY(!f.stored(1, u"Lekcii"_qs).isEmpty());
    QCOMPARE(f.db.scalar(u"SELECT COUNT(*) FROM Uch_plan WHERE Semestr = 7"_qs), u"0"_qs);
    if (empty.isEmpty()) {
        QCOMPARE(messages.texts(), QStringList());
        if (action == u"add")
            QCOMPARE(f.plan->state(), DatasetState::Insert);
        else
            QCOMPARE(f.plan->state(), DatasetState::Browse);
        return;
    }
    QCOMPARE(messages.texts(), QStringList{u"Необходимо заполнить поля: "_qs + empty});
    QCOMPARE(messages.last().kind, Messages::Kind::Warning);
    QCOMPARE(f.plan->state(), pending == u"edited" ? DatasetState::Edit : DatasetState::Insert);
    QCOMPARE(f.plan->recNo(), pendingRow);
    QCOMPARE(f.grid()->currentIndex().row(), pendingRow);
    if (pending == u"edited") {
        QCOMPARE(f.module->curriculum.id->asInteger(), 1);
        QCOMPARE(f.w<FieldEdit>("lecturesEdit")->text(), QString());
    }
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
    // The teacher chooser lists the choosers' teachers, not the teachers list's dataset.
    QCOMPARE(f.module->teacherChoices.id->asInteger(), teacher);
    QCOMPARE(f.w<LookupComboBox>("teacherChooser")->text(),
             f.module->teacherChoices.fullName->asString());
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

void TestCurriculum::enterSavesTheRow_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("stored");
    QTest::newRow("lectures") << u"lecturesEdit"_qs << u"Lekcii"_qs << u"99"_qs;
    QTest::newRow("coursework box") << u"courseworkCheckBox"_qs << u"Kurs_rab"_qs << QString();
}

// Enter in an editor of the row saves it as "Применить" does: what the grid shows is in the file,
// and the status line says so.
void TestCurriculum::enterSavesTheRow()
{
    QFETCH(QString, editor);
    QFETCH(QString, column);
    QFETCH(QString, stored);

    Fixture f;
    f.show();
    MessageRecorder messages;
    f.clickRow(3);
    const QString before = f.stored(3, column);
    QWidget *target = child(*f.window, editor);
    if (auto *edit = qobject_cast<FieldEdit *>(target)) {
        type(edit, u"99"_qs);
    } else {
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Space);
        stored = before == u"1" ? u"0"_qs : u"1"_qs;
    }
    QCOMPARE(f.plan->state(), DatasetState::Edit);
    QTest::keyClick(target, Qt::Key_Return);

    QCOMPARE(messages.texts(), QStringList());
    QVERIFY(f.window->isVisible());
    QCOMPARE(f.plan->state(), DatasetState::Browse);
    QCOMPARE(f.stored(3, column), stored);
    QCOMPARE(f.window->statusText(), u"Запись сохранена"_qs);
    saveRendering(*f.window, u"curriculum-saved-by-enter-"_qs + editor);
}

void TestCurriculum::assessmentFormGivesItsLoad_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<double>("consultations");
    QTest::addColumn<double>("examination");
    QTest::addColumn<double>("credit");
    QTest::addColumn<double>("gradedCredit");
    // Row 3: 72 lecture hours, ПИ-21 of 30 students, full-time, default norms.
    QTest::newRow("Экзамен") << u"Экзамен"_qs << 5.6 << 15.0 << 0.0 << 0.0;
    QTest::newRow("Зачет с оценкой") << u"Зачет с оценкой"_qs << 3.6 << 0.0 << 0.0 << 7.5;
    QTest::newRow("none") << u"—"_qs << 3.6 << 0.0 << 0.0 << 0.0;
}

// Each assessment the chooser offers is stored as chosen and gives its own hours: "—" none and
// no exam consultation, a graded credit its own kind.
void TestCurriculum::assessmentFormGivesItsLoad()
{
    QFETCH(QString, form);
    QFETCH(double, consultations);
    QFETCH(double, examination);
    QFETCH(double, credit);
    QFETCH(double, gradedCredit);
    Fixture f;
    f.show();
    MessageRecorder messages;
    f.clickRow(3);
    QVERIFY(pickFromList(f.w<QComboBox>("assessmentFormChooser"), form));
    f.click("applyButton");
    QCOMPARE(messages.texts(), QStringList());
    QCOMPARE(f.plan->state(), DatasetState::Browse);
    QCOMPARE(f.stored(3, u"Forma_kontr"_qs), form);
    const CurriculumTable &c = f.module->curriculum;
    QVERIFY(f.plan->locate(u"ID"_qs, 3));
    QCOMPARE(c.consultations->value().toDouble(), consultations);
    QCOMPARE(c.examinations->value().toDouble(), examination);
    QCOMPARE(c.creditTests->value().toDouble(), credit);
    QCOMPARE(c.gradedCredit->value().toDouble(), gradedCredit);
    saveRendering(*f.window,
                  u"curriculum-assessment-"_qs + QString::fromUtf8(QTest::currentDataTag()));
}

void TestCurriculum::studyFormGivesItsRate_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<double>("consultations");
    // Row 3: 72 lecture hours, a test; the year's part-time rate is set to 0,1, so that it
    // differs from the extramural one (0,15) and the full-time one (0,05).
    QTest::newRow("Очная") << u"Очная"_qs << 3.6;
    QTest::newRow("Заочная") << u"Заочная"_qs << 10.8;
    QTest::newRow("Очно-заочная") << u"Очно-заочная"_qs << 7.2;
}

// Each study form the chooser offers is stored as chosen and takes its own consultation rate.
void TestCurriculum::studyFormGivesItsRate()
{
    QFETCH(QString, form);
    QFETCH(double, consultations);
    Fixture f;
    QStringList texts = Norms::defaultTexts();
    const QList<NormDecl> &norms = Norms::declarations();
    for (int i = 0; i < norms.size(); ++i) {
        if (norms[i].value == &LoadNorms::consultationPartTime)
            texts[i] = u"0,1"_qs;
    }
    f.module->setNorms(f.module->year(), texts);
    f.show();
    MessageRecorder messages;
    f.clickRow(3);
    QVERIFY(pickFromList(f.w<QComboBox>("studyFormChooser"), form));
    f.click("applyButton");
    QCOMPARE(messages.texts(), QStringList());
    QCOMPARE(f.plan->state(), DatasetState::Browse);
    QCOMPARE(f.stored(3, u"Forma_obuch"_qs), form);
    QVERIFY(f.plan->locate(u"ID"_qs, 3));
    QCOMPARE(f.module->curriculum.consultations->value().toDouble(), consultations);
}

// The panel under the choosers: the row's teacher's year with the row as it is being edited,
// against the planned hours, and the chooser of the row's employment, which edits the row.
void TestCurriculum::loadPanelFollowsTheEditedRow()
{
    Fixture f;
    f.db.exec(u"INSERT INTO Stavki (ID_stavki, ID_prepoda, ID_year, Vid_zanyatosti, Stavka)"
              " VALUES (1, 1, 1, 'Штатный', '0,25'), (2, 1, 1, 'Внутренний совместитель',"
              " '0,25')"_qs);
    f.module->connection->notifyTableChanged(u"Stavki"_qs);
    f.show();
    MessageRecorder messages;
    auto *label = f.w<QLabel>("teacherLoadLabel");
    auto *chooser = f.w<QComboBox>("employmentChooser");
    f.clickRow(1); // rows 1 and 3: 143,3 + 173,1
    QCOMPARE(label->text(),
             u"Нагрузка преподавателя за 2026/2027: 316,4 ч из 450 ч по ставкам, "
             "осталось запланировать 133,6 ч — недогрузка"_qs);
    QVERIFY(chooser->isVisible());
    QCOMPARE(chooser->count(), 2);
    QCOMPARE(chooser->currentIndex(), 0);
    QCOMPARE(chooser->itemText(1), u"Внутренний совместитель, 0,25"_qs);
    // Ten lecture hours more and their consultations, before the row is saved.
    type(f.w<FieldEdit>("lecturesEdit"), u"46"_qs);
    QTest::keyClick(f.w<FieldEdit>("lecturesEdit"), Qt::Key_Tab);
    QCOMPARE(label->text(),
             u"Нагрузка преподавателя за 2026/2027: 326,9 ч из 450 ч по ставкам, "
             "осталось запланировать 123,1 ч — недогрузка"_qs);
    chooser->setFocus();
    QTest::keyClick(chooser, Qt::Key_Down);
    QCOMPARE(f.module->curriculum.employmentId->asInteger(), 2);
    f.click("applyButton");
    QCOMPARE(messages.texts(), QStringList());
    QCOMPARE(f.db.scalar(u"SELECT ID_stavki FROM Uch_plan WHERE ID = 1"_qs), u"2"_qs);
    QCOMPARE(chooser->currentIndex(), 1);

    // A teacher without an employment: the hours alone, no chooser.
    f.clickRow(4);
    QCOMPARE(label->text(), u"Нагрузка преподавателя за 2026/2027: 48,55 ч; ставка не задана"_qs);
    QVERIFY(!chooser->isVisible());
    // Over the planned hours, in words.
    f.db.exec(u"INSERT INTO Stavki (ID_prepoda, ID_year, Vid_zanyatosti, Chasy) VALUES"
              " (3, 1, 'Почасовик', 40)"_qs);
    f.module->connection->notifyTableChanged(u"Stavki"_qs);
    f.clickRow(1);
    f.clickRow(4);
    QCOMPARE(label->text(),
             u"Нагрузка преподавателя за 2026/2027: 48,55 ч из 40 ч по ставкам, "
             "сверх них 8,55 ч — перегрузка"_qs);
}

void TestCurriculum::streamDialogStoresTheStream_data()
{
    QTest::addColumn<QString>("lectures"); // typed before the dialog opens; empty: none
    QTest::addColumn<bool>("accept");
    QTest::addColumn<int>("links");
    QTest::addColumn<double>("consultations");
    QTest::addColumn<double>("examination");
    QTest::addColumn<QString>("label");
    // Row 1: ИС-21 of 25 students, 36 lecture hours, an exam, full-time; ИС-22 has 20 students,
    // ПИ-21 30 (the groups of department 1).
    const QString stream = u"Поток: ИС-21, ИС-22, ПИ-21"_qs;
    QTest::newRow("stored row") << QString() << true << 3 << 11.4 << 37.5 << stream;
    QTest::newRow("pending row posted first") << u"40"_qs << true << 3 << 12.0 << 37.5 << stream;
    QTest::newRow("Отмена") << QString() << false << 0 << 3.8 << 12.5 << QString();
}

// "Поток…" lists the groups of the row's department, its own first and fixed; OK stores the
// checked ones as the row's stream (a pending row posted first) and the row's hours are the
// stream's; «Отмена» changes nothing.
void TestCurriculum::streamDialogStoresTheStream()
{
    QFETCH(QString, lectures);
    QFETCH(bool, accept);
    QFETCH(int, links);
    QFETCH(double, consultations);
    QFETCH(double, examination);
    QFETCH(QString, label);
    Fixture f;
    f.show();
    MessageRecorder messages;
    f.clickRow(1);
    if (!lectures.isEmpty()) {
        type(f.w<FieldEdit>("lecturesEdit"), lectures);
        QCOMPARE(f.plan->state(), DatasetState::Edit);
    }
    QStringList listed;
    bool firstFixed = false;
    ModalRunner choose([&](QWidget *modal) {
        auto *list = child<QListWidget>(*modal, "groupList");
        for (int i = 0; i < list->count(); ++i)
            listed.append(list->item(i)->text());
        QListWidgetItem *own = list->item(0);
        firstFixed = own->checkState() == Qt::Checked && !(own->flags() & Qt::ItemIsUserCheckable);
        for (int i = 1; i < list->count(); ++i)
            list->item(i)->setCheckState(Qt::Checked);
        QTest::mouseClick(child<QPushButton>(*modal, accept ? "okButton" : "cancelButton"),
                          Qt::LeftButton);
    });
    f.click("streamButton");
    QVERIFY(choose.ran());
    QCOMPARE(messages.texts(), QStringList());
    QCOMPARE(listed, QStringList({u"ИС-21"_qs, u"ИС-22"_qs, u"ПИ-21"_qs}));
    QVERIFY(firstFixed);
    QCOMPARE(f.db.scalar(u"SELECT COUNT(*) FROM Uch_plan_grups WHERE ID_plan = 1"_qs),
             QString::number(links));
    if (links) {
        QCOMPARE(f.db.scalar(u"SELECT ID_grupi FROM Uch_plan_grups WHERE ID_plan = 1"
                             " ORDER BY ID_link LIMIT 1"_qs),
                 u"1"_qs);
    }
    QCOMPARE(f.stored(1, u"ID_grupi"_qs), u"1"_qs);
    // Posted with the dialog's OK, else still pending after «Отмена».
    QCOMPARE(f.plan->state(),
             !lectures.isEmpty() && !accept ? DatasetState::Edit : DatasetState::Browse);
    QCOMPARE(f.stored(1, u"Lekcii"_qs), accept && !lectures.isEmpty() ? lectures : u"36"_qs);
    const CurriculumTable &c = f.module->curriculum;
    QCOMPARE(c.id->asInteger(), 1);
    QCOMPARE(c.consultations->value().toDouble(), consultations);
    QCOMPARE(c.examinations->value().toDouble(), examination);
    QCOMPARE(f.w<QLabel>("streamLabel")->text(), label);
    saveRendering(*f.window, u"curriculum-stream-"_qs + QString::fromUtf8(QTest::currentDataTag()));
}

void TestCurriculum::closingAsksAboutPending_data()
{
    QTest::addColumn<QString>("pending");
    QTest::addColumn<QString>("way");
    QTest::addColumn<Messages::Answer>("answer");

    const std::pair<Messages::Answer, QString> answers[]
            = {{Messages::Answer::Yes, u"Да"_qs},
               {Messages::Answer::No, u"Нет"_qs},
               {Messages::Answer::Cancel, u"Отмена"_qs}};
    for (const QString &pending : {u"new row"_qs, u"edited row"_qs}) {
        for (const QString &way : {u"Закрыть"_qs, u"Esc"_qs, u"close box"_qs}) {
            for (const auto &[answer, name] : answers) {
                QTest::newRow(qPrintable(pending + u", "_qs + way + u", "_qs + name))
                        << pending << way << answer;
            }
        }
    }
}

// Every way of closing a window with a changed row asks "Сохранить изменения?": Да saves with
// the check of "Применить" (a refused row keeps the window open), Нет drops the row, Отмена keeps
// the window open with the edit in place. The dataset keeps its current row and its sort.
void TestCurriculum::closingAsksAboutPending()
{
    QFETCH(QString, pending);
    QFETCH(QString, way);
    QFETCH(Messages::Answer, answer);

    Fixture f;
    f.show();
    MessageRecorder messages({answer});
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

    QCOMPARE(messages.requests().first().text, u"Сохранить изменения?"_qs);
    QCOMPARE(messages.requests().first().kind, Messages::Kind::SaveQuestion);
    QCOMPARE(f.db.count(u"Uch_plan"_qs), 5);
    QCOMPARE(f.plan->sort(), u"ID_spec ASC"_qs);
    const bool saved = answer == Messages::Answer::Yes && pending == u"edited row";
    QCOMPARE(f.stored(3, u"Lekcii"_qs), saved ? u"77"_qs : u"72"_qs);
    if (saved || answer == Messages::Answer::No) {
        QCOMPARE(messages.count(), 1);
        QVERIFY(!f.window->isVisible());
        QCOMPARE(f.plan->state(), DatasetState::Browse);
        QCOMPARE(f.plan->rowCount(), 5);
        QCOMPARE(f.module->curriculum.id->asInteger(), 3);
        QCOMPARE(f.module->curriculum.lectures->asInteger(), saved ? 77 : 72);
        return;
    }
    // Отмена, or a new row the check refused: the window stays with the row as it was typed.
    if (answer == Messages::Answer::Yes) {
        QCOMPARE(messages.count(), 2);
        QCOMPARE(messages.last().kind, Messages::Kind::Warning);
        QVERIFY(messages.last().text.startsWith(u"Необходимо заполнить поля: Специальность"));
    } else {
        QCOMPARE(messages.count(), 1);
    }
    QVERIFY(f.window->isVisible());
    QCOMPARE(f.plan->state(), pending == u"new row" ? DatasetState::Insert : DatasetState::Edit);
    QCOMPARE(f.w<FieldEdit>("lecturesEdit")->text(), u"77"_qs);
    if (pending == u"edited row") {
        // The edit kept is the one "Применить" then saves.
        f.click("applyButton");
        QCOMPARE(f.stored(3, u"Lekcii"_qs), u"77"_qs);
        QCOMPARE(f.plan->state(), DatasetState::Browse);
    }
}

QTEST_MAIN(TestCurriculum)
#include "tst_curriculum.moc"
