// orventa-cli export: each of the seven tables written to XLSX (read back with openpyxl) and CSV
// (by bytes), in the columns of a grid that lists its fields, titled as the program titles them,
// with typed values and the curriculum's looked-up names and teaching load; bad arguments, a
// missing database and a failing write refused with a message and nothing written.

#include "CliRun.h"
#include "TestDatabase.h"
#include "XlsxReadBack.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// A file that cannot be opened gives an empty array, the same as an empty file. Callers that split
// the result on the newline then get a single empty element, so a comparison of line count or
// content fails where the export wrote nothing.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Takes a snapshot of a directory for comparison before and after a run. Hidden names are included
// so that a temporary file left under a dot name shows up as a difference, and sorting by name
// makes two snapshots comparable as plain lists.
QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Turns the titles into the form in which a sheet row is read back, so that the title row can be
// compared as one value, order and length included.
QJsonArray texts(const QStringList &list)
{
    QJsonArray array;
    for (const QString &text : list)
        array.append(text);
    return array;
}

// The position in this list is the column in the file: a column added to the export, removed or
// moved must change here and at the same place in each expected teacher row below.
const QStringList TeacherTitles{u"Код преподавателя"_s,
                                u"ФИО"_s,
                                u"Дата рождения"_s,
                                u"Ученая степень"_s,
                                u"Ученое звание"_s,
                                u"Должность"_s,
                                u"Пол"_s,
                                u"Гражданство"_s,
                                u"Образование"_s,
                                u"Сем. положение"_s,
                                u"Домашний адрес"_s,
                                u"Телефон"_s,
                                u"Серия паспорта"_s,
                                u"Номер паспорта"_s,
                                u"Кем выдан"_s,
                                u"Дата выдачи"_s,
                                u"ГПС"_s,
                                u"ИНН"_s,
                                u"Код кафедры"_s,
                                u"Кафедра"_s};

// The 49 titles serve two purposes: joined or converted they are the expected title row, and
// curriculumFurtherKinds finds a column by the index of its title. Each title must therefore stay
// unique. The first 27 are the basic columns, the next 14 hold what is stored for the further
// kinds, including the hand corrections, and the last 8 hold the hours derived for those kinds.
const QStringList CurriculumTitles{u"Семестр"_s,
                                   u"Специальность"_s,
                                   u"Шифр специальности"_s,
                                   u"Группа"_s,
                                   u"Кол-во студ."_s,
                                   u"Дисциплина"_s,
                                   u"Код преподавателя"_s,
                                   u"Преподаватель"_s,
                                   u"Лекции"_s,
                                   u"Практика"_s,
                                   u"Лаб. работа"_s,
                                   u"Консультация"_s,
                                   u"Зачет"_s,
                                   u"Экзамен"_s,
                                   u"Курсовые работы"_s,
                                   u"Самост. работа"_s,
                                   u"Аудиторные"_s,
                                   u"ИТОГО"_s,
                                   u"Форма контроля"_s,
                                   u"Курсовая работа"_s,
                                   u"Форма обучения"_s,
                                   u"Кол-во ставок"_s,
                                   u"Учебный год"_s,
                                   u"Проверить"_s,
                                   u"Группы потока"_s,
                                   u"Групп в потоке"_s,
                                   u"Студентов в потоке"_s,
                                   u"Подгрупп (ведёт)"_s,
                                   u"Подгрупп в потоке"_s,
                                   u"Курсовой проект"_s,
                                   u"Контрольная работа"_s,
                                   u"РГР"_s,
                                   u"Студентов ВКР"_s,
                                   u"Студентов ГЭК"_s,
                                   u"Аспирантов"_s,
                                   u"Магистрантов"_s,
                                   u"Учебная практика"_s,
                                   u"Производственная практика"_s,
                                   u"Консультации (вручную)"_s,
                                   u"Экзамен (вручную)"_s,
                                   u"Зачет (вручную)"_s,
                                   u"Зачет с оценкой"_s,
                                   u"Курсовые проекты"_s,
                                   u"Контрольные работы"_s,
                                   u"РГР, часов"_s,
                                   u"ВКР"_s,
                                   u"ГЭК"_s,
                                   u"Руководство аспирантами"_s,
                                   u"Руководство магистрантами"_s};

} // namespace

// Each test runs the command line program as a separate process in the directory of a temporary
// database, then judges exit status, messages and the files left there. Nothing of the export is
// called directly, so the checks cover argument parsing and writing as well as content.
class TestCliExport : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds the slots by name: init runs before every test function and again before every
    // data row, and a slot ending in _data supplies the rows for the slot of the same name.
    // Renaming one of a pair separates the rows from their test. A _data slot runs before init, so
    // the rows are built from literals and not from m_db.
    void init();
    void xlsx_data();
    void xlsx();
    void csv();
    void curriculumFurtherKinds();
    void employmentsAndStreams();
    void refusals_data();
    void refusals();
    void failedWrite_data();
    void failedWrite();
    void unreadableValuesAreNotedAndFileWritten_data();
    void unreadableValuesAreNotedAndFileWritten();

private:
    // Replaced by init for each run, so the UPDATE and INSERT statements of one test cannot reach
    // the next.
    std::unique_ptr<TestDatabase> m_db;
};

void TestCliExport::init()
{
    m_db = std::make_unique<TestDatabase>();
    m_db->fillReferenceData();
}

void TestCliExport::xlsx_data()
{
    // An expected null stands for an empty cell, which is different from a cell holding 0. The
    // curriculum row needs both: stored values that are absent are empty, while derived hours that
    // come to nothing are 0.
    const QJsonValue null(QJsonValue::Null);
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("sheetName");
    QTest::addColumn<QStringList>("titles");
    // Counts data rows without the title row, whereas checkedRow counts the title row too. Record
    // n of a table is therefore on sheet row n + 1: Grups has 4 rows and its last record is
    // checked on row 5.
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("checkedRow"); // of the sheet, 1-based
    QTest::addColumn<QJsonArray>("values");

    QTest::newRow("Disciplins") << u"Disciplins"_s << u"Дисциплины"_s
                                << QStringList{u"Название дисциплины"_s} << 3 << 2
                                << QJsonArray{u"Базы данных"_s};
    // All groups, not only those of the specialty the groups dataset starts on.
    QTest::newRow("Grups") << u"Grups"_s << u"Группы"_s
                           << QStringList{u"Код группы"_s, u"Название группы"_s, u"Кол-во студ."_s,
                                          u"Код специальности"_s}
                           << 4 << 5 << QJsonArray{4, u"ЭК-21"_s, 18, 3};
    QTest::newRow("Fakultets") << u"Fakultets"_s << u"Факультеты"_s
                               << QStringList{u"Название факультета"_s} << 2 << 3
                               << QJsonArray{u"Экономический факультет"_s};
    // The second column is expected to hold the faculty's name, so this row also covers a
    // looked-up value in a small table.
    QTest::newRow("Kafedri") << u"Kafedri"_s << u"Кафедры"_s
                             << QStringList{u"Название кафедры"_s, u"Факультет"_s} << 2 << 2
                             << QJsonArray{u"Кафедра информационных систем и технологий"_s,
                                           u"Факультет информационных технологий"_s};
    QTest::newRow("Specials") << u"Specials"_s << u"Специальности"_s
                              << QStringList{u"Шифр"_s, u"Название специальности"_s, u"Кафедра"_s}
                              << 3 << 4
                              << QJsonArray{u"38.03.01"_s, u"Экономика"_s, u"Кафедра экономики"_s};
    // Dates are written here as the reader returns them, in ISO form with a midnight time. The
    // xlsx test recognises an expected date by that ending, so a date cell must keep it here or it
    // would be checked as text.
    QTest::newRow("Prepods")
            << u"Prepods"_s << u"Преподаватели"_s << TeacherTitles << 3 << 2
            << QJsonArray{1,
                          u"Иванов Иван Иванович"_s,
                          u"1970-03-15T00:00:00"_s,
                          u"Кандидат наук"_s,
                          u"Доцент"_s,
                          u"Доцент"_s,
                          u"Муж."_s,
                          u"РФ"_s,
                          u"Высшее"_s,
                          u"Женат (замужем)"_s,
                          u"ул. Садовая, 1"_s,
                          u"11-22-33"_s,
                          u"4501"_s, // the passport's digits as text, leading zeros kept
                          u"123456"_s,
                          u"ОВД района"_s,
                          u"2015-06-01T00:00:00"_s,
                          u"123-456-789-01"_s,
                          u"123456789012"_s,
                          1,
                          u"Кафедра информационных систем и технологий"_s};
    // The first worked example of the teaching load: full-time, examination, coursework, 36, 18,
    // 18 and 30 hours, 25 students.
    QTest::newRow("Uch_plan") << u"uch_plan"_s << u"Учебный план"_s << CurriculumTitles << 4 << 2
                              << QJsonArray{1, u"Информационные системы"_s, u"09.03.02"_s,
                                            u"ИС-21"_s, 25, u"Базы данных"_s, 1,
                                            u"Иванов Иван Иванович"_s, 36, 18, 18, 3.8, 0, 12.5, 25,
                                            30, 75.8, 143.3, u"Экзамен"_s, u"Да"_s, u"Очная"_s,
                                            0.159222222222222, u"2026/2027"_s, u"Нет"_s, u"ИС-21"_s,
                                            1, 25,
                                            // the further kinds, none stored in the row
                                            null, null, null, null, null, null, null, null, null,
                                            null, null, null, null, null,
                                            // and none derived
                                            0, 0, 0, 0, 0, 0, 0, 0};
}

// Runs once for each table. The exit status and the message come first, then the workbook must be
// readable, and only then are the sheet's name, titles, size, one full record and page settings
// compared, so a failure points at the earliest stage that went wrong.
void TestCliExport::xlsx()
{
    QFETCH(QString, table);
    QFETCH(QString, sheetName);
    QFETCH(QStringList, titles);
    QFETCH(int, rows);
    QFETCH(int, checkedRow);
    QFETCH(QJsonArray, values);

    const QString file = m_db->dir() + u"/out.xlsx"_s;
    const CliResult run = runCliProgram({u"export"_s, table, u"--xlsx"_s, file}, m_db->dir());
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QVERIFY2(run.out.contains(u"строк: %1"_s.arg(rows)), qPrintable(run.out));

    const XlsxBook book = readXlsx(file);
    QVERIFY2(book.error.isEmpty(), qPrintable(book.error));
    QCOMPARE(book.sheets.size(), 1);
    const QJsonObject sheet = book.sheet(0);
    QCOMPARE(sheet.value(u"name"_s).toString(), sheetName);
    QCOMPARE(xlsxRow(sheet, 1), texts(titles));
    // The titles take the first row, so a table of 3 records must end on row 4. This catches
    // surplus or lost records, which the comparison of a single row would not.
    QCOMPARE(sheet.value(u"maxRow"_s).toInt(), rows + 1);
    QCOMPARE(xlsxRow(sheet, checkedRow), values);
    // A pane frozen at A2 keeps row 1 in view while scrolling, and the print title rows $1:$1
    // repeat that same row on each printed page.
    QCOMPARE(sheet.value(u"freeze"_s).toString(), u"A2"_s);
    QCOMPARE(sheet.value(u"printTitleRows"_s).toString(), u"$1:$1"_s);
    QCOMPARE(sheet.value(u"orientation"_s).toString(), u"landscape"_s);
    // Dates are dates, numbers numbers, yes/no a text.
    for (qsizetype c = 0; c < values.size(); ++c) {
        // The loop index starts at 0 and column numbers at 1, so index 2 with checkedRow 2 gives
        // C2, which in the teacher table is the date of birth.
        const QString address = columnLetters(int(c) + 1) + QString::number(checkedRow);
        const QJsonObject cell = xlsxCell(sheet, address);
        // The value alone cannot tell a real date from a text that reads the same, because both
        // arrive as a string. The cell's type and number format decide it: n for numbers, d with
        // dd.mm.yyyy for dates, s for the rest.
        const QString type = cell.value(u"type"_s).toString();
        if (values.at(c).isNull())
            continue; // the row's comparison holds it empty
        if (values.at(c).isDouble())
            QVERIFY2(type == u"n", qPrintable(address));
        else if (values.at(c).toString().endsWith(u"T00:00:00"))
            QVERIFY2(type == u"d" && cell.value(u"format"_s).toString() == u"dd.mm.yyyy",
                     qPrintable(address));
        else
            QVERIFY2(type == u"s", qPrintable(address));
    }
}

// Compares whole lines byte for byte, so separators, decimal commas, line ends and encoding are
// all part of the expectation. The two exports also cover both ways of giving the file,
// --csv=plan.csv and --csv teachers.csv, with a relative name that must land in the directory the
// program runs in.
void TestCliExport::csv()
{
    const QString file = m_db->dir() + u"/plan.csv"_s;
    CliResult run = runCliProgram({u"export"_s, u"Uch_plan"_s, u"--csv=plan.csv"_s}, m_db->dir());
    QVERIFY2(run.status == 0, qPrintable(run.err));
    const QList<QByteArray> lines = fileBytes(file).split('\n');
    // Six pieces are the title line, four records and the empty piece after the last line feed.
    // Checking the number first keeps the indexed reads below within the list.
    QCOMPARE(lines.size(), 6);
    // The file starts with the UTF-8 byte order mark and its lines end in CR LF. Splitting on the
    // line feed alone leaves the carriage return at the end of each line, which is why the
    // expected lines carry it.
    QCOMPARE(lines.at(0), "\xEF\xBB\xBF" + CurriculumTitles.join(u';').toUtf8() + '\r');
    // The numbers can be traced: 36 + 18 + 18 + 3.8 gives 75.8 classroom hours, and adding 12.5
    // for the examination, 25 for coursework and 30 independent hours gives 143.3. The share of a
    // post is 143.3 / 900, written with 15 significant digits. The run of semicolons after 25 is
    // the fourteen empty stored columns.
    QCOMPARE(lines.at(1),
             "1;Информационные системы;09.03.02;ИС-21;25;Базы данных;1;Иванов Иван Иванович;"
             "36;18;18;3,8;0;12,5;25;30;75,8;143,3;Экзамен;Да;Очная;0,159222222222222;"
             "2026/2027;Нет;ИС-21;1;25;;;;;;;;;;;;;;;0;0;0;0;0;0;0;0\r");
    // Part-time, examination, coursework, 17 lecture hours, 18 students.
    QCOMPARE(lines.at(4),
             "2;Экономика;38.03.01;ЭК-21;18;Микроэкономика;3;Сидоров Пётр Алексеевич;"
             "17;0;0;4,55;0;9;18;0;21,55;48,55;Экзамен;Да;Заочная;0,0539444444444444;"
             "2026/2027;Нет;ЭК-21;1;18;;;;;;;;;;;;;;;0;0;0;0;0;0;0;0\r");
    // Only an empty piece may follow the last record, so the file ends with a line end and no
    // further text.
    QCOMPARE(lines.at(5), QByteArray());

    run = runCliProgram({u"export"_s, u"Prepods"_s, u"--csv"_s, u"teachers.csv"_s}, m_db->dir());
    QVERIFY2(run.status == 0, qPrintable(run.err));
    const QList<QByteArray> teachers = fileBytes(m_db->dir() + u"/teachers.csv"_s).split('\n');
    // In CSV a date is text in the form dd.mm.yyyy. The address contains a comma and still stands
    // unquoted, because the separator is the semicolon.
    QCOMPARE(teachers.at(3),
             "3;Сидоров Пётр Алексеевич;30.01.1965;Доктор наук;Профессор;Профессор;Муж.;РФ;"
             "Высшее;Женат (замужем);пр. Мира, 10;77-88-99;4503;111222;ОВД района;09.09.2010;"
             "111-222-333-44;111122223333;2;Кафедра экономики\r");
}

// A row with every further kind and two hand corrections: the stored counts and flags, the hand
// values as typed beside the derived values they replace, and each derived kind, in both files.
void TestCliExport::curriculumFurtherKinds()
{
    // Row 2: Программирование for ИС-21 (25 students), part-time, a credit.
    m_db->exec(u"UPDATE Uch_plan SET Podgrupp = 1, Podgrupp_vsego = 2, Kurs_proekt = 1,"
               " Kontr_rab = 0, RGR = 1, VKR_studs = 3, GEK_studs = 4, Aspiranty = 1,"
               " Magistranty = 2, Uch_praktika = 36, Proizv_praktika = 72, Konsult_hand = '2,5',"
               " Zachet_hand = '4' WHERE ID = 2"_s);
    // Title, CSV text, XLSX value.
    const QList<std::tuple<QString, QByteArray, QJsonValue>> expected{
            {u"Подгрупп (ведёт)"_s, "1", 1},
            {u"Подгрупп в потоке"_s, "2", 2},
            {u"Курсовой проект"_s, "Да", u"Да"_s},
            {u"Контрольная работа"_s, "Нет", u"Нет"_s},
            {u"РГР"_s, "Да", u"Да"_s},
            {u"Студентов ВКР"_s, "3", 3},
            {u"Студентов ГЭК"_s, "4", 4},
            {u"Аспирантов"_s, "1", 1},
            {u"Магистрантов"_s, "2", 2},
            {u"Учебная практика"_s, "36", 36},
            {u"Производственная практика"_s, "72", 72},
            // Set by hand: the value typed, and the value in force beside it.
            {u"Консультации (вручную)"_s, "2,5", u"2,5"_s},
            {u"Консультация"_s, "2,5", 2.5},
            {u"Экзамен (вручную)"_s, "", QJsonValue(QJsonValue::Null)},
            {u"Зачет (вручную)"_s, "4", u"4"_s},
            {u"Зачет"_s, "4", 4},
            {u"Зачет с оценкой"_s, "0", 0},
            {u"Курсовые проекты"_s, "25", 25},
            {u"Контрольные работы"_s, "0", 0},
            {u"РГР, часов"_s, "6,25", 6.25},
            {u"ВКР"_s, "60", 60},
            {u"ГЭК"_s, "2", 2},
            {u"Руководство аспирантами"_s, "50", 50},
            {u"Руководство магистрантами"_s, "40", 40},
            // 10 + 8 + 2,5 lecture, practical and consultation hours, 100 independent, the
            // credit and the new kinds.
            {u"ИТОГО"_s, "415,75", 415.75},
    };

    // Both files are exported from the same changed database, so each entry above is checked
    // against the CSV text and the typed XLSX value of one and the same record.
    CliResult run = runCliProgram({u"export"_s, u"Uch_plan"_s, u"--csv=plan.csv"_s}, m_db->dir());
    QVERIFY2(run.status == 0, qPrintable(run.err));
    const QList<QByteArray> lines = fileBytes(m_db->dir() + u"/plan.csv"_s).split('\n');
    // Index 2 is the second record, after the title line and record 1. The trailing carriage
    // return is cut off first, or it would stick to the last column. Splitting on every semicolon
    // is enough here because no value of this record contains one.
    const QList<QByteArray> cells = lines.at(2).chopped(1).split(';');
    // An extra or lost separator would shift the cells against their titles, so the count is
    // settled before any cell is looked up by title. The two checks after it confirm that the line
    // is the record that was updated.
    QCOMPARE(cells.size(), CurriculumTitles.size());
    QCOMPARE(cells.at(0), "1");
    QCOMPARE(cells.at(5), "Программирование");

    const QString file = m_db->dir() + u"/plan.xlsx"_s;
    run = runCliProgram({u"export"_s, u"Uch_plan"_s, u"--xlsx"_s, file}, m_db->dir());
    QVERIFY2(run.status == 0, qPrintable(run.err));
    const XlsxBook book = readXlsx(file);
    QVERIFY2(book.error.isEmpty(), qPrintable(book.error));
    // Sheet rows count from 1 with the titles on row 1, so record 2 is on row 3.
    const QJsonArray row = xlsxRow(book.sheet(0), 3);
    // The total of 415.75 shows that each kind is counted once: 10 + 8 + 2.5 + 100 is 120.5, the
    // credit adds 4, course projects 25, РГР 6.25, ВКР 60, ГЭК 2, postgraduates 50 and master's
    // students 40, which makes 307.75, and the two practices of 36 and 72 hours bring it to
    // 415.75.
    for (const auto &[title, text, value] : expected) {
        // The search matches the whole title, so Зачет does not find Зачет с оценкой or Зачет
        // (вручную).
        const qsizetype column = CurriculumTitles.indexOf(title);
        QVERIFY2(column >= 0, qPrintable(title));
        QVERIFY2(cells.at(column) == text,
                 qPrintable(title + u": "_s + QString::fromUtf8(cells.at(column))));
        // The comparison is typed: a hand value must be the text 2,5 while the value in force must
        // be the number 2.5. For the failure message the value is wrapped in an array, because a
        // JSON document can hold only an array or an object at its top.
        QVERIFY2(row.at(column) == value,
                 qPrintable(title + u": "_s
                            + QString::fromUtf8(QJsonDocument(QJsonArray{row.at(column)})
                                                        .toJson(QJsonDocument::Compact))));
    }
}

void TestCliExport::unreadableValuesAreNotedAndFileWritten_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QStringList>("noted"); // lines of the notice
    QTest::addColumn<QStringList>("unmentioned"); // cells the export does not hold

    // Each notice line gives the table's title and name, the column, the record's code and the
    // reason. The four texts are shared by all cases: what one case expects to be noted, another
    // expects to be absent.
    const QString students
            = u"Группы (Grups), столбец Kolvo_studs, запись с кодом 1: 5000000000 — больше "
              "наибольшего допустимого числа 2147483647"_s;
    const QString address = u"Преподаватели (Prepods), столбец Dom_adress, запись с кодом 2: "
                            "текст в неверной кодировке (не UTF-8)"_s;
    const QString name = u"Дисциплины (Disciplins), столбец Name_discip, запись с кодом 2: "
                         "двоичные данные (3 байта) — не текст"_s;
    const QString lectures
            = u"Учебный план (Uch_plan), столбец Lekcii, запись с кодом 2: 10,5 — не целое число"_s;
    // Every case is run for both formats, which makes eight runs, since the notice must not depend
    // on the kind of file.
    for (const QString &format : {u"xlsx"_s, u"csv"_s}) {
        // Returns a pointer because a lambda with a deduced return type would return the row by
        // value, and Qt's test row cannot be copied. The caller dereferences it to stream the
        // columns into the row.
        const auto row = [&format](const char *name) {
            return &QTest::newRow(qPrintable(u"%1, %2"_s.arg(QLatin1String(name), format)));
        };
        *row("a number out of range") << u"Grups"_s << format << 4 << QStringList{students}
                                      << QStringList{address, name, lectures};
        *row("invalid UTF-8") << u"Prepods"_s << format << 3 << QStringList{address}
                              << QStringList{students, name, lectures};
        *row("bytes") << u"Disciplins"_s << format << 3 << QStringList{name}
                      << QStringList{students, address, lectures};
        // The group's student count and the discipline's name are the curriculum's columns
        // too, looked up; the teacher's address is not.
        *row("the curriculum's own and looked-up cells")
                << u"Uch_plan"_s << format << 4 << QStringList{lectures, students, name}
                << QStringList{address};
    }
}

// Values another tool wrote that the program cannot read: the table is written with those cells
// empty, and standard error names the cells the file holds, as the reports name theirs.
void TestCliExport::unreadableValuesAreNotedAndFileWritten()
{
    QFETCH(QString, table);
    QFETCH(QString, format);
    QFETCH(int, rows);
    QFETCH(QStringList, noted);
    QFETCH(QStringList, unmentioned);
    // All four bad values are stored in every case, although a table shows only some of them.
    // 5000000000 exceeds a 32-bit integer, in C3 28 the first byte announces a continuation byte
    // that does not follow, X'010203' is a blob of three bytes, and 10.5 is a fraction in a column
    // of whole hours.
    m_db->exec(u"UPDATE Grups SET Kolvo_studs = 5000000000 WHERE ID_grupi = 1;"
               "UPDATE Prepods SET Dom_adress = CAST(X'C328' AS TEXT) WHERE ID_prepoda = 2;"
               "UPDATE Disciplins SET Name_discip = X'010203' WHERE ID_discip = 2;"
               "UPDATE Uch_plan SET Lekcii = 10.5 WHERE ID = 2"_s);
    const QString file = u"out."_s + format;
    const CliResult r = runCliProgram({u"export"_s, table, u"--"_s + format, file}, m_db->dir());
    QVERIFY2(r.status == 0, qPrintable(r.err));
    QVERIFY2(r.out.contains(u"строк: %1"_s.arg(rows)), qPrintable(r.out));
    // The notice must be the first thing on standard error. The exit status stays 0, because an
    // unreadable cell does not make the export a failure.
    QVERIFY2(r.err.startsWith(u"orventa-cli export: В базе данных есть значения, которые "
                              "программа не может прочитать; они показаны пустыми:\n"_s),
             qPrintable(r.err));
    // One heading line and one line for each expected cell, so a cell named twice or an unexpected
    // one fails the test even when all expected lines are there.
    QCOMPARE(r.err.count(u'\n'), noted.size() + 1);
    // The bullet and the line end are part of the search, so the whole line has to match and not
    // just a part of a longer one.
    for (const QString &line : noted)
        QVERIFY2(r.err.contains(u"• "_s + line + u'\n'), qPrintable(r.err));
    for (const QString &line : unmentioned)
        QVERIFY2(!r.err.contains(line), qPrintable(r.err));
    QVERIFY(fileBytes(QDir(m_db->dir()).filePath(file)).size() > 0);
}

// The employments with their teachers and years looked up; a stream's groups go with their rows
// and are refused alone, writing nothing.
void TestCliExport::employmentsAndStreams()
{
    // One employment has hours and no rate, the other a rate and no hours, so that each of the two
    // columns is seen once filled and once empty. The rate is stored as text with a decimal comma.
    m_db->exec(u"INSERT INTO Stavki (ID_prepoda, ID_year, Vid_zanyatosti, Stavka, Chasy) VALUES"
               " (2, 1, 'Почасовик', NULL, 120), (1, 1, 'Штатный', '0,75', NULL)"_s);
    CliResult run
            = runCliProgram({u"export"_s, u"Stavki"_s, u"--csv"_s, u"rates.csv"_s}, m_db->dir());
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QVERIFY(run.out.contains(u"«Ставки преподавателей»"_s));
    // The mark is checked on the raw bytes, because QString::fromUtf8 drops a leading byte order
    // mark and the comparison below could not see it.
    QVERIFY(fileBytes(m_db->dir() + u"/rates.csv"_s).startsWith("\xEF\xBB\xBF"));
    // The records are expected in the order they were inserted, Петрова before Иванов, not sorted
    // by name or by teacher code. A missing rate leaves nothing between two semicolons, and
    // missing hours leave the line ending in one.
    QCOMPARE(QString::fromUtf8(fileBytes(m_db->dir() + u"/rates.csv"_s)).split(u"\r\n"_s),
             (QStringList{u"Преподаватель;Учебный год;Вид занятости;Ставка;Часов (почасовик)"_s,
                          u"Петрова Анна Сергеевна;2026/2027;Почасовик;;120"_s,
                          u"Иванов Иван Иванович;2026/2027;Штатный;0,75;"_s, QString()}));

    run = runCliProgram({u"export"_s, u"Uch_plan_grups"_s, u"--csv"_s, u"streams.csv"_s},
                        m_db->dir());
    // The table's name is recognised but cannot be exported by itself, which gives status 1. An
    // unknown name is a mistake in the arguments and gives 2.
    QCOMPARE(run.status, 1);
    QCOMPARE(run.err,
             u"orventa-cli export: таблица Uch_plan_grups выгружается вместе с Uch_plan, "
             "отдельно её не выгрузить\n"_s);
    QVERIFY(!QFile::exists(m_db->dir() + u"/streams.csv"_s));
}

// Status 2 stands for arguments that cannot be accepted, status 1 for a well-formed command whose
// database is not there. Each message is only the part of the error text that identifies the
// reason.
void TestCliExport::refusals_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");

    QTest::newRow("unknown table") << QStringList{u"Students"_s, u"--csv"_s, u"out.csv"_s} << 2
                                   << u"нет таблицы «Students»"_s;
    QTest::newRow("no table") << QStringList{u"--csv"_s, u"out.csv"_s} << 2 << u"укажите таблицу"_s;
    QTest::newRow("no output") << QStringList{u"Grups"_s} << 2 << u"укажите файл"_s;
    QTest::newRow("two outputs") << QStringList{u"Grups"_s, u"--csv"_s, u"out.csv"_s, u"--xlsx"_s,
                                                u"out.xlsx"_s}
                                 << 2 << u"укажите один файл"_s;
    QTest::newRow("two tables") << QStringList{u"Grups"_s, u"Prepods"_s, u"--csv"_s, u"out.csv"_s}
                                << 2 << u"лишний аргумент «Prepods»"_s;
    QTest::newRow("unknown option")
            << QStringList{u"Grups"_s, u"--pdf"_s, u"out.csv"_s} << 2 << u"неизвестный параметр"_s;
    // The output names the database by a path relative to the working directory. The test
    // afterwards compares the database's bytes, so accepting this name and overwriting the file
    // would be noticed.
    QTest::newRow("output is the database")
            << QStringList{u"Grups"_s, u"--xlsx"_s, u"DataBase.mdb"_s} << 2
            << u"это файл базы данных"_s;
    QTest::newRow("no database") << QStringList{u"Grups"_s, u"--csv"_s, u"out.csv"_s,
                                                u"--database"_s, u"none.mdb"_s}
                                 << 1 << u"«none.mdb» не найден"_s;
}

void TestCliExport::refusals()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, message);
    // The database and the directory listing are recorded before the run. After a refusal both
    // must be unchanged, which covers an output file, a leftover temporary file and a modified
    // database alike.
    const QByteArray database = fileBytes(m_db->path());
    const QStringList before = entries(m_db->dir());
    const CliResult run = runCliProgram(QStringList{u"export"_s} + arguments, m_db->dir());
    QCOMPARE(run.status, status);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QCOMPARE(entries(m_db->dir()), before);
    QCOMPARE(fileBytes(m_db->path()), database);
}

void TestCliExport::failedWrite_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("message");
    QTest::newRow("xlsx") << u"--xlsx"_s << u"Не удалось составить книгу Excel"_s;
    QTest::newRow("csv") << u"--csv"_s << u"Не удалось записать файл"_s;
}

// A file the system lets write no byte (a full disk does the same): the command fails with a
// message and status 1, the earlier file stays as it was and nothing is left behind.
void TestCliExport::failedWrite()
{
    QFETCH(QString, option);
    QFETCH(QString, message);
    // The name has no extension, so the format can come only from the option.
    const QString output = m_db->dir() + u"/out"_s;
    QFile earlier(output);
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier export");
    earlier.close();
    // Taken after the earlier file is written, so that file belongs to the expected listing and
    // anything else found later was left by the failed export.
    const QStringList before = entries(m_db->dir());

    // Ignoring SIGXFSZ makes a write past the limit fail with EFBIG instead of ending the program.
    QProcess process;
    process.setWorkingDirectory(m_db->dir());
    // The shell sets the limit only for itself and then becomes the program through exec, so the
    // ignored signal and the limit are inherited and the exit code is the program's own. The
    // program path arrives as $0 and the option as $1. Standard error is a pipe, to which the file
    // size limit does not apply, so the message still gets out.
    process.start(u"/bin/sh"_s,
                  {u"-c"_s, u"trap '' XFSZ; ulimit -f 0; exec \"$0\" export Prepods \"$1\" out"_s,
                   QStringLiteral(ORVENTA_CLI), option});
    QVERIFY(process.waitForFinished(60000));
    const QString err = QString::fromUtf8(process.readAllStandardError());
    // The failure must be reported by the program itself: being ended by the signal would give
    // neither this code nor the message.
    QCOMPARE(process.exitCode(), 1);
    QVERIFY2(err.contains(message), qPrintable(err));
    // Opening a file for writing can empty it even when no byte may be written afterwards. The old
    // content therefore survives only if the target is left alone until the new content is
    // complete.
    QCOMPARE(fileBytes(output), QByteArray("earlier export"));
    QCOMPARE(entries(m_db->dir()), before);
}

// Starts the tests with a core application and no GUI, which is enough for running processes, so
// no display is needed. The include after it is required because the Q_OBJECT class is defined in
// this source file and not in a header.
QTEST_GUILESS_MAIN(TestCliExport)
#include "tst_cli_export.moc"
