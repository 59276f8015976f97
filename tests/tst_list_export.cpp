// The lists of the windows taken out as a user takes them: Ctrl+E or the grid's context menu, the
// file dialog answered, the XLSX read back with openpyxl (and once with LibreOffice), the CSV by
// its bytes, both against what the grid shows; Ctrl+C and the text it leaves on the clipboard.
// And back in: "Импорт из Excel…" in the grid's menu, the file chosen, the preview read and
// answered, the rows written or not.

#include "FileFaults.h"
#include "MainWindowFixture.h"
#include "TestUtil.h"
#include "XlsxReadBack.h"

#include "common/Fonts.h"
#include "controls/DatasetGrid.h"
#include "controls/DatasetTableModel.h"
#include "controls/EditingWindow.h"
#include "controls/GridExport.h"
#include "data/datasets/Dataset.h"
#include "data/datasets/Field.h"
#include "spreadsheet/CsvWriter.h"
#include "spreadsheet/SheetReader.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QJsonArray>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// A grid's shown column titles and the texts of its rows, as the user reads them.
QStringList titles(const DatasetGrid *grid)
{
    QStringList list;
    for (int column = 0; column < grid->model()->columnCount(); ++column)
        list.append(grid->model()->headerData(column, Qt::Horizontal).toString());
    return list;
}

// A field's value of a row as the CSV and the clipboard give it: numbers with the decimal comma,
// dates as dd.MM.yyyy, everything else as the grid shows it.
QString expectedText(const DatasetGrid *grid, int row, int column)
{
    const Field *field = grid->tableModel()->fieldAt(column);
    const QVariant value = grid->tableModel()->dataset()->valueAt(row, field);
    if (field->type() == FieldType::Date)
        return value.isNull() ? QString() : value.toDate().toString(u"dd.MM.yyyy"_s);
    return grid->model()->index(row, column).data().toString();
}

// Opens the grid's context menu where the user right-clicks it and clicks the entry that starts
// with `entry`. The menu runs its own loop: the click is made from a timer inside it.
bool chooseFromContextMenu(DatasetGrid *grid, const QString &entry)
{
    bool clicked = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        poll.stop();
        for (QAction *action : menu->actions()) {
            if (action->text().startsWith(entry)) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                clicked = true;
                return;
            }
        }
        menu->close();
    });
    poll.start();
    const QPoint at = grid->visualRect(grid->currentIndex()).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, grid->viewport()->mapToGlobal(at));
    QApplication::sendEvent(grid->viewport(), &event);
    return clicked;
}

// What the file dialog showed and was answered with.
struct DialogSeen
{
    QString title;
    QString folder;
    QString proposed;
    QStringList filters;
};

// Answers the save dialog: chooses the filter that starts with `filter` (none: keeps it), types
// the name (none: keeps the one proposed) and presses Enter.
ModalRunner::Action answerSaveDialog(DialogSeen *seen, const QString &filter, const QString &name)
{
    return [=](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        QVERIFY(dialog);
        seen->title = dialog->windowTitle();
        seen->folder = dialog->directory().absolutePath();
        auto *edit = child<QLineEdit>(dialog, "fileNameEdit");
        seen->proposed = edit->text();
        seen->filters = dialog->nameFilters();
        if (!filter.isEmpty()) {
            auto *types = child<QComboBox>(dialog, "fileTypeCombo");
            const int index = types->findText(filter, Qt::MatchStartsWith);
            QVERIFY(index >= 0);
            QVERIFY(pickFromList(types, index));
        }
        if (!name.isEmpty())
            edit->setText(name);
        QTest::keyClick(edit, Qt::Key_Return);
    };
}

const QStringList Filters{u"Книга Excel (*.xlsx)"_s, u"Текст CSV, разделитель «;» (*.csv)"_s};

// Answers the modal windows of an import as they come: the open dialog with the file's name,
// then the preview (its text kept) with "Загрузить" or "Отмена".
class ImportAnswers
{
public:
    ImportAnswers(const QString &fileName, bool load)
    {
        QObject::connect(&m_poll, &QTimer::timeout, [this, fileName, load] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || modal == m_answered)
                return;
            if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
                m_answered = modal;
                fileDialogTitle = dialog->windowTitle();
                auto *edit = dialog->findChild<QLineEdit *>(u"fileNameEdit"_s);
                edit->setText(fileName);
                QTest::keyClick(edit, Qt::Key_Return);
            } else if (modal->objectName() == u"SheetImportDialog") {
                m_answered = modal;
                preview = modal->findChild<QPlainTextEdit *>(u"previewText"_s)->toPlainText();
                auto *button = modal->findChild<QPushButton *>(u"loadButton"_s);
                loadEnabled = button->isEnabled();
                if (load && loadEnabled)
                    button->click();
                else
                    qobject_cast<QDialog *>(modal)->reject();
            }
        });
        m_poll.start(20);
    }

    QString fileDialogTitle;
    QString preview;
    bool loadEnabled = false;

private:
    QTimer m_poll;
    QPointer<QWidget> m_answered;
};

// The grid's rows as its export writes them, read back as a sheet.
SheetReader::Table exportedSheet(DatasetGrid *grid, const QString &file)
{
    QString error;
    SheetReader::Table table;
    if (!GridExport::write(*grid, u"Список"_s, file, GridExport::Format::Csv, &error)
        || !SheetReader::readCsv(file, &table, &error))
        qWarning() << error;
    return table;
}

bool writeSheet(const SheetReader::Table &table, const QString &file)
{
    Spreadsheet::Sheet sheet;
    for (const QVariant &title : table.rows.first())
        sheet.columns.append({title.toString()});
    sheet.rows = table.rows.mid(1);
    QString error;
    return CsvWriter::write(sheet, file, &error);
}

} // namespace

class TestListExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        installFontSubstitutions();
    }

    void exportsTheGrid_data();
    void exportsTheGrid();
    void readByLibreOffice();
    void cancelledDialogWritesNothing();
    void unreadableValuesAreNamedOnceWritten_data();
    void unreadableValuesAreNamedOnceWritten();
    void failedWriteSaysSoAndLeavesNothing_data();
    void failedWriteSaysSoAndLeavesNothing();
    void copiesTheSelectedRow_data();
    void copiesTheSelectedRow();
    void importsIntoTheList_data();
    void importsIntoTheList();
    void importComparesWithTheWholeList();
    void refusedSheetWritesNothing();
};

void TestListExport::exportsTheGrid_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QString>("focus"); // the control that has the focus
    QTest::addColumn<QString>("how"); // "Ctrl+E" or "menu"
    QTest::addColumn<QString>("filter"); // chosen in the dialog; empty: the one it offers
    QTest::addColumn<QString>("typed"); // empty: the name proposed
    QTest::addColumn<QString>("proposed");
    QTest::addColumn<QString>("written"); // the file's name
    QTest::addColumn<QString>("sheet"); // the tab's name; empty for CSV

    const auto row
            = [](const char *tag, const QString &window, const QString &grid, const QString &focus,
                 const QString &how, const QString &filter, const QString &typed,
                 const QString &proposed, const QString &written, const QString &sheet) {
                  QTest::newRow(tag) << window << grid << focus << how << filter << typed
                                     << proposed << written << sheet;
              };
    row("faculties, Ctrl+E in the grid", u"FacultiesWindow"_s, u"namesGrid"_s, u"namesGrid"_s,
        u"Ctrl+E"_s, QString(), QString(), u"Факультеты.xlsx"_s, u"Факультеты.xlsx"_s,
        u"Факультеты"_s);
    row("disciplines, the menu, CSV chosen, no suffix typed", u"DisciplinesWindow"_s,
        u"namesGrid"_s, u"namesGrid"_s, u"menu"_s, u"Текст CSV"_s, u"дисциплины"_s,
        u"Дисциплины.xlsx"_s, u"дисциплины.csv"_s, QString());
    row("departments, Ctrl+E from the name editor", u"DepartmentsWindow"_s, u"departmentsGrid"_s,
        u"nameEdit"_s, u"Ctrl+E"_s, QString(), QString(), u"Кафедры.xlsx"_s, u"Кафедры.xlsx"_s,
        u"Кафедры"_s);
    row("specialties, Ctrl+E in their grid", u"SpecialtiesWindow"_s, u"specialtiesGrid"_s,
        u"specialtiesGrid"_s, u"Ctrl+E"_s, QString(), QString(), u"Специальности.xlsx"_s,
        u"Специальности.xlsx"_s, u"Специальности"_s);
    row("groups of a specialty, Ctrl+E in their grid", u"SpecialtiesWindow"_s, u"groupsGrid"_s,
        u"groupsGrid"_s, u"Ctrl+E"_s, QString(), QString(),
        u"Группы — 09.03.02 Информационные системы.xlsx"_s,
        u"Группы — 09.03.02 Информационные системы.xlsx"_s,
        u"Группы — 09.03.02 Информационные с"_s.left(31));
    row("groups of a specialty, the menu, CSV", u"SpecialtiesWindow"_s, u"groupsGrid"_s,
        u"specialtiesGrid"_s, u"menu"_s, u"Текст CSV"_s, QString(),
        u"Группы — 09.03.02 Информационные системы.xlsx"_s,
        u"Группы — 09.03.02 Информационные системы.csv"_s, QString());
    row("teachers, Ctrl+E from the search box", u"TeacherListWindow"_s, u"teachersGrid"_s,
        u"searchEdit"_s, u"Ctrl+E"_s, QString(), QString(), u"Преподаватели.xlsx"_s,
        u"Преподаватели.xlsx"_s, u"Преподаватели"_s);
    row("teachers, CSV by the name typed", u"TeacherListWindow"_s, u"teachersGrid"_s,
        u"teachersGrid"_s, u"Ctrl+E"_s, QString(), u"staff.csv"_s, u"Преподаватели.xlsx"_s,
        u"staff.csv"_s, QString());
    row("curriculum, Ctrl+E", u"CurriculumWindow"_s, u"curriculumGrid"_s, u"curriculumGrid"_s,
        u"Ctrl+E"_s, QString(), QString(), u"Учебный план — 2026-2027.xlsx"_s,
        u"Учебный план — 2026-2027.xlsx"_s, u"Учебный план — 2026-2027"_s);
    row("curriculum, the menu, CSV", u"CurriculumWindow"_s, u"curriculumGrid"_s,
        u"curriculumGrid"_s, u"menu"_s, u"Текст CSV"_s, QString(),
        u"Учебный план — 2026-2027.xlsx"_s, u"Учебный план — 2026-2027.csv"_s, QString());
}

// The file holds the grid as shown: its titles, then every row, each cell as the grid shows it
// (numbers as numbers, dates as dates, lookups and calculated columns as their texts); the
// heading is frozen, the columns as wide as in the grid. The folder is remembered for the next
// export.
void TestListExport::exportsTheGrid()
{
    QFETCH(QString, window);
    QFETCH(QString, grid);
    QFETCH(QString, focus);
    QFETCH(QString, how);
    QFETCH(QString, filter);
    QFETCH(QString, typed);
    QFETCH(QString, proposed);
    QFETCH(QString, written);
    QFETCH(QString, sheet);

    MainWindowFixture f;
    QTemporaryDir folder;
    f.settings.rememberReportFolder(folder.path());
    auto *w = child<EditingWindow>(*f.window, window);
    QVERIFY(showActive(*w));
    auto *table = child<DatasetGrid>(w, grid);
    QVERIFY(table->model()->rowCount() >= 2);
    // A column made wider by the user is as wide in the file.
    table->setColumnWidth(0, table->columnWidth(0) + 70);
    QWidget *target = child(w, focus);
    target->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), target);

    DialogSeen seen;
    MessageRecorder messages;
    ModalRunner runner(answerSaveDialog(&seen, filter, typed));
    if (how == u"menu")
        QVERIFY(chooseFromContextMenu(table, u"Экспорт в Excel"_s));
    else
        QTest::keySequence(target, QKeySequence(Qt::CTRL | Qt::Key_E));
    QVERIFY(runner.ran());
    QCOMPARE(messages.texts(), QStringList());
    QCOMPARE(seen.title, u"Экспорт в Excel"_s);
    QCOMPARE(seen.folder, QDir(folder.path()).absolutePath());
    QCOMPARE(seen.proposed, proposed);
    QCOMPARE(seen.filters, Filters);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{written});
    const QString file = QDir(folder.path()).filePath(written);
    QCOMPARE(Settings().lastReportFolder(), QDir(folder.path()).absolutePath());
    // The window's status line says where the list went.
    QCOMPARE(w->statusText(), u"Список выгружен в «%1»"_s.arg(written));

    const int rows = table->model()->rowCount();
    const int columns = table->model()->columnCount();
    if (written.endsWith(u".csv")) {
        QFile csv(file);
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QByteArray bytes = csv.readAll();
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        const QList<QStringList> records
                = parseCsv(QString::fromUtf8(bytes.mid(3)), u';', u"\r\n"_s);
        QCOMPARE(records.size(), rows + 1);
        QCOMPARE(records.first(), titles(table));
        for (int r = 0; r < rows; ++r) {
            QStringList expected;
            for (int c = 0; c < columns; ++c)
                expected.append(expectedText(table, r, c));
            QCOMPARE(records.at(r + 1), expected);
        }
        return;
    }

    const XlsxBook book = readXlsx(file);
    QVERIFY2(book.error.isEmpty(), qPrintable(book.error));
    QCOMPARE(book.sheets.size(), 1);
    const QJsonObject s = book.sheet(0);
    QCOMPARE(s.value(u"name").toString(), sheet);
    QCOMPARE(s.value(u"freeze").toString(), u"A2"_s);
    QCOMPARE(s.value(u"maxRow").toInt(), rows + 1);
    QCOMPARE(s.value(u"maxColumn").toInt(), columns);
    QStringList heading;
    for (const QJsonValue &title : xlsxRow(s, 1))
        heading.append(title.toString());
    QCOMPARE(heading, titles(table));
    const QJsonObject widths = s.value(u"widths").toObject();
    for (int c = 0; c < columns; ++c) {
        const QString letter = columnLetters(c + 1);
        const double pixels = widths.value(letter).toDouble() * 7;
        QVERIFY2(qAbs(pixels - table->columnWidth(c)) <= 7,
                 qPrintable(u"%1: %2 px in the file, %3 in the grid"_s.arg(letter).arg(pixels).arg(
                         table->columnWidth(c))));
    }
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const QString address = columnLetters(c + 1) + QString::number(r + 2);
            const QJsonObject cell = xlsxCell(s, address);
            const Field *field = table->tableModel()->fieldAt(c);
            const QString shown = table->model()->index(r, c).data().toString();
            const QVariant value = table->tableModel()->dataset()->valueAt(r, field);
            const QString where = address + u' ' + field->fieldName() + u": "_s + shown;
            if (shown.isEmpty()) {
                QVERIFY2(cell.value(u"value").isNull(), qPrintable(where));
            } else if (field->type() == FieldType::Date) {
                QVERIFY2(cell.value(u"type").toString() == u"d", qPrintable(where));
                QCOMPARE(cell.value(u"value").toString(),
                         value.toDate().toString(Qt::ISODate) + u"T00:00:00"_s);
                QCOMPARE(cell.value(u"format").toString(), u"dd.mm.yyyy"_s);
            } else if (field->type() == FieldType::Integer || field->type() == FieldType::Float
                       || field->type() == FieldType::AutoNumber) {
                QVERIFY2(cell.value(u"type").toString() == u"n", qPrintable(where));
                bool ok = false;
                const double number = russian.toDouble(shown, &ok);
                QVERIFY2(ok, qPrintable(where));
                QCOMPARE(cell.value(u"value").toDouble(), number);
            } else {
                QVERIFY2(cell.value(u"type").toString() == u"s", qPrintable(where));
                QCOMPARE(cell.value(u"value").toString(), shown);
            }
        }
    }
}

// LibreOffice opens the teachers' workbook and shows what the grid shows (dates as the sheet
// formats them).
void TestListExport::readByLibreOffice()
{
    const QString soffice = QStandardPaths::findExecutable(u"soffice"_s);
    QVERIFY2(!soffice.isEmpty(), "soffice is not installed (make deps installs it)");
    MainWindowFixture f;
    QTemporaryDir folder;
    f.settings.rememberReportFolder(folder.path());
    auto *w = child<EditingWindow>(*f.window, "TeacherListWindow");
    QVERIFY(showActive(*w));
    auto *table = child<DatasetGrid>(w, "teachersGrid");
    DialogSeen seen;
    ModalRunner runner(answerSaveDialog(&seen, QString(), u"teachers.xlsx"_s));
    QTest::keySequence(table, QKeySequence(Qt::CTRL | Qt::Key_E));
    QVERIFY(runner.ran());

    QProcess office;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"HOME"_s, folder.path()); // a profile of its own
    office.setProcessEnvironment(environment);
    // Semicolons, double quotes, UTF-8, cells as shown.
    office.start(soffice,
                 {u"--headless"_s, u"--convert-to"_s,
                  u"csv:Text - txt - csv (StarCalc):59,34,76,1,,0,false,true,true"_s, u"--outdir"_s,
                  folder.filePath(u"out"_s), folder.filePath(u"teachers.xlsx"_s)});
    QVERIFY(office.waitForFinished(120000));
    QFile csv(folder.filePath(u"out/teachers.csv"_s));
    QVERIFY2(csv.open(QIODevice::ReadOnly), office.readAllStandardError().constData());
    QString text = QString::fromUtf8(csv.readAll());
    text.replace(u"\r\n"_s, u"\n"_s).replace(u'\n', u"\r\n"_s);
    const QList<QStringList> records = parseCsv(text, u';', u"\r\n"_s);
    QCOMPARE(records.size(), table->model()->rowCount() + 1);
    QCOMPARE(records.first(), titles(table));
    for (int r = 0; r < table->model()->rowCount(); ++r) {
        QStringList expected;
        for (int c = 0; c < table->model()->columnCount(); ++c) {
            QString text = expectedText(table, r, c);
            // LibreOffice shows a number in its own locale: with a point.
            if (table->tableModel()->fieldAt(c)->type() == FieldType::Float)
                text.replace(u',', u'.');
            expected.append(text);
        }
        QCOMPARE(records.at(r + 1), expected);
    }
}

void TestListExport::unreadableValuesAreNamedOnceWritten_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("named");
    QTest::addColumn<QStringList>("unnamed"); // cells the list does not hold

    const QString students = u"Группы (Grups), столбец Kolvo_studs, запись с кодом 1: 5000000000"_s;
    const QString address = u"Преподаватели (Prepods), столбец Dom_adress, запись с кодом 2"_s;
    const QString lectures = u"Учебный план (Uch_plan), столбец Lekcii, запись с кодом 2: 10,5"_s;
    // The curriculum window's grid shows no student count: the group's is not named.
    QTest::newRow("curriculum, XLSX")
            << u"CurriculumWindow"_s << u"curriculumGrid"_s << u"plan.xlsx"_s
            << QStringList{lectures} << QStringList{address, students};
    QTest::newRow("teachers, CSV")
            << u"TeacherListWindow"_s << u"teachersGrid"_s << u"teachers.csv"_s
            << QStringList{address} << QStringList{students, lectures};
}

// Values another tool wrote that the program cannot read: the list is written with those cells
// empty, and a warning then names the cells of the list, as the reports name theirs.
void TestListExport::unreadableValuesAreNamedOnceWritten()
{
    QFETCH(QString, window);
    QFETCH(QString, grid);
    QFETCH(QString, name);
    QFETCH(QStringList, named);
    QFETCH(QStringList, unnamed);

    MainWindowFixture f(u"UPDATE Grups SET Kolvo_studs = 5000000000 WHERE ID_grupi = 1;"
                        "UPDATE Prepods SET Dom_adress = CAST(X'C328' AS TEXT)"
                        " WHERE ID_prepoda = 2;"
                        "UPDATE Uch_plan SET Lekcii = 10.5 WHERE ID = 2"_s);
    QTemporaryDir folder;
    auto *w = child<EditingWindow>(*f.window, window);
    QVERIFY(showActive(*w));
    auto *table = child<DatasetGrid>(w, grid);
    MessageRecorder messages;
    DialogSeen seen;
    const QString file = QDir(folder.path()).filePath(name);
    ModalRunner runner(answerSaveDialog(&seen, QString(), file));
    QTest::keySequence(table, QKeySequence(Qt::CTRL | Qt::Key_E));
    QVERIFY(runner.ran());
    QVERIFY(QFileInfo(file).size() > 0);
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.last().kind, Messages::Kind::Warning);
    QCOMPARE(messages.last().owner, w);
    const QString text = messages.last().text;
    QVERIFY2(
            text.startsWith(u"В базе данных есть значения, которые программа не может прочитать"_s),
            qPrintable(text));
    QVERIFY2(text.endsWith(u"В файле «%1» эти значения пусты."_s.arg(file)), qPrintable(text));
    for (const QString &cell : named)
        QVERIFY2(text.contains(u"• "_s + cell), qPrintable(text));
    for (const QString &cell : unnamed)
        QVERIFY2(!text.contains(cell), qPrintable(text));
}

// Esc in the file dialog: no file, the folder of the last export stays.
void TestListExport::cancelledDialogWritesNothing()
{
    MainWindowFixture f;
    QTemporaryDir folder, other;
    f.settings.rememberReportFolder(folder.path());
    auto *w = child<EditingWindow>(*f.window, "CurriculumWindow");
    QVERIFY(showActive(*w));
    auto *table = child<DatasetGrid>(w, "curriculumGrid");
    MessageRecorder messages;
    ModalRunner runner([&other](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        QVERIFY(dialog);
        dialog->setDirectory(other.path());
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    QTest::keySequence(table, QKeySequence(Qt::CTRL | Qt::Key_E));
    QVERIFY(runner.ran());
    QCOMPARE(messages.count(), 0);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    QCOMPARE(QDir(other.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    QCOMPARE(Settings().lastReportFolder(), folder.path());
}

void TestListExport::failedWriteSaysSoAndLeavesNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("XLSX") << u"plan.xlsx"_s;
    QTest::newRow("CSV") << u"plan.csv"_s;
}

// A file that cannot be written (a full disk, imitated by a limit on the size of files): the
// message says which file, nothing is left behind, the folder is not remembered.
void TestListExport::failedWriteSaysSoAndLeavesNothing()
{
    QFETCH(QString, name);

    MainWindowFixture f;
    QTemporaryDir folder, other;
    f.settings.rememberReportFolder(folder.path());
    auto *w = child<EditingWindow>(*f.window, "CurriculumWindow");
    QVERIFY(showActive(*w));
    auto *table = child<DatasetGrid>(w, "curriculumGrid");
    MessageRecorder messages;
    DialogSeen seen;
    ModalRunner runner(answerSaveDialog(&seen, QString(), QDir(other.path()).filePath(name)));
    {
        const FileSizeLimit full(200);
        QTest::keySequence(table, QKeySequence(Qt::CTRL | Qt::Key_E));
    }
    QVERIFY(runner.ran());
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.last().kind, Messages::Kind::Warning);
    QCOMPARE(messages.last().owner, w);
    QVERIFY2(messages.last().text.startsWith(u"Не удалось"_s), qPrintable(messages.last().text));
    QCOMPARE(QDir(other.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    QCOMPARE(Settings().lastReportFolder(), folder.path());
}

void TestListExport::copiesTheSelectedRow_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("grid");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("how"); // "Ctrl+C" or "menu"
    QTest::addColumn<QString>("text");

    QTest::newRow("faculty") << u"FacultiesWindow"_s << u"namesGrid"_s << 1 << u"Ctrl+C"_s
                             << u"Экономический факультет\n"_s;
    QTest::newRow("department, lookup column")
            << u"DepartmentsWindow"_s << u"departmentsGrid"_s << 1 << u"menu"_s
            << u"Кафедра экономики\tЭкономический факультет\n"_s;
    QTest::newRow("group, a number")
            << u"SpecialtiesWindow"_s << u"groupsGrid"_s << 0 << u"Ctrl+C"_s << u"ИС-21\t25\n"_s;
    QTest::newRow("teacher, dates as a spreadsheet reads them")
            << u"TeacherListWindow"_s << u"teachersGrid"_s << 0 << u"Ctrl+C"_s
            << u"Иванов Иван Иванович\t316,4\t\t\t15.03.1970\tМуж.\tРФ\t11-22-33\tул. Садовая, "
               "1\t"_s;
    QTest::newRow("curriculum row, lookups and a yes/no")
            << u"CurriculumWindow"_s << u"curriculumGrid"_s << 0 << u"Ctrl+C"_s
            << u"1\tИнформационные системы\tИС-21\tБазы данных\tИванов Иван Иванович\t36\t18\t18\t30\t"_s;
}

// Only the rows, no heading line; a text copied from an editor is not taken over by the grid.
void TestListExport::copiesTheSelectedRow()
{
    QFETCH(QString, window);
    QFETCH(QString, grid);
    QFETCH(int, row);
    QFETCH(QString, how);
    QFETCH(QString, text);

    MainWindowFixture f;
    auto *w = child<EditingWindow>(*f.window, window);
    QVERIFY(showActive(*w));
    auto *table = child<DatasetGrid>(w, grid);
    const QRect cell = table->visualRect(table->model()->index(row, 0));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(table->currentIndex().row(), row);
    QApplication::clipboard()->setText(u"before"_s);
    if (how == u"menu")
        QVERIFY(chooseFromContextMenu(table, u"Копировать строку"_s));
    else
        QTest::keySequence(table, QKeySequence::Copy);
    const QString copied = QApplication::clipboard()->text();
    QVERIFY2(copied.startsWith(text), qPrintable(copied));
    QCOMPARE(copied.count(u'\n'), 1);
    QCOMPARE(copied.count(u'\t'), table->model()->columnCount() - 1);
    QStringList expected;
    for (int c = 0; c < table->model()->columnCount(); ++c)
        expected.append(expectedText(table, row, c));
    QCOMPARE(copied, expected.join(u'\t') + u'\n');

    // Ctrl+C in an editor of the window copies the editor's text.
    if (auto *editor = w->findChild<QLineEdit *>()) {
        editor->setFocus(Qt::TabFocusReason);
        editor->setText(u"из поля"_s);
        editor->selectAll();
        QTest::keySequence(editor, QKeySequence::Copy);
        QCOMPARE(QApplication::clipboard()->text(), u"из поля"_s);
    }
}

void TestListExport::importsIntoTheList_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("changed"); // the column of the copied row made new
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("load");
    QTest::newRow("faculties") << u"FacultiesWindow"_s << u"namesGrid"_s << u"Fakultets"_s
                               << u"Название факультета"_s << QVariant(u"Новый факультет"_s)
                               << true;
    QTest::newRow("departments, cancelled")
            << u"DepartmentsWindow"_s << u"departmentsGrid"_s << u"Kafedri"_s
            << u"Название кафедры"_s << QVariant(u"Новая кафедра"_s) << false;
    QTest::newRow("teachers") << u"TeacherListWindow"_s << u"teachersGrid"_s << u"Prepods"_s
                              << u"ФИО"_s << QVariant(u"Новиков Олег Ильич"_s) << true;
    QTest::newRow("curriculum, another semester")
            << u"CurriculumWindow"_s << u"curriculumGrid"_s << u"Uch_plan"_s << u"Семестр"_s
            << QVariant(u"8"_s) << true;
    QTest::newRow("groups of a specialty")
            << u"SpecialtiesWindow"_s << u"groupsGrid"_s << u"Grups"_s << u"Группа"_s
            << QVariant(u"ИС-29"_s) << true;
}

// The list's own export with one row more comes back: the preview names the new row, and only
// "Загрузить" writes it; the grid then shows it.
void TestListExport::importsIntoTheList()
{
    QFETCH(QString, window);
    QFETCH(QString, grid);
    QFETCH(QString, table);
    QFETCH(QString, changed);
    QFETCH(QVariant, value);
    QFETCH(bool, load);

    MainWindowFixture f;
    QTemporaryDir folder;
    auto *w = child<EditingWindow>(*f.window, window);
    QVERIFY(showActive(*w));
    auto *list = child<DatasetGrid>(w, grid);
    const int rows = list->model()->rowCount();
    QVERIFY(rows >= 1);
    SheetReader::Table sheet = exportedSheet(list, folder.filePath(u"list.csv"_s));
    QCOMPARE(sheet.rows.size(), rows + 1);
    const QVariantList heading = sheet.rows.first();
    const int column = heading.indexOf(changed);
    QVERIFY2(column >= 0, qPrintable(heading.value(0).toString()));
    QVariantList added = sheet.rows.last();
    added[column] = value;
    // A key shown in the grid is left empty: the row is a new one.
    const DatasetTableModel *model = list->tableModel();
    for (int c = 0; c < model->columnCount(); ++c) {
        if (model->fieldAt(c) == model->dataset()->keyField())
            added[heading.indexOf(model->headerData(c, Qt::Horizontal))] = QVariant();
    }
    sheet.rows.append(added);
    const QString file = folder.filePath(u"back.csv"_s);
    QVERIFY(writeSheet(sheet, file));
    const qint64 stored = f.db.count(table);

    MessageRecorder messages;
    ImportAnswers answers(file, load);
    QVERIFY(chooseFromContextMenu(list, u"Импорт из Excel"_s));
    QTRY_VERIFY(!answers.preview.isEmpty());
    QCOMPARE(messages.texts(), QStringList());
    QCOMPARE(answers.fileDialogTitle, u"Импорт из Excel"_s);
    QVERIFY2(answers.preview.contains(
                     u"добавить строк 1, изменить 0, оставить без изменений %1"_s.arg(rows)),
             qPrintable(answers.preview));
    QVERIFY2(answers.preview.contains(u"Будут добавлены:\n  строка %1: "_s.arg(rows + 2)),
             qPrintable(answers.preview));
    QVERIFY(answers.loadEnabled);
    QCOMPARE(f.db.count(table), load ? stored + 1 : stored);
    QCOMPARE(list->model()->rowCount(), load ? rows + 1 : rows);
    if (load)
        QCOMPARE(w->statusText(), u"Загружено из «back.csv»: добавлено строк 1, изменено 0"_s);
}

// A search narrows the list: the sheet is still compared with every teacher, so the whole
// list's export changes nothing and adds nobody.
void TestListExport::importComparesWithTheWholeList()
{
    MainWindowFixture f;
    QTemporaryDir folder;
    auto *w = child<EditingWindow>(*f.window, u"TeacherListWindow"_s);
    QVERIFY(showActive(*w));
    auto *list = child<DatasetGrid>(w, u"teachersGrid"_s);
    const int rows = list->model()->rowCount();
    QVERIFY(rows >= 2);
    const QString file = folder.filePath(u"all.csv"_s);
    QVERIFY(writeSheet(exportedSheet(list, file), file));
    const Dataset *teachers = list->tableModel()->dataset();
    child<QLineEdit>(w, "searchEdit")
            ->setText(teachers->displayTextAt(0, teachers->findField(u"FIO"_s)));
    QTRY_VERIFY(list->model()->rowCount() >= 1 && list->model()->rowCount() < rows);
    const qint64 stored = f.db.count(u"Prepods"_s);
    MessageRecorder messages;
    ImportAnswers answers(file, true);
    QVERIFY(chooseFromContextMenu(list, u"Импорт из Excel"_s));
    QTRY_VERIFY(!answers.preview.isEmpty());
    QCOMPARE(messages.texts(), QStringList());
    QVERIFY2(answers.preview.contains(
                     u"добавить строк 0, изменить 0, оставить без изменений %1"_s.arg(rows)),
             qPrintable(answers.preview));
    QVERIFY(!answers.loadEnabled);
    QCOMPARE(f.db.count(u"Prepods"_s), stored);
}

// A sheet with a name that finds no row is refused with a warning naming the cell, before any
// preview; nothing is written.
void TestListExport::refusedSheetWritesNothing()
{
    MainWindowFixture f;
    QTemporaryDir folder;
    auto *w = child<EditingWindow>(*f.window, u"DepartmentsWindow"_s);
    QVERIFY(showActive(*w));
    auto *list = child<DatasetGrid>(w, u"departmentsGrid"_s);
    SheetReader::Table sheet;
    sheet.rows = {{u"Название кафедры"_s, u"Факультет"_s}, {u"Новая"_s, u"Факультет магии"_s}};
    const QString file = folder.filePath(u"refused.csv"_s);
    QVERIFY(writeSheet(sheet, file));
    const qint64 stored = f.db.count(u"Kafedri"_s);
    MessageRecorder messages;
    ImportAnswers answers(file, true);
    QVERIFY(chooseFromContextMenu(list, u"Импорт из Excel"_s));
    QTRY_COMPARE(messages.count(), 1);
    QVERIFY2(messages.texts().first().contains(
                     u"Строка 2, столбец «Факультет» (B2): в таблице «Факультеты» нет «Факультет "
                     "магии»"_s),
             qPrintable(messages.texts().first()));
    QVERIFY(answers.preview.isEmpty());
    QCOMPARE(f.db.count(u"Kafedri"_s), stored);
}

QTEST_MAIN(TestListExport)
#include "tst_list_export.moc"
