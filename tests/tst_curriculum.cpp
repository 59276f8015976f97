#include "TestDatabase.h"
#include "TestUtil.h"

#include "common/Fonts.h"
#include "controls/DatasetGrid.h"
#include "controls/DatasetTableModel.h"
#include "controls/FieldCheckBox.h"
#include "controls/FieldComboBox.h"
#include "controls/FieldEdit.h"
#include "controls/GridExport.h"
#include "controls/GridTotalsLine.h"
#include "controls/LookupComboBox.h"
#include "curriculum/CurriculumGridArea.h"
#include "curriculum/CurriculumWindow.h"
#include "department/CurriculumFilter.h"
#include "department/DataModule.h"
#include "department/LoadNorms.h"

#include "data/sql/DataError.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QtTest>

namespace {

// Clicks a radio item on its circle (the rest of its box is not the button).
void clickItem(QWidget *radio)
{
    // Given no position, mouseClick aims at the widget's centre, which in a wide item can miss the
    // part that reacts. For an item 20 pixels high the point is (6, 10).
    QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
}

// Replaces an editor's text by typing, leaving the focus in it.
void type(FieldEdit *edit, const QString &text)
{
    // The focus has to be in the editor before the keys come, and it stays there: several tests
    // depend on the typed text still being in a focused editor when they click elsewhere or close
    // the window.
    edit->setFocus();
    // With the old text selected, the first key replaces it instead of adding to it.
    edit->selectAll();
    // An empty text has no keys to send and would leave the old content standing, so Backspace
    // removes the selection instead.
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
    // The keys of the rows shown, in the grid's order.
    QList<int> shownIds() const { return column(module->curriculum.id); }
    QString totalsText() const { return w<GridTotalsLine>("totalsLine")->text(); }
    int columnOf(const QString &fieldName) const
    {
        for (int c = 0; c < grid()->tableModel()->columnCount(); ++c)
            if (grid()->tableModel()->columnFieldName(c) == fieldName)
                return c;
        return -1;
    }
    void clickHeader(const QString &fieldName)
    {
        QHeaderView *header = grid()->horizontalHeader();
        const int c = columnOf(fieldName);
        grid()->scrollTo(grid()->model()->index(0, c));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(c) + header->sectionSize(c) / 2,
                                 header->height() / 2));
    }

    // Call this before any simulated click: showing the window also sets the sort by semester, so
    // a sort chosen earlier would be lost.
    void show() { QVERIFY(showActive(*window)); }
    template<typename T = QWidget>
    T *w(const char *name) const
    {
        return child<T>(*window, name);
    }
    // The same lookup for names that come from a data table as QString, such as the sort items in
    // sortSelector.
    template<typename T = QWidget>
    T *w(const QString &name) const
    {
        return child<T>(*window, name);
    }
    void click(const char *button) { QTest::mouseClick(w<QPushButton>(button), Qt::LeftButton); }
    DatasetGrid *grid() const { return w<DatasetGrid>("curriculumGrid"); }
    // Finds a row's present position by its key, scanning in the current sort order. The result
    // holds only until the next sort, insert or delete, and is -1 when no row has the key.
    int rowOf(int id) const
    {
        for (int row = 0; row < plan->rowCount(); ++row) {
            if (plan->valueAt(row, module->curriculum.id).toInt() == id)
                return row;
        }
        return -1;
    }
    // Clicks the row's cell in column 1. The position is worked out afresh on each call, so the
    // key must belong to a row in the dataset and its cell must be in view.
    void clickRow(int id)
    {
        const QModelIndex cell = grid()->model()->index(rowOf(id), 1);
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {},
                          grid()->visualRect(cell).center());
    }
    // Reads one field from all rows, top to bottom, so the list shows the order that the current
    // sort gives. A null value would come out as 0.
    QList<int> column(Field *field) const
    {
        QList<int> values;
        for (int row = 0; row < plan->rowCount(); ++row)
            values.append(plan->valueAt(row, field).toInt());
        return values;
    }
    // Reads from the table, not from the dataset, so a change that is still pending does not show.
    // stored(3, "Lekcii") runs SELECT Lekcii FROM Uch_plan WHERE ID = 3. The tests take an empty
    // string to mean a null column or a row that is gone.
    QString stored(int id, const QString &column)
    {
        return db.scalar(u"SELECT %1 FROM Uch_plan WHERE ID = %2"_qs.arg(column).arg(id));
    }

    SettingsSandbox settings; // the filter and the hidden columns are remembered
    // The order of these members matters: they are destroyed from last to first, so the database
    // has to be declared ahead of the module, and the module ahead of the window.
    TestDatabase db;
    std::unique_ptr<DataModule> module;
    // Borrowed from the module as a shortcut for the tests; not deleted here.
    Dataset *plan = nullptr;
    std::unique_ptr<CurriculumWindow> window;
};

} // namespace

// The curriculum window driven through its widgets: the required-field check, add, apply,
// delete, close, the sort selector, the choosers that follow the current row, the stream, the
// import of a plan file and the split of a row between two teachers.
class TestCurriculum : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the first test, so every window is built under the Russian
    // locale and with the substituted fonts.
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        installFontSubstitutions();
    }

    void windowLayout();
    void loadPanelFollowsTheEditedRow();
    void loadPanelReadsEachYearOnce();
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
    void otherLoadEditorsStoreTheRow_data();
    void otherLoadEditorsStoreTheRow();
    void otherLoadFoldsWithinTheWindow();
    void handCorrectionsMarkedInTheGrid_data();
    void handCorrectionsMarkedInTheGrid();
    void sharesShownAndSecondAssessmentRefused();
    void enterSavesTheRow_data();
    void enterSavesTheRow();
    void closingAsksAboutPending_data();
    void closingAsksAboutPending();
    void planImportMakesTheRows();
    void planImportRefusesAFile_data();
    void planImportRefusesAFile();
    void planImportFailingWritesNothing();
    void splitGivesAShare_data();
    void splitGivesAShare();
    void filterBarCombinesCriteria_data();
    void filterBarCombinesCriteria();
    void filterIsRememberedPerDatabaseAndDroppedOnClose();
    void reviewFilterIsRemembered();
    void filterOutlivesAReopenOfTheRows();
    void searchBoxKeys();
    void filterListsFollowTheReferenceData();
    void headerClickSorts_data();
    void headerClickSorts();
    void hiddenColumnsAreRememberedAndLeftOutOfCopies();
    void totalsLineSumsTheShownRows();
    void columnsWidenWithTheWindow();
    void newRowStartsFromCurrent_data();
    void newRowStartsFromCurrent();
    void cellsAreEditedWithTheEditorsKinds_data();
    void cellsAreEditedWithTheEditorsKinds();
    void cellEditEscAndChecks();
};

void TestCurriculum::windowLayout()
{
    Fixture f;
    f.show();
    saveRendering(*f.window, u"uch_plan"_qs);

    QCOMPARE(f.window->windowTitle(), u"Учебный план"_qs);
    // Taller than the editors and the grid alone by the filter bar, the teacher's year load and the
    // totals line.
    QCOMPARE(f.window->size(), QSize(713, 549));
    // Larger and maximised, never smaller.
    QCOMPARE(f.window->minimumSize(), QSize(713, 549));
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

    // Tab order: the editor row, the further kinds, the buttons but "Удалить", the filter bar, the
    // grid, the sort items, "Удалить" with the buttons after it.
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
                               u"otherLoadButton"_qs,
                               u"subgroupsEdit"_qs,
                               u"streamSubgroupsEdit"_qs,
                               u"courseProjectCheckBox"_qs,
                               u"controlWorkCheckBox"_qs,
                               u"calculationWorkCheckBox"_qs,
                               u"thesisStudentsEdit"_qs,
                               u"examBoardStudentsEdit"_qs,
                               u"postgraduatesEdit"_qs,
                               u"mastersEdit"_qs,
                               u"teachingPracticeEdit"_qs,
                               u"workPracticeEdit"_qs,
                               u"consultationsByHandEdit"_qs,
                               u"examinationsByHandEdit"_qs,
                               u"creditByHandEdit"_qs,
                               u"addButton"_qs,
                               u"applyButton"_qs,
                               u"closeButton"_qs,
                               u"semesterFilter"_qs,
                               u"specialtyFilter"_qs,
                               u"groupFilter"_qs,
                               u"teacherFilter"_qs,
                               u"disciplineFilter"_qs,
                               u"searchBox"_qs,
                               u"withoutTeacherFilter"_qs,
                               u"needsReviewFilter"_qs,
                               u"resetFilterButton"_qs,
                               u"curriculumGrid"_qs,
                               u"sortBySemesterButton"_qs,
                               u"sortBySpecialtyButton"_qs,
                               u"sortByGroupButton"_qs,
                               u"sortByDisciplineButton"_qs,
                               u"deleteButton"_qs,
                               u"duplicateButton"_qs,
                               u"editButton"_qs,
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
    // The further kinds, the load they feed and the totals, each as wide as its title needs (0).
    const QList<std::tuple<QString, QString, bool>> further{
            {u"Potok"_qs, u"Группы потока"_qs, false},
            {u"Podgrupp"_qs, u"Подгрупп (ведёт)"_qs, true},
            {u"Podgrupp_vsego"_qs, u"Подгрупп в потоке"_qs, true},
            {u"Konsult"_qs, u"Консультация"_qs, true},
            {u"Zachet"_qs, u"Зачет"_qs, true},
            {u"ZachetOc"_qs, u"Зачет с оценкой"_qs, true},
            {u"Ekzamen"_qs, u"Экзамен"_qs, true},
            {u"Kursovaya"_qs, u"Курсовые работы"_qs, true},
            {u"Kurs_proekt"_qs, u"Курсовой проект"_qs, false},
            {u"KursProekt"_qs, u"Курсовые проекты"_qs, true},
            {u"Kontr_rab"_qs, u"Контрольная работа"_qs, false},
            {u"KontrRabota"_qs, u"Контрольные работы"_qs, true},
            {u"RGR"_qs, u"РГР"_qs, false},
            {u"Raschet"_qs, u"РГР, часов"_qs, true},
            {u"VKR_studs"_qs, u"Студентов ВКР"_qs, true},
            {u"VKR"_qs, u"ВКР"_qs, true},
            {u"GEK_studs"_qs, u"Студентов ГЭК"_qs, true},
            {u"GEK"_qs, u"ГЭК"_qs, true},
            {u"Aspiranty"_qs, u"Аспирантов"_qs, true},
            {u"Aspirantura"_qs, u"Руководство аспирантами"_qs, true},
            {u"Magistranty"_qs, u"Магистрантов"_qs, true},
            {u"Magistratura"_qs, u"Руководство магистрантами"_qs, true},
            {u"Uch_praktika"_qs, u"Учебная практика"_qs, true},
            {u"Proizv_praktika"_qs, u"Производственная практика"_qs, true},
            {u"Konsult_hand"_qs, u"Консультации (вручную)"_qs, true},
            {u"Ekzamen_hand"_qs, u"Экзамен (вручную)"_qs, true},
            {u"Zachet_hand"_qs, u"Зачет (вручную)"_qs, true},
            {u"AuditItogo"_qs, u"Аудиторные"_qs, true},
            {u"Itogo"_qs, u"ИТОГО"_qs, true},
            {u"KolvoStavok"_qs, u"Кол-во ставок"_qs, true},
    };
    int number = 13;
    for (const auto &[field, title, right] : further)
        QTest::newRow(QByteArray::number(number++).constData()) << field << title << 0 << right;
}

// Fixed columns, titled by the fields' display labels (the further kinds by their titles in
// words); reopening keeps them.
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
    QCOMPARE(model->columnCount(), 42);
    const int column = QString::fromLatin1(QTest::currentDataTag()).toInt() - 1;
    QCOMPARE(model->columnFieldName(column), field);
    QCOMPARE(model->headerData(column, Qt::Horizontal).toString(), title);
    if (width > 0)
        QCOMPARE(f.grid()->columnWidth(column), width);
    else
        QVERIFY(f.grid()->columnWidth(column)
                > f.grid()->horizontalHeader()->fontMetrics().horizontalAdvance(title));
    const auto alignment
            = Qt::Alignment(model->index(0, column).data(Qt::TextAlignmentRole).toInt());
    QCOMPARE(bool(alignment & Qt::AlignRight), right);
}

// The sort is set by showing the window, not by building it: the second half closes and shows the
// same window object and expects the semester sort again.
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

// The keys are the whole sorted column, one value per curriculum row. By specialty, rows 1 and 2
// share key 1 and rows 3, 4 and 5 have 2, 3 and 4, which gives 1, 1, 2, 3, 4. A row added to the
// fixture lengthens all four lists.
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
    // Showing has already chosen the semester, so the test first moves to another item; otherwise
    // the "Семестр" case would pass without its click doing anything.
    clickItem(f.w<QRadioButton>("sortByDisciplineButton"));
    f.clickRow(4);
    QCOMPARE(f.module->curriculum.id->asInteger(), 4);

    // The position of row 4 can change here while its key cannot: by discipline it is the last
    // row, index 4, as it has the largest key, 3; by specialty it moves up to index 3.
    clickItem(f.w(item));
    QCOMPARE(f.plan->sort(), sort);
    QCOMPARE(f.column(f.plan->fieldByName(keyField)), keys);
    QCOMPARE(f.module->curriculum.id->asInteger(), 4);
    // recNo counts from zero like the grid's rows, so the two can be compared directly.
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
                               << u"Семестр, Специальность, Группа, Дисциплина, Лекции, "
                                  "Практика, Лаб. раб., Самост. раб., Форма контроля, "
                                  "Форма обучения"_qs;
    const std::pair<const char *, const char16_t *> editors[]
            = {{"semesterChooser", u"Семестр"},
               {"specialtyChooser", u"Специальность"},
               {"groupChooser", u"Группа"},
               {"disciplineChooser", u"Дисциплина"},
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
    // A row without a teacher is load still to be given out: it is saved.
    QTest::newRow("without teacherChooser")
            << u"teacherChooser"_qs << u"5"_qs << 1 << true << QString();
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
    // The row starts from the current one (newRowStartsFromCurrent): here it starts empty.
    for (Field *field : {f.module->curriculum.semester, f.module->curriculum.specialtyId,
                         f.module->curriculum.groupId, f.module->curriculum.assessmentForm,
                         f.module->curriculum.studyForm})
        field->clear();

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
    QCOMPARE(f.stored(id, u"ID_prepoda"_qs), skip == u"teacherChooser" ? QString() : u"3"_qs);
    for (const QString &column : {u"Lekcii"_qs, u"Praktika"_qs, u"Lab_rab"_qs, u"Samost_rab"_qs})
        QCOMPARE(f.stored(id, column), hours);
    QCOMPARE(f.stored(id, u"Forma_kontr"_qs), u"Экзамен"_qs);
    QCOMPARE(f.stored(id, u"Kurs_rab"_qs), courseClicks == 1 ? u"1"_qs : u"0"_qs);
    QCOMPARE(f.stored(id, u"Forma_obuch"_qs), u"Заочная"_qs);
    // The grid shows the saved row with its names.
    const int row = f.rowOf(id);
    QCOMPARE(f.grid()->model()->index(row, 1).data().toString(), u"Прикладная информатика"_qs);
    QCOMPARE(f.grid()->model()->index(row, 4).data().toString(),
             skip == u"teacherChooser" ? QString() : u"Сидоров Пётр Алексеевич"_qs);
}

// "Применить" on a complete row that is only browsed, or edited without a change: nothing.
void TestCurriculum::applyOnUnchangedRowDoesNothing()
{
    Fixture f;
    f.show();
    MessageRecorder messages;
    // First the browsed case: no edit has begun, so the button must neither warn nor leave the
    // Browse state.
    f.clickRow(3);
    f.click("applyButton");
    QCOMPARE(f.plan->state(), DatasetState::Browse);

    // Another user changes the row meanwhile: an unchanged row is not written back.
    f.db.exec(u"UPDATE Uch_plan SET Lekcii = 99 WHERE ID = 3"_qs);
    // Enters the Edit state without changing a field. Row 3's own value is 72, as
    // closingDiscardsPending shows, so the 99 read at the end proves that the button did not write
    // the old value over the other user's.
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

    // The new row took the current row's specialty, group, assessment and study form.
    const QString newRowEmpty = u"Дисциплина, Лекции, Практика, Лаб. раб., Самост. раб."_qs;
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

// The list holds all groups of the row's specialty, not just the row's own: rows 1 and 2 belong to
// different groups of specialty 1, yet both offer ИС-21 and ИС-22.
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
    // The chooser must keep its key and its text from the row, not from the list, which no longer
    // contains that group.
    QVERIFY(groups->isChosen());
    QCOMPARE(groups->keyValue().toInt(), 1);
    QCOMPARE(groups->text(), u"ИС-21"_qs);

    // The check asks only whether a group is filled in, not whether it belongs to the specialty,
    // so the row is saved without a warning.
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
    // A new row holds what it took from the current row (newRowStartsFromCurrent).
    QTest::newRow("OK on a new row discards it")
            << u"new row"_qs << true << 5 << false
            << u"Удалить строку учебного плана «семестр 1, ИС-21»?"_qs;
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
    // The rows are deleted behind the dataset's back, so it is reopened to see the empty table
    // before the window is shown.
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

    // The list holds the reply to the one question expected: true stands for OK, false for Cancel.
    MessageRecorder messages({answer});
    f.click("deleteButton");
    QVERIFY(messages.count() >= 1);
    QCOMPARE(messages.requests().first().kind, Messages::Kind::Confirmation);
    QCOMPARE(messages.requests().first().caption, u"Внимание"_qs);
    QCOMPARE(messages.requests().first().text, question);
    // The window asks even with no row to delete. The refusal comes afterwards from the data layer
    // and is reported as a second message.
    if (fixture == u"empty") {
        QCOMPARE(messages.count(), 2);
        QCOMPARE(messages.last().kind, Messages::Kind::PlatformError);
        QCOMPARE(messages.last().text, u"Cannot perform this operation on an empty dataset"_qs);
    } else {
        QCOMPARE(messages.count(), 1);
    }
    QCOMPARE(f.db.count(u"Uch_plan"_qs), rowsInFile);
    QCOMPARE(f.stored(3, u"ID"_qs).isEmpty(), rowDeleted || fixture == u"empty");
    // Whatever the answer, no edit may be left open, and the dataset must show as many rows as the
    // table holds.
    QCOMPARE(f.plan->state(), DatasetState::Browse);
    QCOMPARE(f.plan->rowCount(), rowsInFile);
}

void TestCurriculum::otherLoadEditorsStoreTheRow_data()
{
    QTest::addColumn<QString>("setup"); // on row 1 before the window opens
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("typed"); // "click": the check box is clicked
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("stored"); // empty: NULL, or the row left as it was
    QTest::addColumn<QString>("refusal"); // empty: posted
    QTest::addColumn<QString>("total"); // of row 1 afterwards

    // Row 1: 36 lecture hours, exam, coursework, 25 students: 143,3 hours in all.
    const QString none;
    QTest::newRow("subgroups taught") << none << u"subgroupsEdit"_qs << u"2"_qs << u"Podgrupp"_qs
                                      << u"2"_qs << none << u"143,3"_qs;
    QTest::newRow("subgroups of the stream")
            << none << u"streamSubgroupsEdit"_qs << u"8"_qs << u"Podgrupp_vsego"_qs << u"8"_qs
            << none << u"143,3"_qs;
    QTest::newRow("course project") << none << u"courseProjectCheckBox"_qs << u"click"_qs
                                    << u"Kurs_proekt"_qs << u"1"_qs << none << u"168,3"_qs;
    QTest::newRow("ВКР") << none << u"thesisStudentsEdit"_qs << u"3"_qs << u"VKR_studs"_qs
                         << u"3"_qs << none << u"203,3"_qs;
    QTest::newRow("магистранты") << none << u"mastersEdit"_qs << u"2"_qs << u"Magistranty"_qs
                                 << u"2"_qs << none << u"183,3"_qs;
    QTest::newRow("teaching practice") << none << u"teachingPracticeEdit"_qs << u"36"_qs
                                       << u"Uch_praktika"_qs << u"36"_qs << none << u"179,3"_qs;
    // 3,8 consultation hours derived; 12,5 exam hours.
    QTest::newRow("consultations by hand") << none << u"consultationsByHandEdit"_qs << u"2,5"_qs
                                           << u"Konsult_hand"_qs << u"2,5"_qs << none << u"142"_qs;
    QTest::newRow("a correction cleared")
            << u"UPDATE Uch_plan SET Ekzamen_hand = '20' WHERE ID = 1"_qs
            << u"examinationsByHandEdit"_qs << QString() << u"Ekzamen_hand"_qs << none << none
            << u"143,3"_qs;
    QTest::newRow("a correction that is no number")
            << none << u"creditByHandEdit"_qs << u"много"_qs << u"Zachet_hand"_qs << none
            << u"Зачет (вручную)"_qs << u"143,3"_qs;
    QTest::newRow("a negative correction")
            << none << u"consultationsByHandEdit"_qs << u"-1"_qs << u"Konsult_hand"_qs << none
            << u"Консультации (вручную)"_qs << u"143,3"_qs;
}

// The editors of the further kinds, folded out, write the current row's fields; «Применить»
// stores them and the row's load follows. A correction cleared gives the derived value again,
// one that is not a number of hours is refused and nothing is stored.
void TestCurriculum::otherLoadEditorsStoreTheRow()
{
    QFETCH(QString, setup);
    QFETCH(QString, editor);
    QFETCH(QString, typed);
    QFETCH(QString, column);
    QFETCH(QString, stored);
    QFETCH(QString, refusal);
    QFETCH(QString, total);

    Fixture f;
    if (!setup.isEmpty())
        f.db.exec(setup);
    f.module->curriculum.dataset->close();
    f.module->curriculum.dataset->open();
    f.show();
    QVERIFY(f.plan->locate(u"ID"_qs, 1));
    MessageRecorder messages;
    QVERIFY(!f.w(editor)->isVisible());
    QTest::mouseClick(f.w("otherLoadButton"), Qt::LeftButton);
    QVERIFY(f.w(editor)->isVisible());
    if (typed == u"click")
        QTest::mouseClick(f.w(editor), Qt::LeftButton, {}, QPoint(6, f.w(editor)->height() / 2));
    else
        type(f.w<FieldEdit>(editor), typed);
    f.click("applyButton");
    QCOMPARE(f.stored(1, column), stored);
    if (refusal.isEmpty()) {
        QVERIFY2(messages.count() == 0, qPrintable(messages.texts().join(u'\n')));
        QCOMPARE(f.plan->state(), DatasetState::Browse);
    } else {
        QVERIFY(messages.count() > 0);
        QVERIFY2(messages.texts().join(u'\n').contains(refusal),
                 qPrintable(messages.texts().join(u'\n')));
    }
    QCOMPARE(f.module->curriculum.total->displayText(), total);
}

// Folded out, the editors take room of their own: the window grows by it and gives it back, the
// grid keeps its height, every control stays inside the window.
void TestCurriculum::otherLoadFoldsWithinTheWindow()
{
    Fixture f;
    f.show();
    const QSize size = f.window->size();
    const int gridHeight = f.grid()->height();
    QVERIFY(!f.w("subgroupsEdit")->isVisible());
    QTest::mouseClick(f.w("otherLoadButton"), Qt::LeftButton);
    QTRY_VERIFY(f.window->height() > size.height());
    QCOMPARE(f.window->width(), size.width());
    QTRY_COMPARE(f.grid()->height(), gridHeight);
    for (const char *name : {"subgroupsEdit", "creditByHandEdit", "calculationWorkCheckBox",
                             "workPracticeEdit", "closeButton"}) {
        const QRect inWindow(f.w(name)->mapTo(f.window.get(), QPoint()), f.w(name)->size());
        QVERIFY2(f.window->rect().contains(inWindow), name);
    }
    saveRendering(*f.window, u"uch_plan-other-load"_qs);
    QTest::mouseClick(f.w("otherLoadButton"), Qt::LeftButton);
    QTRY_COMPARE(f.window->size(), size);
    QVERIFY(!f.w("subgroupsEdit")->isVisible());
}

void TestCurriculum::handCorrectionsMarkedInTheGrid_data()
{
    QTest::addColumn<QString>("corrections"); // SET clause for the row
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("assessment");
    QTest::addColumn<QStringList>("marked"); // the row's marked columns, by field
    QTest::addColumn<QString>("shown"); // the first marked cell's text

    QTest::newRow("consultations") << u"Konsult_hand = '2,5'"_qs << 1 << u"Экзамен"_qs
                                   << QStringList{u"Konsult"_qs} << u"2,5"_qs;
    QTest::newRow("exam") << u"Ekzamen_hand = '20'"_qs << 1 << u"Экзамен"_qs
                          << QStringList{u"Ekzamen"_qs} << u"20"_qs;
    QTest::newRow("credit") << u"Zachet_hand = '4'"_qs << 5 << u"Зачет"_qs
                            << QStringList{u"Zachet"_qs} << u"4"_qs;
    QTest::newRow("graded credit") << u"Zachet_hand = '3,5'"_qs << 5 << u"Зачет с оценкой"_qs
                                   << QStringList{u"ZachetOc"_qs} << u"3,5"_qs;
    QTest::newRow("all three") << u"Konsult_hand = '1', Ekzamen_hand = '2', Zachet_hand = '3'"_qs
                               << 1 << u"Экзамен"_qs
                               << QStringList{u"Konsult"_qs, u"Zachet"_qs, u"Ekzamen"_qs}
                               << u"1"_qs;
    // Not a number: no correction, the derived value stands unmarked.
    QTest::newRow("no number") << u"Ekzamen_hand = 'двадцать'"_qs << 1 << u"Экзамен"_qs
                               << QStringList() << QString();
    QTest::newRow("blank") << u"Konsult_hand = '  '"_qs << 1 << u"Экзамен"_qs << QStringList()
                           << QString();
}

// A value set by hand is shown in the marked colour, "задано вручную" its tool tip and part of
// the text a screen reader reads; the other cells of the row and the other rows are not marked.
void TestCurriculum::handCorrectionsMarkedInTheGrid()
{
    QFETCH(QString, corrections);
    QFETCH(int, id);
    QFETCH(QString, assessment);
    QFETCH(QStringList, marked);
    QFETCH(QString, shown);

    Fixture f;
    f.db.exec(u"UPDATE Uch_plan SET %1, Forma_kontr = '%2' WHERE ID = %3"_qs
                      .arg(corrections, assessment)
                      .arg(id));
    f.plan->close();
    f.plan->open();
    f.show();
    const DatasetTableModel *model = f.grid()->tableModel();
    bool first = true;
    for (int row = 0; row < model->rowCount(); ++row) {
        const bool corrected = f.plan->valueAt(row, f.module->curriculum.id).toInt() == id;
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex cell = model->index(row, column);
            const QString field = model->columnFieldName(column);
            const bool mark = corrected && marked.contains(field);
            const QString where = field + u" of row "_qs + QString::number(row);
            QVERIFY2(cell.data(Qt::ForegroundRole).isValid() == mark, qPrintable(where));
            if (!mark) {
                QVERIFY2(cell.data(Qt::ToolTipRole).isNull(), qPrintable(where));
                continue;
            }
            QCOMPARE(cell.data(Qt::ForegroundRole).value<QColor>(),
                     DatasetTableModel::markedColor());
            QCOMPARE(cell.data(Qt::ToolTipRole).toString(), u"задано вручную"_qs);
            QCOMPARE(cell.data(Qt::AccessibleTextRole).toString(),
                     cell.data().toString() + u", задано вручную"_qs);
            if (first)
                QCOMPARE(cell.data().toString(), shown);
            first = false;
        }
    }
    QCOMPARE(first, marked.isEmpty());
}

// A row that is one of several shares of its discipline, stream and semester names them in the
// panel's line; a second share taking the assessment is refused naming the other, and is
// stored once it takes none.
void TestCurriculum::sharesShownAndSecondAssessmentRefused()
{
    Fixture f;
    // Row 6: Петрова's labs of Базы данных for ИС-21 in semester 1, beside Иванов's row 1.
    f.db.exec(u"INSERT INTO Uch_plan (ID, Semestr, ID_spec, ID_grupi, ID_discip, ID_prepoda,"
              " Lekcii, Praktika, Lab_rab, Samost_rab, Forma_kontr, Kurs_rab, Forma_obuch, ID_year)"
              " VALUES (6, 1, 1, 1, 1, 2, 0, 0, 16, 0, '—', 0, 'Очная', 1)"_qs);
    f.module->curriculum.dataset->close();
    f.module->curriculum.dataset->open();
    f.show();
    auto *shares = f.w<QLabel>("sharesLabel");
    f.clickRow(6);
    QCOMPARE(shares->text(),
             u"Доли дисциплины: 2 строки; лекции 36, практ. 18, лаб. 34; контроль: Иванов Иван "
             "Иванович"_qs);
    QVERIFY(shares->toolTip().contains(
            u"Петрова Анна Сергеевна: лекции 0, практ. 0, лаб. 16, форма контроля «—»"_qs));
    // Another discipline's row is its only share.
    f.clickRow(2);
    QCOMPARE(shares->text(), QString());

    f.clickRow(6);
    MessageRecorder messages;
    QVERIFY(pickFromList(f.w<QComboBox>("assessmentFormChooser"), u"Зачет"_qs));
    f.click("applyButton");
    QCOMPARE(messages.count(), 1);
    QVERIFY2(messages.texts().first().contains(
                     u"Иванов Иван Иванович, семестр 1, Базы данных (экзамен)"_qs),
             qPrintable(messages.texts().first()));
    QCOMPARE(f.stored(6, u"Forma_kontr"_qs), u"—"_qs);
    QVERIFY(f.plan->isEditing());

    // Row 1 gives the assessment up; then row 6 may take it.
    QVERIFY(pickFromList(f.w<QComboBox>("assessmentFormChooser"), u"—"_qs));
    f.click("applyButton");
    f.clickRow(1);
    QVERIFY(pickFromList(f.w<QComboBox>("assessmentFormChooser"), u"—"_qs));
    f.click("applyButton");
    f.clickRow(6);
    QVERIFY(pickFromList(f.w<QComboBox>("assessmentFormChooser"), u"Зачет"_qs));
    f.click("applyButton");
    QCOMPARE(messages.count(), 1);
    QCOMPARE(f.stored(6, u"Forma_kontr"_qs), u"Зачет"_qs);
    QCOMPARE(shares->text(),
             u"Доли дисциплины: 2 строки; лекции 36, практ. 18, лаб. 34; контроль: Петрова Анна "
             "Сергеевна"_qs);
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

// The panel reads the year's rates when the year or a table under them changed, not at the
// next row: back on the year it holds it reads nothing, after a change of the rates once.
void TestCurriculum::loadPanelReadsEachYearOnce()
{
    Fixture f;
    f.db.exec(u"INSERT INTO AcademicYears (ID_year, Name_year, First_day)"
              " VALUES (2, '2027/2028', '2027-09-01')"_qs);
    f.show();
    auto *label = f.w<QLabel>("teacherLoadLabel");
    int ratesRead = 0;
    Database &database = f.module->connection->database();
    database.setStatementObserver([&ratesRead](const QString &sql) {
        // PostgreSQL's statements quote the table's name.
        ratesRead += sql.startsWith(u"SELECT"_qs) && sql.contains(u"Stavki"_qs) ? 1 : 0;
    });
    f.module->setYear(QVariant(2));
    f.module->setYear(QVariant(1));
    f.clickRow(1);
    f.clickRow(4);
    QCOMPARE(ratesRead, 0);
    QCOMPARE(label->text(), u"Нагрузка преподавателя за 2026/2027: 48,55 ч; ставка не задана"_qs);
    f.db.exec(u"INSERT INTO Stavki (ID_prepoda, ID_year, Vid_zanyatosti, Chasy) VALUES"
              " (3, 1, 'Штатный', 40)"_qs);
    f.module->connection->notifyTableChanged(u"Stavki"_qs);
    f.clickRow(1);
    f.clickRow(4);
    database.setStatementObserver({});
    QCOMPARE(ratesRead, 1);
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
        QVERIFY(messages.last().text.startsWith(u"Необходимо заполнить поля: Дисциплина"));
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

namespace {

QString planPath()
{
    return QStringLiteral(ORVENTA_SOURCE_DIR "/tests/data/plans/college-plan-2024.plx");
}

QStringList listTexts(const QListWidget *list, bool checkedOnly = false)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        if (!checkedOnly || list->item(i)->checkState() == Qt::Checked)
            texts.append(list->item(i)->text());
    return texts;
}

// Checks the items of a list whose text starts with one of these, unchecks the others.
void checkOnly(QListWidget *list, const QStringList &starts)
{
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem *item = list->item(i);
        const bool wanted = std::any_of(starts.cbegin(), starts.cend(), [item](const QString &s) {
            return item->text().startsWith(s);
        });
        item->setCheckState(wanted ? Qt::Checked : Qt::Unchecked);
    }
}

QStringList tableRows(const QTableWidget *table)
{
    QStringList rows;
    for (int r = 0; r < table->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < table->columnCount(); ++c)
            cells.append(table->item(r, c) ? table->item(r, c)->text() : QString());
        rows.append(cells.join(u'|'));
    }
    return rows;
}

// Types the plan's file name in the import dialog and presses Enter.
void openPlan(QWidget *dialog, const QString &fileName)
{
    auto *edit = child<QLineEdit>(*dialog, "fileEdit");
    edit->setFocus();
    edit->setText(fileName);
    QTest::keyClick(edit, Qt::Key_Return);
}

} // namespace

// "Импорт плана…" over the real plan file: every semester and, as the file links no discipline
// to a department, every taught line chosen at first; two groups make a stream; the preview
// shows the rows and the disciplines to be added; «Импортировать» writes them into the year
// shown, and the window shows them.
void TestCurriculum::planImportMakesTheRows()
{
    Fixture f;
    f.show();
    MessageRecorder messages;
    QStringList groups, semesters, preview;
    int disciplines = 0, checkedDisciplines = 0;
    QString choice, notes, year, status;
    bool importEnabledAtFirst = true;
    ModalRunner run([&](QWidget *dialog) {
        QCOMPARE(dialog->windowTitle(), u"Импорт учебного плана"_qs);
        importEnabledAtFirst = child<QPushButton>(*dialog, "importButton")->isEnabled();
        openPlan(dialog, planPath());
        auto *groupList = child<QListWidget>(*dialog, "groupList");
        auto *semesterList = child<QListWidget>(*dialog, "semesterList");
        auto *disciplineList = child<QListWidget>(*dialog, "disciplineList");
        groups = listTexts(groupList);
        semesters = listTexts(semesterList, true);
        disciplines = disciplineList->count();
        checkedDisciplines = int(listTexts(disciplineList, true).size());
        choice = child<QLabel>(*dialog, "choiceLabel")->text();
        year = child<QLabel>(*dialog, "yearLabel")->text();
        // No group yet: nothing to import.
        status = child<QLabel>(*dialog, "statusLabel")->text();
        checkOnly(groupList, {u"ИС-21"_qs, u"ИС-22"_qs});
        checkOnly(semesterList, {u"2 "_qs});
        checkOnly(disciplineList, {u"ОГСЭ.01 "_qs, u"МДК.01.01 "_qs});
        preview = tableRows(child<QTableWidget>(*dialog, "previewTable"));
        notes = child<QPlainTextEdit>(*dialog, "notesText")->toPlainText();
        saveRendering(*dialog, u"plan-import"_qs);
        QTest::mouseClick(child<QPushButton>(*dialog, "importButton"), Qt::LeftButton);
    });
    f.w<QAction>("importPlanAction")->trigger();
    QVERIFY(run.ran());
    QVERIFY(!importEnabledAtFirst);
    QCOMPARE(groups,
             QStringList({u"АС-21"_qs, u"ИС-21"_qs, u"ИС-22"_qs, u"ПИ-21"_qs, u"ЭК-21"_qs}));
    QCOMPARE(semesters,
             QStringList({u"1 семестр"_qs, u"2 семестр"_qs, u"3 семестр"_qs, u"4 семестр"_qs,
                          u"5 семестр"_qs, u"6 семестр"_qs}));
    QCOMPARE(disciplines, 53);
    QCOMPARE(checkedDisciplines, 53);
    QCOMPARE(choice,
             u"Отмечены: все дисциплины плана (в файле они не закреплены за кафедрами)."_qs);
    QCOMPARE(year, u"Строки будут добавлены в учебный год 2026/2027."_qs);
    QCOMPARE(status, u"Отметьте группы, которые учатся по плану."_qs);
    QCOMPARE(preview,
             QStringList(
                     {u"2|ОГСЭ.01|Основы философии|ИС-21, ИС-22|30|18|0|0|Зачет с оценкой|"_qs,
                      u"2|МДК.01.01|Разработка программных модулей|ИС-21, ИС-22|46|48|0|2|—|"_qs}));
    QVERIFY2(notes.startsWith(u"Будут добавлены в справочник дисциплин (2):\n"
                              u"  «Основы философии»\n  «Разработка программных модулей»\n"_qs),
             qPrintable(notes));
    QVERIFY2(notes.contains(u"семестр 2, МДК.01.01: не перенесено: Другие формы контроля"_qs),
             qPrintable(notes));

    QCOMPARE(messages.texts(),
             QStringList({u"Добавлено строк учебного плана: 2, в учебный год "
                          u"2026/2027.\nДобавлено дисциплин в справочник: 2."_qs}));
    QCOMPARE(messages.last().kind, Messages::Kind::Information);
    QCOMPARE(f.db.count(u"Uch_plan"_qs), 7);
    QCOMPARE(f.db.scalar(u"SELECT COUNT(*) FROM Uch_plan WHERE ID > 5 AND ID_prepoda IS NULL"
                         u" AND ID_grupi = 1 AND ID_year = 1"_qs),
             u"2"_qs);
    QCOMPARE(f.db.count(u"Uch_plan_grups"_qs), 4);
    // The window shows the new rows, a stream each.
    QCOMPARE(f.plan->rowCount(), 7);
    const CurriculumTable &c = f.module->curriculum;
    QVERIFY(f.plan->locate(u"Lekcii"_qs, 46));
    QCOMPARE(c.disciplineName->asString(), u"Разработка программных модулей"_qs);
    QCOMPARE(c.streamGroups->asString(), u"ИС-21, ИС-22"_qs);
    QVERIFY(c.teacherName->asString().isEmpty());
    // "—": no exam and no exam consultation for the stream.
    QCOMPARE(c.examinations->value().toDouble(), 0.0);
    QCOMPARE(c.consultations->value().toDouble(), 4.6);
}

void TestCurriculum::planImportRefusesAFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message"); // after "Файл «plan.plx» не прочитан как учебный план: "
    QFile file(planPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray plan = file.readAll();
    QTest::newRow("not XML") << QByteArray("Учебный план")
                             << u"это не документ XML в кодировке UTF-16, какими программа "
                                u"планирования сохраняет планы (.plx)."_qs;
    QTest::newRow("empty") << QByteArray() << u"файл пуст."_qs;
    QTest::newRow("truncated") << plan.left(
            400000) << u"он обрывается (строка 495): записан не полностью или повреждён."_qs;
    // The real plan as another program re-saves it: UTF-8 with a byte-order mark.
    const QString text = QString::fromUtf16(
            reinterpret_cast<const char16_t *>(plan.constData() + 2), (plan.size() - 2) / 2);
    QTest::newRow("UTF-8 instead of UTF-16") << QByteArray("\xEF\xBB\xBF")
                    + text.toUtf8() << u"Сохраните план заново в программе планирования."_qs;
}

// A refused file is named in a warning, leaves nothing to choose and writes nothing.
void TestCurriculum::planImportRefusesAFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    Fixture f;
    f.show();
    MessageRecorder messages;
    const QString fileName = f.db.dir() + u"/plan.plx"_qs;
    {
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    int semesters = -1;
    bool importEnabled = true;
    ModalRunner run([&](QWidget *dialog) {
        openPlan(dialog, planPath());
        openPlan(dialog, fileName);
        semesters = child<QListWidget>(*dialog, "semesterList")->count();
        importEnabled = child<QPushButton>(*dialog, "importButton")->isEnabled();
        QTest::mouseClick(child<QPushButton>(*dialog, "cancelButton"), Qt::LeftButton);
    });
    f.w<QAction>("importPlanAction")->trigger();
    QVERIFY(run.ran());
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.last().kind, Messages::Kind::Warning);
    QVERIFY2(messages.last().text.startsWith(
                     u"Файл «%1» не прочитан как учебный план: "_qs.arg(fileName))
                     && messages.last().text.endsWith(message),
             qPrintable(messages.last().text));
    QCOMPARE(semesters, 0);
    QVERIFY(!importEnabled);
    QCOMPARE(f.db.count(u"Uch_plan"_qs), 5);
    QCOMPARE(f.db.count(u"Disciplins"_qs), 3);
}

// An import that fails midway says why, writes nothing and leaves the dialog open.
void TestCurriculum::planImportFailingWritesNothing()
{
    Fixture f;
    f.show();
    MessageRecorder messages;
    int written = 0;
    f.module->connection->database().setStatementObserver([&written](const QString &sql) {
        if (sql.contains(u"Uch_plan_grups"_qs, Qt::CaseInsensitive)
            && sql.startsWith(u"INSERT"_qs, Qt::CaseInsensitive) && ++written == 3)
            throw DataError(u"Диск переполнен."_qs);
    });
    bool stillOpen = false;
    ModalRunner run([&](QWidget *dialog) {
        openPlan(dialog, planPath());
        checkOnly(child<QListWidget>(*dialog, "groupList"), {u"ИС-21"_qs, u"ИС-22"_qs});
        checkOnly(child<QListWidget>(*dialog, "semesterList"), {u"2 "_qs});
        checkOnly(child<QListWidget>(*dialog, "disciplineList"), {u"ОГСЭ.01 "_qs, u"ОГСЭ.03 "_qs});
        QTest::mouseClick(child<QPushButton>(*dialog, "importButton"), Qt::LeftButton);
        stillOpen = dialog->isVisible();
        QTest::mouseClick(child<QPushButton>(*dialog, "cancelButton"), Qt::LeftButton);
    });
    f.w<QAction>("importPlanAction")->trigger();
    QVERIFY(run.ran());
    f.module->connection->database().setStatementObserver({});
    QCOMPARE(written, 3);
    QVERIFY(stillOpen);
    QCOMPARE(messages.texts(), QStringList({u"Учебный план не импортирован: Диск переполнен."_qs}));
    QCOMPARE(f.db.count(u"Uch_plan"_qs), 5);
    QCOMPARE(f.db.count(u"Uch_plan_grups"_qs), 0);
    QCOMPARE(f.db.count(u"Disciplins"_qs), 3);
    QCOMPARE(f.plan->rowCount(), 5);
}

void TestCurriculum::splitGivesAShare_data()
{
    QTest::addColumn<QString>("way"); // "split", "Отмена", "everything"
    QTest::addColumn<QString>("shareText");
    QTest::addColumn<int>("rows");
    QTest::newRow("lectures and one lab subgroup")
            << u"split"_qs
            << u"Передается: лекции 36, практические 0, лабораторные 9 (1 подгруппа), контроль: —."_qs
            << 6;
    QTest::newRow("Отмена") << u"Отмена"_qs
                            << u"Передается: лекции 36, практические 0, лабораторные 9 (1 "
                               u"подгруппа), контроль: —."_qs
                            << 5;
    QTest::newRow("everything is refused")
            << u"everything"_qs
            << u"Передается вся нагрузка строки: чтобы отдать ее другому преподавателю, выберите "
               u"его в самой строке."_qs
            << 5;
}

// "Разделить…" on row 1 (Иванов, 36 lectures, 18 practicals, 18 labs of 2 subgroups, an exam and
// a course work, a stream of ИС-21 and ИС-22): the dialog offers the other teachers, says what
// passes and what stays, and refuses a share of everything; the share is a row of its own.
void TestCurriculum::splitGivesAShare()
{
    QFETCH(QString, way);
    QFETCH(QString, shareText);
    QFETCH(int, rows);
    Fixture f;
    f.db.exec(u"UPDATE Uch_plan SET Podgrupp = 2 WHERE ID = 1;"
              u"INSERT INTO Uch_plan_grups (ID_plan, ID_grupi) VALUES (1, 1), (1, 2)"_qs);
    f.show();
    MessageRecorder messages;
    f.clickRow(1);
    QStringList teachers;
    QString labHours, shown, rest;
    bool okEnabled = false;
    ModalRunner run([&](QWidget *dialog) {
        auto *chooser = child<QComboBox>(*dialog, "teacherChooser");
        teachers = items(chooser);
        QVERIFY(pickFromList(chooser, u"Петрова Анна Сергеевна"_qs));
        clickItem(child<QCheckBox>(*dialog, "lecturesCheck"));
        auto *subgroups = child<QSpinBox>(*dialog, "labSubgroupsEdit");
        QCOMPARE(subgroups->maximum(), 2);
        subgroups->setValue(1);
        labHours = child<QLabel>(*dialog, "labHoursLabel")->text();
        if (way == u"everything") {
            clickItem(child<QCheckBox>(*dialog, "practicalsCheck"));
            subgroups->setValue(2);
            clickItem(child<QCheckBox>(*dialog, "assessmentCheck"));
        }
        shown = child<QLabel>(*dialog, "shareText")->text();
        rest = child<QLabel>(*dialog, "restText")->text();
        auto *ok = child<QPushButton>(*dialog, "okButton");
        okEnabled = ok->isEnabled();
        saveRendering(*dialog, u"split-row-"_qs + QString::fromUtf8(QTest::currentDataTag()));
        QTest::mouseClick(way == u"split" ? ok : child<QPushButton>(*dialog, "cancelButton"),
                          Qt::LeftButton);
    });
    f.w<QAction>("splitAction")->trigger();
    QVERIFY(run.ran());
    QCOMPARE(messages.texts(), QStringList());
    QCOMPARE(teachers,
             QStringList({QString(), u"Петрова Анна Сергеевна"_qs, u"Сидоров Пётр Алексеевич"_qs}));
    QCOMPARE(labHours, u"— 9 ч лабораторных из 18"_qs);
    QCOMPARE(shown, shareText);
    QCOMPARE(okEnabled, way != u"everything");
    if (way != u"everything")
        QCOMPARE(rest,
                 u"Останется в строке: лекции 0, практические 18, лабораторные 9 (1 "
                 u"подгруппа), контроль: Экзамен, курсовая работа."_qs);
    QCOMPARE(f.db.count(u"Uch_plan"_qs), rows);
    QCOMPARE(f.plan->rowCount(), rows);
    QCOMPARE(f.stored(1, u"Lekcii"_qs), way == u"split" ? u"0"_qs : u"36"_qs);
    if (way == u"split") {
        QCOMPARE(f.db.scalar(u"SELECT ID_prepoda || '|' || Lekcii || '|' || Lab_rab || '|' ||"
                             u" Forma_kontr FROM Uch_plan WHERE ID = 6"_qs),
                 u"2|36|9|—"_qs);
        QCOMPARE(f.db.scalar(u"SELECT COUNT(*) FROM Uch_plan_grups WHERE ID_plan = 6"_qs), u"2"_qs);
        // The window stays on the row split, which keeps the exam of the stream's 45 students.
        const CurriculumTable &c = f.module->curriculum;
        QCOMPARE(c.id->asInteger(), 1);
        QCOMPARE(c.examinations->value().toDouble(), 22.5);
    }
}

void TestCurriculum::filterBarCombinesCriteria_data()
{
    // Each criterion as "semester=1", "teacher=Петрова Анна Сергеевна", "without teacher",
    // "text=…"; applied through the bar's widgets, one after the other.
    QTest::addColumn<QStringList>("criteria");
    QTest::addColumn<QString>("setUp"); // SQL run before the window shows
    QTest::addColumn<bool>("stream"); // row 1 given for ИС-21 and ИС-22
    QTest::addColumn<QList<int>>("ids"); // in the grid's order: by semester, then as read

    QTest::newRow("none") << QStringList() << QString() << false << QList<int>{1, 2, 5, 3, 4};
    QTest::newRow("semester") << QStringList{u"semester=1"_qs} << QString() << false
                              << QList<int>{1, 2, 5};
    QTest::newRow("specialty") << QStringList{u"specialty=Информационные системы"_qs} << QString()
                               << false << QList<int>{1, 2};
    QTest::newRow("teacher") << QStringList{u"teacher=Петрова Анна Сергеевна"_qs} << QString()
                             << false << QList<int>{2, 5};
    QTest::newRow("semester and discipline")
            << QStringList{u"semester=1"_qs, u"discipline=Базы данных"_qs} << QString() << false
            << QList<int>{1, 5};
    QTest::newRow("group alone") << QStringList{u"group=ИС-22"_qs} << QString() << false
                                 << QList<int>{2};
    QTest::newRow("group in a row's stream")
            << QStringList{u"group=ИС-22"_qs} << QString() << true << QList<int>{1, 2};
    QTest::newRow("without teacher") << QStringList{u"without teacher"_qs}
                                     << u"UPDATE Uch_plan SET ID_prepoda = NULL"
                                        " WHERE ID IN (2, 4)"_qs
                                     << false << QList<int>{2, 4};
    QTest::newRow("without teacher and a teacher: none")
            << QStringList{u"without teacher"_qs, u"teacher=Иванов Иван Иванович"_qs}
            << u"UPDATE Uch_plan SET ID_prepoda = NULL WHERE ID = 4"_qs << false << QList<int>{};
    QTest::newRow("marked for review") << QStringList{u"needs review"_qs}
                                       << u"UPDATE Uch_plan SET Needs_review = 1"
                                          " WHERE ID IN (3, 5)"_qs
                                       << false << QList<int>{5, 3};
    QTest::newRow("marked for review in a semester")
            << QStringList{u"needs review"_qs, u"semester=2"_qs}
            << u"UPDATE Uch_plan SET Needs_review = 1 WHERE ID IN (3, 5)"_qs << false
            << QList<int>{3};
    // The text: any column shown, the case ignored, ё and е one letter.
    QTest::newRow("text of a group, another case")
            << QStringList{u"text=ис-2"_qs} << QString() << false << QList<int>{1, 2};
    QTest::newRow("text with е finds ё")
            << QStringList{u"text=петр"_qs} << QString() << false << QList<int>{2, 5, 4};
    QTest::newRow("text with ё") << QStringList{u"text=Пётр"_qs} << QString() << false
                                 << QList<int>{2, 5, 4};
    QTest::newRow("text of a number")
            << QStringList{u"text=72"_qs} << QString() << false << QList<int>{3};
    QTest::newRow("text of an assessment and a semester")
            << QStringList{u"text=экзамен"_qs, u"semester=2"_qs} << QString() << false
            << QList<int>{4};
    QTest::newRow("text found nowhere")
            << QStringList{u"text=нет такого"_qs} << QString() << false << QList<int>{};
}

// The bar's criteria combine; the line under the grid counts what is shown.
void TestCurriculum::filterBarCombinesCriteria()
{
    QFETCH(QStringList, criteria);
    QFETCH(QString, setUp);
    QFETCH(bool, stream);
    QFETCH(QList<int>, ids);

    Fixture f;
    if (!setUp.isEmpty())
        f.db.exec(setUp);
    if (stream)
        f.module->setStreamGroups(1, 1, {2});
    f.plan->close();
    f.plan->open();
    f.show();
    MessageRecorder messages;
    for (const QString &criterion : criteria) {
        const QString name = criterion.section(u'=', 0, 0);
        const QString value = criterion.section(u'=', 1);
        if (name == u"without teacher")
            QTest::mouseClick(f.w<QCheckBox>("withoutTeacherFilter"), Qt::LeftButton, {},
                              QPoint(6, f.w("withoutTeacherFilter")->height() / 2));
        else if (name == u"needs review")
            QTest::mouseClick(f.w<QCheckBox>("needsReviewFilter"), Qt::LeftButton, {},
                              QPoint(6, f.w("needsReviewFilter")->height() / 2));
        else if (name == u"text")
            typeText(f.w<QLineEdit>("searchBox"), value);
        else
            QVERIFY2(pickFromList(f.w<QComboBox>(name + u"Filter"_qs), value), qPrintable(value));
    }
    QCOMPARE(messages.texts(), QStringList());
    QCOMPARE(f.shownIds(), ids);
    QCOMPARE(f.totalsText(), u"Показано %1 из 5"_qs.arg(ids.size()));
    QCOMPARE(f.grid()->model()->rowCount(), ids.size());
    if (!ids.isEmpty())
        QCOMPARE(f.module->curriculum.id->asInteger(), ids.first());

    // "Сбросить" shows every row again.
    f.click("resetFilterButton");
    QCOMPARE(f.shownIds(), QList<int>({1, 2, 5, 3, 4}));
    QCOMPARE(f.totalsText(), u"Показано 5 из 5"_qs);
    QCOMPARE(f.w<QLineEdit>("searchBox")->text(), QString());
}

// The filter is that of the database it was set in, shown again with the window; closing the
// window leaves the curriculum unfiltered for everything else.
void TestCurriculum::filterIsRememberedPerDatabaseAndDroppedOnClose()
{
    Fixture f;
    f.show();
    QVERIFY(pickFromList(f.w<QComboBox>("semesterFilter"), u"2"_qs));
    typeText(f.w<QLineEdit>("searchBox"), u"Эконом"_qs);
    QCOMPARE(f.shownIds(), QList<int>({4}));
    f.window->close();
    QVERIFY(!f.plan->hasRowFilter());
    QCOMPARE(f.plan->recordCount(), 5);

    f.show();
    QCOMPARE(f.w<QComboBox>("semesterFilter")->currentText(), u"2"_qs);
    QCOMPARE(f.w<QLineEdit>("searchBox")->text(), u"Эконом"_qs);
    QCOMPARE(f.shownIds(), QList<int>({4}));
    f.window->close();

    // A window of another module over the same database: the same filter.
    {
        auto module = f.db.openModule();
        CurriculumWindow window(*module);
        QVERIFY(showActive(window));
        QCOMPARE(module->curriculum.dataset->recordCount(), 1);
        window.close();
    }
    // Another database: none.
    TestDatabase other;
    other.fillReferenceData();
    auto module = other.openModule();
    CurriculumWindow window(*module);
    QVERIFY(showActive(window));
    QCOMPARE(child<QComboBox>(window, "semesterFilter")->currentIndex(), 0);
    QCOMPARE(module->curriculum.dataset->recordCount(), 4);
    QVERIFY(!module->curriculum.dataset->hasRowFilter());
}

// "на проверку" is kept with the rest of the filter and shown again with the window.
void TestCurriculum::reviewFilterIsRemembered()
{
    Fixture f;
    f.db.exec(u"UPDATE Uch_plan SET Needs_review = 1 WHERE ID IN (3, 4)"_qs);
    f.plan->close();
    f.plan->open();
    f.show();
    QTest::mouseClick(f.w<QCheckBox>("needsReviewFilter"), Qt::LeftButton, {},
                      QPoint(6, f.w("needsReviewFilter")->height() / 2));
    QCOMPARE(f.shownIds(), QList<int>({3, 4}));
    f.window->close();
    QCOMPARE(f.plan->recordCount(), 5);

    f.show();
    QVERIFY(f.w<QCheckBox>("needsReviewFilter")->isChecked());
    QCOMPARE(f.shownIds(), QList<int>({3, 4}));
    f.click("resetFilterButton");
    QVERIFY(!f.w<QCheckBox>("needsReviewFilter")->isChecked());
    QCOMPARE(f.shownIds(), QList<int>({1, 2, 5, 3, 4}));
}

// Rows read anew while the window is open (another year, a reread) are filtered as before.
void TestCurriculum::filterOutlivesAReopenOfTheRows()
{
    Fixture f;
    f.show();
    QVERIFY(pickFromList(f.w<QComboBox>("teacherFilter"), u"Иванов Иван Иванович"_qs));
    QCOMPARE(f.shownIds(), QList<int>({1, 3}));
    f.db.exec(u"UPDATE Uch_plan SET ID_prepoda = 1 WHERE ID = 4"_qs);
    f.plan->close();
    f.plan->open();
    QCOMPARE(f.shownIds(), QList<int>({1, 3, 4}));
    QCOMPARE(f.totalsText(), u"Показано 3 из 5"_qs);
}

// The filter's lists are by name, and read again when a table of theirs changed, by this
// program or another.
void TestCurriculum::filterListsFollowTheReferenceData()
{
    Fixture f;
    f.show();
    QCOMPARE(items(f.w<QComboBox>("disciplineFilter")),
             QStringList(
                     {u"Все"_qs, u"Базы данных"_qs, u"Микроэкономика"_qs, u"Программирование"_qs}));
    QCOMPARE(items(f.w<QComboBox>("specialtyFilter")).mid(0, 2),
             QStringList({u"Все"_qs, u"Астрономия"_qs}));
    QCOMPARE(f.w<QComboBox>("teacherFilter")->maxVisibleItems(), 20);
    f.window->close();

    f.db.exec(u"INSERT INTO Disciplins (ID_discip, Name_discip) VALUES (9, 'Алгебра')"_qs);
    f.show();
    QCOMPARE(items(f.w<QComboBox>("disciplineFilter")),
             QStringList({u"Все"_qs, u"Алгебра"_qs, u"Базы данных"_qs, u"Микроэкономика"_qs,
                          u"Программирование"_qs}));
    // A key chosen stays chosen across a read.
    QVERIFY(pickFromList(f.w<QComboBox>("disciplineFilter"), u"Микроэкономика"_qs));
    f.window->close();
    Dataset *disciplines = f.module->disciplines.dataset;
    disciplines->append();
    f.module->disciplines.dataset->fieldByName(u"Name_discip"_qs)->setValue(u"Физика"_qs);
    disciplines->post();
    f.show();
    QCOMPARE(items(f.w<QComboBox>("disciplineFilter")).last(), u"Физика"_qs);
    QCOMPARE(f.w<QComboBox>("disciplineFilter")->currentText(), u"Микроэкономика"_qs);
    QCOMPARE(f.shownIds(), QList<int>({4}));
}

// Ctrl+F goes to the search box; a keystroke there settles a pending row as a sort does (the
// check refuses it, and the rows stay as they were); Enter there is no «Применить».
void TestCurriculum::searchBoxKeys()
{
    Fixture f;
    f.show();
    MessageRecorder messages;
    f.clickRow(1);
    type(f.w<FieldEdit>("lecturesEdit"), QString());
    QTest::keyClick(f.window.get(), Qt::Key_F, Qt::ControlModifier);
    auto *search = f.w<QLineEdit>("searchBox");
    QCOMPARE(QApplication::focusWidget(), search);
    typeText(search, u"ИС"_qs);
    const QString refused = u"Необходимо заполнить поля: Лекции"_qs;
    QCOMPARE(messages.texts(), QStringList({refused, refused}));
    QCOMPARE(f.plan->recordCount(), 5);
    QVERIFY(f.plan->isEditing());
    QTest::keyClick(search, Qt::Key_Return);
    QCOMPARE(messages.count(), 2);
    QCOMPARE(f.stored(1, u"Lekcii"_qs), u"36"_qs);
    // The row mended, the next keystroke filters.
    type(f.w<FieldEdit>("lecturesEdit"), u"40"_qs);
    search->setFocus();
    typeText(search, u"-2"_qs);
    QCOMPARE(f.stored(1, u"Lekcii"_qs), u"40"_qs);
    QCOMPARE(f.shownIds(), QList<int>({1, 2}));
}

void TestCurriculum::headerClickSorts_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("selectorItem"); // empty: none checked
    QTest::addColumn<QList<int>>("first"); // the ids after one click
    QTest::addColumn<QList<int>>("second"); // after a second

    // Sorted so when shown: the first click turns it round.
    QTest::newRow("semester") << u"Semestr"_qs << u"sortBySemesterButton"_qs
                              << QList<int>{3, 4, 1, 2, 5} << QList<int>{1, 2, 5, 3, 4};
    // A lookup column by the names it shows: "Астрономия" first, unlike the selector's key
    // order.
    QTest::newRow("specialty by name") << u"Spec"_qs << u"sortBySpecialtyButton"_qs
                                       << QList<int>{5, 1, 2, 3, 4} << QList<int>{4, 3, 1, 2, 5};
    QTest::newRow("teacher by name")
            << u"Prepod"_qs << QString() << QList<int>{1, 3, 2, 5, 4} << QList<int>{4, 2, 5, 1, 3};
    QTest::newRow("lectures") << u"Lekcii"_qs << QString() << QList<int>{2, 4, 5, 1, 3}
                              << QList<int>{3, 1, 5, 4, 2};
    // A derived column by its values.
    QTest::newRow("total") << u"Itogo"_qs << QString() << QList<int>{} << QList<int>{};
}

// A click on a header sorts by its column, a second one the other way; the selector shows the
// column's item when it has one, the header the column and its order.
void TestCurriculum::headerClickSorts()
{
    QFETCH(QString, column);
    QFETCH(QString, selectorItem);
    QFETCH(QList<int>, first);
    QFETCH(QList<int>, second);

    Fixture f;
    f.show();
    f.clickRow(3);
    QHeaderView *header = f.grid()->horizontalHeader();
    Field *field = f.plan->fieldByName(column);
    const bool firstDown = column == u"Semestr";
    for (const bool down : {firstDown, !firstDown}) {
        f.clickHeader(column);
        QCOMPARE(f.plan->sort(), column + (down ? u" DESC"_qs : u" ASC"_qs));
        QCOMPARE(header->sortIndicatorSection(), f.columnOf(column));
        QCOMPARE(header->sortIndicatorOrder(), down ? Qt::DescendingOrder : Qt::AscendingOrder);
        const QList<int> &expected = down == firstDown ? first : second;
        if (!expected.isEmpty()) {
            QCOMPARE(f.shownIds(), expected);
        } else {
            QList<double> values;
            for (int row = 0; row < f.plan->rowCount(); ++row)
                values.append(f.plan->valueAt(row, field).toDouble());
            QList<double> sorted = values;
            std::sort(sorted.begin(), sorted.end());
            if (down)
                std::reverse(sorted.begin(), sorted.end());
            QCOMPARE(values, sorted);
            QVERIFY(sorted.first() != sorted.last());
        }
        // The cursor stays on its row, the grid with it.
        QCOMPARE(f.module->curriculum.id->asInteger(), 3);
        QCOMPARE(f.grid()->currentIndex().row(), f.plan->recNo());
        const QList<QRadioButton *> items
                = f.w<QGroupBox>("sortSelector")->findChildren<QRadioButton *>();
        if (selectorItem.isEmpty())
            QVERIFY(std::none_of(items.cbegin(), items.cend(),
                                 [](const QRadioButton *b) { return b->isChecked(); }));
        else
            QVERIFY(f.w<QRadioButton>(selectorItem)->isChecked());
    }
    // The selector again: its order, the header's indicator on its column.
    clickItem(f.w("sortByGroupButton"));
    QCOMPARE(f.plan->sort(), u"ID_grupi ASC"_qs);
    QCOMPARE(header->sortIndicatorSection(), f.columnOf(u"Grupa"_qs));
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
}

// Hidden from the header's menu, a column stays hidden in the next window and is left out of
// the rows copied; a derived column shown is copied as the grid shows it.
void TestCurriculum::hiddenColumnsAreRememberedAndLeftOutOfCopies()
{
    Fixture f;
    f.show();
    f.clickRow(1);
    const int consultations = f.columnOf(u"Konsult"_qs);
    const int total = f.columnOf(u"Itogo"_qs);
    QStringList cells = GridExport::rowsText(*f.grid(), {f.plan->recNo()}).split(u'\t');
    const qsizetype columns = f.grid()->tableModel()->columnCount();
    QCOMPARE(cells.size(), columns);
    QCOMPARE(cells.at(total).trimmed(),
             f.plan->displayTextAt(f.plan->recNo(), f.module->curriculum.total));
    QVERIFY(!cells.at(total).trimmed().isEmpty());

    f.window->gridArea()->setColumnShown(consultations, false);
    QVERIFY(f.grid()->isColumnHidden(consultations));
    cells = GridExport::rowsText(*f.grid(), {f.plan->recNo()}).split(u'\t');
    QCOMPARE(cells.size(), columns - 1);
    // The search box no longer looks into it.
    f.window->close();

    CurriculumWindow next(*f.module);
    QVERIFY(showActive(next));
    auto *grid = child<DatasetGrid>(next, "curriculumGrid");
    QVERIFY(grid->isColumnHidden(consultations));
    QVERIFY(!grid->isColumnHidden(total));
    // The last column shown cannot be hidden.
    for (int column = 0; column < grid->tableModel()->columnCount(); ++column)
        next.gridArea()->setColumnShown(column, false);
    int shown = 0;
    for (int column = 0; column < grid->tableModel()->columnCount(); ++column)
        shown += grid->isColumnHidden(column) ? 0 : 1;
    QCOMPARE(shown, 1);
    next.gridArea()->setColumnShown(consultations, true);
    QVERIFY(!grid->isColumnHidden(consultations));
}

// Columns that do not fill the grid share out the room left in proportion to their widths, more
// of it in a larger window; a list exported keeps their own widths.
void TestCurriculum::columnsWidenWithTheWindow()
{
    Fixture f;
    f.show();
    DatasetGrid *grid = f.grid();
    const QStringList kept{u"Semestr"_qs, u"Spec"_qs, u"Grupa"_qs, u"Discip"_qs};
    for (int column = grid->tableModel()->columnCount() - 1; column >= 0; --column)
        if (!kept.contains(grid->tableModel()->columnFieldName(column)))
            f.window->gridArea()->setColumnShown(column, false);
    const auto check = [&] {
        int sum = 0;
        for (const QString &name : kept)
            sum += grid->columnWidth(f.columnOf(name));
        QCOMPARE(sum, grid->viewport()->width());
        QCOMPARE(grid->ownColumnWidth(f.columnOf(u"Spec"_qs)), 145);
        QCOMPARE(grid->ownColumnWidth(f.columnOf(u"Semestr"_qs)), 55);
        // In proportion: Spec is 145/55 of Semestr, within rounding.
        const double ratio = double(grid->columnWidth(f.columnOf(u"Spec"_qs)))
                / grid->columnWidth(f.columnOf(u"Semestr"_qs));
        QVERIFY2(qAbs(ratio - 145.0 / 55) < 0.05, qPrintable(QString::number(ratio)));
    };
    check();
    const int before = grid->columnWidth(f.columnOf(u"Spec"_qs));
    f.window->resize(f.window->size() + QSize(300, 0));
    QTRY_COMPARE(grid->viewport()->width(), f.window->width() - 48 - 2 * grid->frameWidth());
    check();
    QVERIFY(grid->columnWidth(f.columnOf(u"Spec"_qs)) > before + 80);
    // Shown again, the columns are their own widths (together wider than the grid).
    f.window->gridArea()->setColumnShown(f.columnOf(u"Prepod"_qs), true);
    f.window->gridArea()->setColumnShown(f.columnOf(u"Itogo"_qs), true);
    for (int column = 0; column < grid->tableModel()->columnCount(); ++column)
        f.window->gridArea()->setColumnShown(column, true);
    QCOMPARE(grid->columnWidth(f.columnOf(u"Spec"_qs)), 145);
    QCOMPARE(grid->columnWidth(f.columnOf(u"Prepod"_qs)), 180);
}

// The line under the grid sums the hours and rates of the rows shown, anew after a change.
void TestCurriculum::totalsLineSumsTheShownRows()
{
    Fixture f;
    f.show();
    auto *totals = f.w<GridTotalsLine>("totalsLine");
    QCOMPARE(totals->sumText(u"Lekcii"_qs), u"155"_qs);
    QCOMPARE(totals->sumText(u"Praktika"_qs), u"72"_qs);
    QCOMPARE(totals->sumText(u"Semestr"_qs), QString());
    double total = 0;
    for (int row = 0; row < f.plan->rowCount(); ++row)
        total += f.plan->valueAt(row, f.module->curriculum.total).toDouble();
    QVERIFY(total > 155);
    QCOMPARE(totals->sumText(u"Itogo"_qs), f.module->curriculum.total->displayTextOf(total));

    QVERIFY(pickFromList(f.w<QComboBox>("semesterFilter"), u"1"_qs));
    QCOMPARE(totals->sumText(u"Lekcii"_qs), u"66"_qs);
    f.clickRow(2);
    type(f.w<FieldEdit>("lecturesEdit"), u"110"_qs);
    f.click("applyButton");
    QCOMPARE(f.stored(2, u"Lekcii"_qs), u"110"_qs);
    QCOMPARE(totals->sumText(u"Lekcii"_qs), u"166"_qs);
    saveRendering(*f.window, u"curriculum-filtered"_qs);
}

void TestCurriculum::newRowStartsFromCurrent_data()
{
    QTest::addColumn<int>("current"); // the row's key; 0: an empty plan
    QTest::addColumn<QStringList>("shown"); // semester, specialty, group, assessment, study form
    QTest::addColumn<QString>("focus");

    QTest::newRow("row 3") << 3
                           << QStringList{u"2"_qs, u"Прикладная информатика"_qs, u"ПИ-21"_qs,
                                          u"Зачет"_qs, u"Очная"_qs}
                           << u"disciplineChooser"_qs;
    QTest::newRow("row 2") << 2
                           << QStringList{u"1"_qs, u"Информационные системы"_qs, u"ИС-22"_qs,
                                          u"Зачет"_qs, u"Заочная"_qs}
                           << u"disciplineChooser"_qs;
    QTest::newRow("empty plan") << 0
                                << QStringList{QString(), QString(), QString(), QString(),
                                               QString()}
                                << u"semesterChooser"_qs;
}

// "Добавить" carries the current row's semester, specialty, group, assessment and study form
// into the new row, which stays untouched (leaving it drops it), and focuses the first empty
// editor.
void TestCurriculum::newRowStartsFromCurrent()
{
    QFETCH(int, current);
    QFETCH(QStringList, shown);
    QFETCH(QString, focus);

    Fixture f;
    if (current == 0) {
        f.db.exec(u"DELETE FROM Uch_plan"_qs);
        f.plan->close();
        f.plan->open();
    }
    f.show();
    if (current > 0)
        f.clickRow(current);
    MessageRecorder messages;
    f.click("addButton");
    QCOMPARE(f.plan->state(), DatasetState::Insert);
    QVERIFY(!f.plan->isModified());
    const QStringList editors{u"semesterChooser"_qs, u"specialtyChooser"_qs, u"groupChooser"_qs,
                              u"assessmentFormChooser"_qs, u"studyFormChooser"_qs};
    for (qsizetype i = 0; i < editors.size(); ++i)
        QCOMPARE(f.w<QComboBox>(editors.at(i))->currentText(), shown.at(i));
    QCOMPARE(f.module->curriculum.yearId->asInteger(), f.module->year().toLongLong());
    QVERIFY(f.module->curriculum.disciplineId->isNull());
    QCOMPARE(QApplication::focusWidget(), f.w(focus));

    // A following add starts from the same values again; the untouched row went silently.
    f.click("addButton");
    QCOMPARE(messages.texts(), QStringList());
    for (qsizetype i = 0; i < editors.size(); ++i)
        QCOMPARE(f.w<QComboBox>(editors.at(i))->currentText(), shown.at(i));
    f.window->close();
    QCOMPARE(messages.texts(), QStringList());
    QCOMPARE(f.db.count(u"Uch_plan"_qs), current > 0 ? 5 : 0);

    // Nothing is left behind for a row added elsewhere.
    f.plan->append();
    QCOMPARE(f.module->curriculum.semester->isNull(), true);
    f.plan->cancel();
}

void TestCurriculum::cellsAreEditedWithTheEditorsKinds_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("how"); // F2, double click, typed
    QTest::addColumn<QString>("editorClass"); // empty: read-only
    QTest::addColumn<QString>("storedColumn");
    QTest::addColumn<QString>("stored"); // after Enter

    QTest::newRow("hours, F2") << u"Lekcii"_qs << u"F2"_qs << u"FieldEdit"_qs << u"Lekcii"_qs
                               << u"44"_qs;
    QTest::newRow("hours, typed over")
            << u"Praktika"_qs << u"typed"_qs << u"FieldEdit"_qs << u"Praktika"_qs << u"44"_qs;
    QTest::newRow("hours, double click")
            << u"Lab_rab"_qs << u"double click"_qs << u"FieldEdit"_qs << u"Lab_rab"_qs << u"44"_qs;
    QTest::newRow("teacher, a chooser of the same list")
            << u"Prepod"_qs << u"F2"_qs << u"LookupComboBox"_qs << u"ID_prepoda"_qs << u"3"_qs;
    QTest::newRow("semester, a fixed list") << u"Semestr"_qs << u"double click"_qs
                                            << u"FieldComboBox"_qs << u"Semestr"_qs << u"4"_qs;
    QTest::newRow("study form") << u"Forma_obuch"_qs << u"F2"_qs << u"FieldComboBox"_qs
                                << u"Forma_obuch"_qs << u"Заочная"_qs;
    QTest::newRow("coursework, a check box")
            << u"Kurs_rab"_qs << u"F2"_qs << u"FieldCheckBox"_qs << u"Kurs_rab"_qs << u"0"_qs;
    QTest::newRow("derived: read-only")
            << u"Itogo"_qs << u"F2"_qs << QString() << QString() << QString();
    QTest::newRow("derived, double click: read-only")
            << u"Konsult"_qs << u"double click"_qs << QString() << QString() << QString();
}

// F2, a double click or a key typed over a cell of the current row opens an editor of the kind
// of the field's editor below; Enter writes the cell and posts the row.
void TestCurriculum::cellsAreEditedWithTheEditorsKinds()
{
    QFETCH(QString, column);
    QFETCH(QString, how);
    QFETCH(QString, editorClass);
    QFETCH(QString, storedColumn);
    QFETCH(QString, stored);

    Fixture f;
    f.show();
    MessageRecorder messages;
    f.clickRow(1);
    DatasetGrid *grid = f.grid();
    const QModelIndex cell = grid->model()->index(f.plan->recNo(), f.columnOf(column));
    grid->setCurrentIndex(cell);
    grid->scrollTo(cell);
    grid->setFocus();
    if (how == u"F2") {
        QTest::keyClick(grid, Qt::Key_F2);
    } else if (how == u"typed") {
        QTest::keyClick(grid, Qt::Key_4);
    } else {
        const QPoint at = grid->visualRect(cell).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    }
    QWidget *editor = grid->findChild<QWidget *>(u"cellEditor"_qs);
    if (editorClass.isEmpty()) {
        QVERIFY(!editor);
        QCOMPARE(f.plan->state(), DatasetState::Browse);
        return;
    }
    QVERIFY(editor);
    QCOMPARE(QString::fromLatin1(editor->metaObject()->className()), editorClass);
    QVERIFY(editor->isVisible());
    if (auto *edit = qobject_cast<FieldEdit *>(editor)) {
        if (how == u"typed") {
            typeText(edit, u"4"_qs); // the key typed over the cell, then another
        } else {
            edit->selectAll();
            typeText(edit, u"44"_qs);
        }
        QCOMPARE(edit->text(), u"44"_qs);
    } else if (auto *box = qobject_cast<FieldCheckBox *>(editor)) {
        QVERIFY(box->isChecked()); // row 1 has its coursework
        QTest::keyClick(box, Qt::Key_Space);
        QVERIFY(!box->isChecked());
    } else if (column == u"Prepod") {
        QVERIFY(pickFromList(qobject_cast<QComboBox *>(editor), u"Сидоров Пётр Алексеевич"_qs));
        // The chooser below follows.
        QCOMPARE(f.w<QComboBox>("teacherChooser")->currentText(), u"Сидоров Пётр Алексеевич"_qs);
    } else {
        QVERIFY(pickFromList(qobject_cast<QComboBox *>(editor), stored));
    }
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(messages.texts(), QStringList());
    QCOMPARE(f.stored(1, storedColumn), stored);
    QCOMPARE(f.plan->state(), DatasetState::Browse);
    QTRY_VERIFY(!grid->findChild<QWidget *>(u"cellEditor"_qs));
}

// Esc gives the cell back its value; Enter on a cell the row's checks refuse says what the
// window's post says and keeps the row pending.
void TestCurriculum::cellEditEscAndChecks()
{
    Fixture f;
    f.show();
    MessageRecorder messages;
    f.clickRow(1);
    DatasetGrid *grid = f.grid();
    const auto open = [&](const QString &column) -> QWidget * {
        const QModelIndex cell = grid->model()->index(f.plan->recNo(), f.columnOf(column));
        grid->setCurrentIndex(cell);
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_F2);
        return grid->findChild<QWidget *>(u"cellEditor"_qs);
    };
    auto *edit = qobject_cast<FieldEdit *>(open(u"Lekcii"_qs));
    QVERIFY(edit);
    edit->selectAll();
    typeText(edit, u"99"_qs);
    QTest::keyClick(edit, Qt::Key_Escape);
    QTRY_VERIFY(!grid->findChild<QWidget *>(u"cellEditor"_qs));
    QCOMPARE(f.module->curriculum.lectures->asInteger(), 36);
    QVERIFY(f.window->isVisible()); // Esc closed the cell, not the window

    auto *chooser = qobject_cast<QComboBox *>(open(u"Grupa"_qs));
    QVERIFY(chooser);
    QVERIFY(pickFromList(chooser, u"ИС-22"_qs));
    QCOMPARE(f.module->curriculum.groupId->asInteger(), 2);
    QTest::keyClick(chooser, Qt::Key_Escape);
    QTRY_VERIFY(!grid->findChild<QWidget *>(u"cellEditor"_qs));
    QCOMPARE(f.module->curriculum.groupId->asInteger(), 1);
    QCOMPARE(messages.texts(), QStringList());

    edit = qobject_cast<FieldEdit *>(open(u"Praktika"_qs));
    QVERIFY(edit);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(messages.texts(), QStringList{u"Необходимо заполнить поля: Практика"_qs});
    QVERIFY(f.plan->isEditing());
    QCOMPARE(f.stored(1, u"Praktika"_qs), u"18"_qs);
    saveRendering(*f.window, u"curriculum-cell-refused"_qs);
}

// The generated main creates the application object before any test runs. The .moc include has to
// follow because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(TestCurriculum)
#include "tst_curriculum.moc"
