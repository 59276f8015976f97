// Academic years in the windows: the year choosers of the curriculum window and the Reports page,
// remembered per file; copying the plan into the next year; the norms window; the upgrade of an
// older file told to the user at start-up.

#include "MainWindowFixture.h"
#include "TestUtil.h"

#include "app/UpgradeOffer.h"
#include "curriculum/LoadNormsDialog.h"
#include "curriculum/NextYearCopyDialog.h"
#include "data/schema/SchemaVersion.h"
#include "data/sql/DataError.h"
#include "department/SchemaUpgrade.h"
#include "reports/Report.h"
#include "reports/ReportPreview.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// A second year with one row of its own.
const QString SecondYear
        = u"INSERT INTO AcademicYears VALUES (2, '2027/2028', '2027-09-01');"
          "INSERT INTO Uch_plan (Semestr, ID_spec, ID_grupi, ID_discip, ID_prepoda,"
          " Lekcii, Praktika, Lab_rab, Samost_rab, Forma_kontr, Kurs_rab,"
          " Forma_obuch, ID_year) VALUES"
          " (3, 1, 1, 2, 1, 50, 0, 0, 0, 'Зачет', 0, 'Очная', 2)"_s;

// Answers the offer of a year's copy: moving the rows on refused (the copy as it was before the
// offer), then OK or Отмена; `question` gets the offer's question.
std::unique_ptr<ModalRunner> answerCopyOffer(bool copy, QString *question = nullptr)
{
    return std::make_unique<ModalRunner>([copy, question](QWidget *modal) {
        auto *offer = qobject_cast<NextYearCopyDialog *>(modal);
        QVERIFY(offer);
        if (question)
            *question = child<QLabel>(*offer, "questionLabel")->text();
        child<QCheckBox>(*offer, "shiftSemestersBox")->setChecked(false);
        child<QCheckBox>(*offer, "mapGroupsBox")->setChecked(false);
        QTest::mouseClick(child<QPushButton>(*offer, copy ? "okButton" : "cancelButton"),
                          Qt::LeftButton);
    });
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString demoFixture()
{
    return QStringLiteral(ORVENTA_SOURCE_DIR "/tests/data/schema/version0-demo.mdb");
}

struct Fixture : MainWindowFixture
{
    explicit Fixture(const QString &moreRows = {}) : MainWindowFixture(moreRows)
    {
        ReportPreview::setTestHook([this](ReportPreview &preview) {
            shownPages << Reports::dumpPages(preview.report().preparedPages());
        });
    }
    ~Fixture()
    {
        ReportPreview::setTestHook(nullptr);
        destroyWindows(); // while the messages are still answered
    }
    CurriculumWindow &shownCurriculum()
    {
        CurriculumWindow &w = curriculumWindow();
        if (!showActive(w))
            qFatal("the curriculum window is not shown");
        return w;
    }
    int rowsShown()
    {
        return child<QAbstractItemView>(curriculumWindow(), "curriculumGrid")->model()->rowCount();
    }

    MessageRecorder messages;
    QStringList shownPages;
};

} // namespace

class TestYearWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void choosersShareTheYear();
    void yearRememberedPerFile();
    void reportsPagePrintsTheChosenYear();
    void copyPlanToNextYear_data();
    void copyPlanToNextYear();
    void copyTellsRowsMarkedForReview();
    void copyOfferMovesGroupsOn();
    void normsWindow();
    void upgradeOffered_data();
    void upgradeOffered();
    void upgradeToldAtStartUp();
};

// The curriculum window and the Reports page stand on the same year: choosing in one moves the
// other, and the grid shows only that year's rows, in the order the sort selector shows.
void TestYearWindows::choosersShareTheYear()
{
    Fixture f(SecondYear);
    CurriculumWindow &w = f.shownCurriculum();
    auto *curriculumYear = child<QComboBox>(w, "yearChooser");
    auto *reportsYear = child<QComboBox>(*f.window, "reportYearChooser");
    QCOMPARE(items(curriculumYear), (QStringList{u"2026/2027"_s, u"2027/2028"_s}));
    QCOMPARE(curriculumYear->currentText(), u"2026/2027"_s);
    QCOMPARE(f.rowsShown(), 4);

    QVERIFY(pickFromList(curriculumYear, u"2027/2028"_s));
    QCOMPARE(f.module->yearName(), u"2027/2028"_s);
    QCOMPARE(reportsYear->currentText(), u"2027/2028"_s);
    QCOMPARE(f.rowsShown(), 1);
    QCOMPARE(f.module->curriculum.lectures->asInteger(), 50);
    // A row added now belongs to the year shown.
    QTest::mouseClick(child<QPushButton>(w, "addButton"), Qt::LeftButton);
    // Every field the window requires, with the keys of the demo rows.
    const CurriculumTable &plan = f.module->curriculum;
    plan.semester->setAsInteger(5);
    for (Field *key : {plan.specialtyId, plan.groupId, plan.disciplineId, plan.teacherId})
        key->setAsInteger(1);
    for (Field *hours : {plan.lectures, plan.practicals, plan.labs, plan.independentWork})
        hours->setAsInteger(10);
    plan.assessmentForm->setText(u"Экзамен"_s);
    plan.studyForm->setText(u"Очная"_s);
    plan.dataset->post();
    QCOMPARE(f.db.scalar(u"SELECT COUNT(*) FROM Uch_plan WHERE ID_year = 2"_s), u"2"_s);

    QVERIFY(pickFromList(reportsYear, u"2026/2027"_s));
    QCOMPARE(curriculumYear->currentText(), u"2026/2027"_s);
    QCOMPARE(f.rowsShown(), 4);
    QCOMPARE(f.module->curriculum.dataset->sort(), u"Semestr ASC"_s);
    QCOMPARE(f.messages.count(), 0);
    saveRendering(w, u"curriculum-with-years"_s);
}

// The next main window over the same file opens on the year chosen last; a year the file lost
// since is not chosen again.
void TestYearWindows::yearRememberedPerFile()
{
    Fixture f(SecondYear);
    QVERIFY(pickFromList(child<QComboBox>(*f.window, "reportYearChooser"), u"2027/2028"_s));
    QCOMPARE(f.settings.academicYear(f.db.path()), u"2027/2028"_s);
    QVERIFY(f.settings.academicYear(f.db.dir() + u"/other.mdb"_s).isEmpty());

    const auto reopened = [&f] {
        MainWindow window(f.settings);
        DataModule module(f.db.path());
        ReportSet reports(module);
        window.openWindows(module, reports);
        return std::make_pair(module.yearName(),
                              child<QComboBox>(window, "reportYearChooser")->currentText());
    };
    QCOMPARE(reopened(), std::make_pair(u"2027/2028"_s, u"2027/2028"_s));

    f.db.exec(
            u"DELETE FROM Uch_plan WHERE ID_year = 2; DELETE FROM AcademicYears WHERE ID_year = 2"_s);
    QCOMPARE(reopened(), std::make_pair(u"2026/2027"_s, u"2026/2027"_s));
    QCOMPARE(f.messages.count(), 0);
}

// The individual plan of the Reports page is that of the year chosen there.
void TestYearWindows::reportsPagePrintsTheChosenYear()
{
    Fixture f(SecondYear);
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    QTest::mouseClick(child(*f.window, "reportsTab"), Qt::LeftButton);
    QVERIFY(pickFromList(child<QComboBox>(*f.window, "reportYearChooser"), u"2027/2028"_s));
    QVERIFY(pickFromList(child<QComboBox>(*f.window, "teacherChooser"), u"Иванов Иван Иванович"_s));
    QTest::mouseClick(child<QPushButton>(*f.window, "individualPlanButton"), Qt::LeftButton);
    QCOMPARE(f.shownPages.size(), 1);
    QVERIFY(f.shownPages.at(0).contains(u"на 2027/2028 учебный год\""_s));
    QVERIFY(f.shownPages.at(0).contains(u"\"50\""_s)); // the lectures of that year's row
    QVERIFY(!f.shownPages.at(0).contains(u"\"36\""_s));
    saveRendering(*f.window, u"reports-page-with-year"_s);
}

void TestYearWindows::copyPlanToNextYear_data()
{
    QTest::addColumn<QString>("moreRows");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<QStringList>("questions"); // the beginnings of the boxes shown, in order
    QTest::addColumn<QString>("yearShown");
    QTest::addColumn<int>("rowsThen"); // in 2027/2028

    const QString ask
            = u"Скопировать учебный план 2026/2027 (строк: 4) на 2027/2028 учебный год?"_s;
    const QString addToThem = u"В учебном году 2027/2028 уже есть строки учебного плана (1). "
                              "Добавить к ним строки 2026/2027?"_s;
    const QString copied = u"Скопировано строк учебного плана: 4, из 2026/2027 в 2027/2028"_s;
    QTest::newRow("cancelled") << QString() << QList<bool>{false} << QStringList{ask}
                               << u"2026/2027"_s << 0;
    QTest::newRow("copied into a new year")
            << QString() << QList<bool>{true} << QStringList{ask, copied + u" (учебный год "_s}
            << u"2027/2028"_s << 4;
    QTest::newRow("year with rows: not added")
            << SecondYear << QList<bool>{true, false} << QStringList{ask, addToThem}
            << u"2026/2027"_s << 1;
    QTest::newRow("year with rows: added")
            << SecondYear << QList<bool>{true, true}
            << QStringList{ask, addToThem, copied + u" (добавлены к 1 строкам"_s} << u"2027/2028"_s
            << 5;
}

// Copying asks first, asks again before adding to a year that has rows, then shows the new
// year's plan and says what was copied; cancelled, nothing changes.
void TestYearWindows::copyPlanToNextYear()
{
    QFETCH(QString, moreRows);
    QFETCH(QList<bool>, answers);
    QFETCH(QStringList, questions);
    QFETCH(QString, yearShown);
    QFETCH(int, rowsThen);
    Fixture f(moreRows);
    // The first question is the offer's, the others message boxes.
    for (bool answer : answers.mid(1))
        f.messages.queueAnswer(answer);
    CurriculumWindow &w = f.shownCurriculum();
    QString offered;
    const auto offer = answerCopyOffer(answers.first(), &offered);
    QTest::mouseClick(child<QPushButton>(w, "copyYearButton"), Qt::LeftButton);
    QVERIFY(offer->ran());

    const QStringList texts = QStringList{offered} + f.messages.texts();
    QCOMPARE(texts.size(), questions.size());
    for (qsizetype i = 0; i < texts.size(); ++i)
        QVERIFY2(texts.at(i).startsWith(questions.at(i)), qPrintable(texts.at(i)));
    QCOMPARE(child<QComboBox>(w, "yearChooser")->currentText(), yearShown);
    QCOMPARE(f.db.scalar(u"SELECT COUNT(*) FROM Uch_plan u JOIN AcademicYears y"
                         " ON y.ID_year = u.ID_year WHERE y.Name_year = '2027/2028'"_s),
             QString::number(rowsThen));
    QCOMPARE(f.db.scalar(u"SELECT COUNT(*) FROM Uch_plan WHERE ID_year = 1"_s), u"4"_s);
    if (yearShown == u"2027/2028") {
        QCOMPARE(f.rowsShown(), rowsThen);
        QVERIFY(texts.last().endsWith(u"Показан учебный план 2027/2028 учебного года."_s));
        QCOMPARE(f.messages.last().kind, Messages::Kind::Information);
        QCOMPARE(items(child<QComboBox>(*f.window, "reportYearChooser")),
                 (QStringList{u"2026/2027"_s, u"2027/2028"_s}));
    }
}

// Rows whose group is gone are copied with their key and named in the message.
void TestYearWindows::copyTellsRowsMarkedForReview()
{
    Fixture f(u"PRAGMA foreign_keys = OFF; UPDATE Uch_plan SET ID_grupi = 99 WHERE ID = 2;"
              " PRAGMA foreign_keys = ON"_s);
    CurriculumWindow &w = f.shownCurriculum();
    const auto offer = answerCopyOffer(true);
    QTest::mouseClick(child<QPushButton>(w, "copyYearButton"), Qt::LeftButton);
    QVERIFY(offer->ran());
    QCOMPARE(f.messages.count(), 1);
    const QString told = f.messages.last().text;
    QVERIFY2(told.contains(u"Отмечены для проверки строки, у которых группы или преподавателя "
                           "больше нет (1)"_s),
             qPrintable(told));
    QVERIFY2(told.contains(u"семестр 1, Программирование: нет группы с кодом 99"_s),
             qPrintable(told));
    QCOMPARE(f.db.scalar(u"SELECT ID_grupi || ' ' || Needs_review FROM Uch_plan"
                         " WHERE ID_year = 2 AND Lekcii = 10"_s),
             u"99 1"_s);
}

// The offer shows each group's group of next year and what becomes of it, follows a last
// semester changed and a target typed; the copy then moves the rows on, and the rows it marked
// are what "на проверку" shows.
void TestYearWindows::copyOfferMovesGroupsOn()
{
    Fixture f(u"INSERT INTO Grups (ID_grupi, Name_grupi, Kolvo_studs, ID_spec) VALUES"
              " (5, 'ИС-31', 24, 1), (6, 'ИС-41', 15, 1), (7, 'Аспиранты', 3, 1);"
              "INSERT INTO Uch_plan (ID, Semestr, ID_spec, ID_grupi, ID_discip, ID_prepoda,"
              " Lekcii, Praktika, Lab_rab, Samost_rab, Forma_kontr, Kurs_rab, Forma_obuch,"
              " ID_year) VALUES (5, 7, 1, 6, 1, 1, 20, 0, 0, 0, 'Зачет', 0, 'Очная', 1),"
              " (6, 3, 1, 7, 2, 1, 30, 0, 0, 0, 'Зачет', 0, 'Очная', 1)"_s);
    CurriculumWindow &w = f.shownCurriculum();
    const auto shownTable = [](const QTableWidget *table) {
        QStringList rows;
        for (int row = 0; row < table->rowCount(); ++row)
            rows.append(table->item(row, 0)->text() + u" -> "_s + table->item(row, 2)->text()
                        + u": "_s + table->item(row, 3)->text());
        return rows;
    };
    QStringList before, after;
    QString offRule;
    int lastOfFirst = 0;
    ModalRunner offer([&](QWidget *modal) {
        auto *dialog = qobject_cast<NextYearCopyDialog *>(modal);
        QVERIFY(dialog);
        saveRendering(*dialog, u"next-year-copy"_s);
        auto *groups = child<QTableWidget>(*dialog, "groupMappingTable");
        before = shownTable(groups);
        offRule = child<QLabel>(*dialog, "offRuleLabel")->text();
        lastOfFirst = child<QSpinBox>(*dialog, "lastSemester1")->value();
        // Прикладная информатика has a third and fourth course after all.
        child<QSpinBox>(*dialog, "lastSemester2")->setValue(8);
        groups->item(4, 2)->setText(u"ЭК-31"_s); // typed as the user would
        QTest::mouseClick(child<QRadioButton>(*dialog, "markRowsButton"), Qt::LeftButton);
        after = shownTable(groups);
        QTest::mouseClick(child<QPushButton>(*dialog, "okButton"), Qt::LeftButton);
    });
    QTest::mouseClick(child<QPushButton>(w, "copyYearButton"), Qt::LeftButton);
    QVERIFY(offer.ran());

    QCOMPARE(before,
             (QStringList{u"Аспиранты -> : остаётся"_s, u"ИС-21 -> ИС-31: есть"_s,
                          u"ИС-41 -> : последний курс: группы следующего года нет"_s,
                          u"ПИ-21 -> : последний курс: группы следующего года нет"_s,
                          u"ЭК-21 -> : последний курс: группы следующего года нет"_s}));
    QVERIFY2(offRule.contains(u"Аспиранты"_s), qPrintable(offRule));
    QCOMPARE(lastOfFirst, 8);
    QCOMPARE(after,
             (QStringList{u"Аспиранты -> : остаётся"_s, u"ИС-21 -> ИС-31: есть"_s,
                          u"ИС-41 -> : последний курс: группы следующего года нет"_s,
                          u"ПИ-21 -> ПИ-31: нет: строки будут отмечены для проверки"_s,
                          u"ЭК-21 -> ЭК-31: нет: строки будут отмечены для проверки"_s}));

    QCOMPARE(f.messages.count(), 1);
    const QString told = f.messages.last().text;
    QVERIFY2(told.contains(u"Скопировано строк учебного плана: 5"_s), qPrintable(told));
    QVERIFY2(told.contains(u"строка 5, семестр 7, ИС-41, Базы данных"_s), qPrintable(told));
    QVERIFY2(told.contains(u"семестр 4, Базы данных: нет группы ПИ-31"_s), qPrintable(told));
    QCOMPARE(f.db.scalar(u"SELECT group_concat(Cell, ' ') FROM (SELECT u.Semestr || ':' ||"
                         " g.Name_grupi || ':' || u.Needs_review AS Cell FROM Uch_plan u"
                         " JOIN Grups g ON g.ID_grupi = u.ID_grupi WHERE u.ID_year = 2"
                         " ORDER BY u.ID) t"_s),
             u"3:ИС-31:0 3:ИС-31:0 4:ПИ-21:1 4:ЭК-21:1 5:Аспиранты:0"_s);
    QCOMPARE(f.db.count(u"Grups"_s), 7);

    QCOMPARE(child<QComboBox>(w, "yearChooser")->currentText(), u"2027/2028"_s);
    QCOMPARE(f.rowsShown(), 5);
    auto *marked = child<QCheckBox>(w, "needsReviewFilter");
    QTest::mouseClick(marked, Qt::LeftButton, {}, QPoint(6, marked->height() / 2));
    QCOMPARE(f.rowsShown(), 2);
    QTest::mouseClick(marked, Qt::LeftButton, {}, QPoint(6, marked->height() / 2));
    QCOMPARE(f.rowsShown(), 5);
}

// The norms of the year shown: each checked when applied, none stored while one is refused, and
// the rows calculated with them once stored.
void TestYearWindows::normsWindow()
{
    Fixture f;
    CurriculumWindow &w = f.shownCurriculum();
    QVERIFY(f.module->curriculum.dataset->locate(u"ID"_s, 1));
    QCOMPARE(f.module->curriculum.staffRates->displayText(), u"0,159222222222222"_s);

    QStringList shownTexts;
    QString title;
    ModalRunner edit([&](QWidget *modal) {
        auto *dialog = qobject_cast<LoadNormsDialog *>(modal);
        QVERIFY(dialog);
        title = child<QLabel>(*dialog, "yearLabel")->text();
        for (QLineEdit *edit : dialog->findChildren<QLineEdit *>())
            shownTexts << edit->text();
        auto *hours = child<QLineEdit>(*dialog, "hoursPerRateEdit");
        auto *exam = child<QLineEdit>(*dialog, "examPerStudentEdit");
        exam->setText(u"1"_s);
        hours->setText(u"девятьсот"_s);
        QTest::mouseClick(child<QPushButton>(*dialog, "applyButton"), Qt::LeftButton);
        QCOMPARE(f.db.count(u"LoadNorms"_s), 0);
        QCOMPARE(QApplication::focusWidget(), hours);
        hours->setText(u"720"_s);
        saveRendering(*dialog, u"load-norms"_s);
        QTest::mouseClick(child<QPushButton>(*dialog, "applyButton"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(*dialog, "closeButton"), Qt::LeftButton);
    });
    QTest::mouseClick(child<QPushButton>(w, "normsButton"), Qt::LeftButton);
    QVERIFY(edit.ran());
    QCOMPARE(title, u"Нормы на 2026/2027 учебный год"_s);
    QCOMPARE(shownTexts.size(), Norms::declarations().size());
    QVERIFY(shownTexts.contains(u"0,05"_s) && shownTexts.contains(u"900"_s));
    QCOMPARE(f.messages.texts(),
             QStringList{u"Норма «Часов на ставку»: «девятьсот» — не число; введите десятичное "
                         "число с запятой, например 0,05. Нормы не изменены."_s});
    QCOMPARE(f.db.scalar(u"SELECT Exam_per_student || ' ' || Hours_per_rate FROM LoadNorms"
                         " WHERE ID_year = 1"_s),
             u"1 720"_s);
    // 25 students × 1 examination hour: 155,8 hours, at 720 hours a rate.
    QVERIFY(f.module->curriculum.dataset->locate(u"ID"_s, 1));
    QCOMPARE(f.module->curriculum.total->displayText(), u"155,8"_s);
    QCOMPARE(f.module->curriculum.staffRates->displayText(), u"0,216388888888889"_s);
}

void TestYearWindows::upgradeOffered_data()
{
    QTest::addColumn<bool>("agreed");
    QTest::newRow("agreed") << true;
    QTest::newRow("declined") << false;
}

// An older file is upgraded only when the user agrees, and is told what was done; declined, the
// file is not opened and stays as it was.
void TestYearWindows::upgradeOffered()
{
    QFETCH(bool, agreed);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"DataBase.mdb"_s);
    QVERIFY(QFile::copy(demoFixture(), path));
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    const QByteArray before = fileBytes(path);
    MessageRecorder messages({agreed});
    bool refused = false;
    try {
        UpgradeOffer::upgradeIfAgreed(path, nullptr);
    } catch (const DataError &error) {
        refused = true;
        QVERIFY2(error.message().contains(u"не открыт: он записан прежней версией программы и не "
                                          "обновлён"_s),
                 qPrintable(error.message()));
    }
    QCOMPARE(refused, !agreed);
    QVERIFY(messages.requests().first().text.contains(u"записан прежней версией программы"_s));
    QVERIFY(messages.requests().first().text.endsWith(u"Обновить файл сейчас?"_s));
    QCOMPARE(messages.requests().first().kind, Messages::Kind::Confirmation);
    if (agreed) {
        QCOMPARE(messages.count(), 2);
        QVERIFY2(messages.last().text.contains(path + u".bak-0"_s),
                 qPrintable(messages.last().text));
        QCOMPARE(SchemaUpgrade::fileVersion(path), SchemaVersion::Current);
        QCOMPARE(fileBytes(path + u".bak-0"_s), before);
        // Current now: no question the next time.
        messages.clear();
        UpgradeOffer::upgradeIfAgreed(path, nullptr);
        QCOMPARE(messages.count(), 0);
    } else {
        QCOMPARE(messages.count(), 1);
        QCOMPARE(fileBytes(path), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{u"DataBase.mdb"_s});
    }
}

// The program started over a file of version 0 says that it upgrades it and how it went (a
// scripted run answers the question with OK and writes the boxes to standard error), then
// opens it.
void TestYearWindows::upgradeToldAtStartUp()
{
    QTemporaryDir dir, config;
    const QString path = dir.filePath(u"DataBase.mdb"_s);
    QVERIFY(QFile::copy(demoFixture(), path));
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    env.insert(u"ORVENTA_NONINTERACTIVE"_s, u"1"_s);
    env.insert(u"ORVENTA_QUIT_AFTER_MS"_s, u"200"_s);
    env.insert(u"XDG_CONFIG_HOME"_s, config.path());
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(dir.path());
    program.start(QStringLiteral(ORVENTA_PROGRAM), {});
    QVERIFY(program.waitForFinished(60000));
    const QString err = QString::fromUtf8(program.readAllStandardError());
    const QString out = QString::fromUtf8(program.readAllStandardOutput());
    QCOMPARE(program.exitCode(), 0);
    QVERIFY2(err.contains(u"записан прежней версией программы"_s), qPrintable(err));
    QVERIFY2(err.contains(
                     u"Файл обновлён с версии данных 0 до версии %1"_s.arg(SchemaVersion::Current)),
             qPrintable(err));
    QVERIFY2(out.contains(u"main window: visible=1"_s), qPrintable(out));
    QCOMPARE(SchemaUpgrade::fileVersion(path), SchemaVersion::Current);
    QVERIFY(QFile::exists(path + u".bak-0"_s));
}

QTEST_MAIN(TestYearWindows)
#include "tst_year_windows.moc"
