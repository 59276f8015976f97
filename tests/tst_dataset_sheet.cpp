// A dataset's rows as a sheet: read a window at a time (orventa-cli's export of the curriculum),
// the rows, their order, their values and the cells that could not be read are those of the
// dataset opened whole, and the dataset is left as it was found; every window is derived from the
// streams and norms read at the first.

#include "data/datasets/Connection.h"
#include "data/datasets/Dataset.h"
#include "data/engines/Sqlite.h"
#include "department/DataModule.h"
#include "department/DemoData.h"
#include "department/NewDatabase.h"
#include "exporting/DatasetSheet.h"
#include "spreadsheet/CsvWriter.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The rows of another source, with something done once, after the first row.
class AfterFirstRow : public Spreadsheet::RowSource
{
public:
    AfterFirstRow(std::shared_ptr<Spreadsheet::RowSource> rows, std::function<void()> action)
        : m_rows(std::move(rows)), m_action(std::move(action))
    { }

    bool next(QVariantList &values) override
    {
        const bool given = m_rows->next(values);
        if (given && m_action)
            std::exchange(m_action, {})();
        return given;
    }

private:
    std::shared_ptr<Spreadsheet::RowSource> m_rows;
    std::function<void()> m_action;
};

QStringList cellNames(const QList<UnreadableCell> &cells)
{
    QStringList names;
    for (const UnreadableCell &cell : cells)
        names.append(cell.table + u'.' + cell.column + u'#' + cell.key.toString());
    names.sort();
    return names;
}

} // namespace

class TestDatasetSheet : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void windowsGiveTheRowsOfAnOpen_data();
    void windowsGiveTheRowsOfAnOpen();
    void windowsAreDerivedFromWhatTheFirstRead();

private:
    QTemporaryDir m_dir;
    QString m_file;
};

void TestDatasetSheet::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_file = m_dir.filePath(u"DataBase.mdb"_s);
    const DemoSizes sizes;
    createDatabaseFile(m_file, &sizes);
    // Two cells no field can show, in rows of different windows, and a teacher's name no field
    // can show, looked up by some rows.
    SqliteDatabase db;
    db.open(m_file, SqliteDatabase::OpenMode::ReadWriteExisting);
    db.exec(u"UPDATE Uch_plan SET Lekcii = 'двадцать' WHERE ID = 5"_s);
    db.exec(u"UPDATE Uch_plan SET Praktika = 1e30 WHERE ID = 170"_s);
    db.exec(u"UPDATE Prepods SET FIO = x'ff00ff' WHERE ID_prepoda = 3"_s);
}

void TestDatasetSheet::windowsGiveTheRowsOfAnOpen_data()
{
    QTest::addColumn<int>("windowRows");
    // Whether the module opened only what the curriculum's lookups read of the other tables.
    QTest::addColumn<bool>("lookupsOnly");
    for (const bool lookupsOnly : {false, true}) {
        const char *opening = lookupsOnly ? "lookups only" : "every other table";
        QTest::addRow("one row a window, %s", opening) << 1 << lookupsOnly;
        QTest::addRow("windows ending inside the rows, %s", opening) << 7 << lookupsOnly;
        QTest::addRow("the last window exactly full, %s", opening) << 18 << lookupsOnly; // 180
        QTest::addRow("one window, %s", opening) << 10000 << lookupsOnly;
    }
}

void TestDatasetSheet::windowsGiveTheRowsOfAnOpen()
{
    QFETCH(int, windowRows);
    QFETCH(bool, lookupsOnly);
    DataModule whole(m_file);
    Dataset *all = whole.curriculum.dataset;
    QCOMPARE(all->recordCount(), 180);
    const QList<DatasetSheet::ColumnChoice> columns = DatasetSheet::visibleFields(*all);
    const QByteArray expected = CsvWriter::bytes(DatasetSheet::make(*all, columns, u"План"_s));
    const QList<UnreadableCell> expectedCells = DatasetSheet::unreadableCells(*all, columns);
    QCOMPARE(expectedCells.size(), 3);

    DataModule module(m_file, nullptr,
                      lookupsOnly ? DataModule::Opening::CurriculumLookups
                                  : DataModule::Opening::AllButCurriculum);
    Dataset *plan = module.curriculum.dataset;
    QVERIFY(!plan->isActive());
    if (lookupsOnly) {
        // A teacher's key and name, which the curriculum looks up, and nothing else of the card;
        // no table the curriculum does not look into.
        Dataset *teachers = module.teachers.dataset;
        QCOMPARE(teachers->recordCount(), whole.teachers.dataset->recordCount());
        QCOMPARE(teachers->valueAt(0, module.teachers.fullName),
                 whole.teachers.dataset->valueAt(0, whole.teachers.fullName));
        QVERIFY(whole.teachers.dataset->valueAt(0, whole.teachers.birthDate).isValid());
        QVERIFY(!teachers->valueAt(0, module.teachers.birthDate).isValid());
        QVERIFY(!module.faculties.dataset->isActive());
        QVERIFY(!module.departments.dataset->isActive());
    }
    const QStringList query = plan->sql();
    {
        const DatasetSheet::WindowedSheet sheet(*plan, columns, u"План"_s, windowRows);
        QCOMPARE(CsvWriter::bytes(sheet.sheet()), expected);
        QCOMPARE(sheet.rowCount(), 180);
        // Each once, whichever window found it.
        QCOMPARE(cellNames(sheet.unreadableCells()), cellNames(expectedCells));
    }
    // Left as it was found: closed, with its query.
    QVERIFY(!plan->isActive());
    QCOMPARE(plan->sql(), query);
    plan->open();
    QCOMPARE(plan->recordCount(), 180);
}

void TestDatasetSheet::windowsAreDerivedFromWhatTheFirstRead()
{
    // A file of its own, which another connection changes while the rows are read.
    const QString file = m_dir.filePath(u"Changed.mdb"_s);
    QVERIFY(QFile::copy(m_file, file));
    const auto wholeExport = [&file] {
        DataModule whole(file);
        Dataset *all = whole.curriculum.dataset;
        return CsvWriter::bytes(
                DatasetSheet::make(*all, DatasetSheet::visibleFields(*all), u"План"_s));
    };
    const QByteArray before = wholeExport();

    DataModule module(file, nullptr, DataModule::Opening::CurriculumLookups);
    Dataset *plan = module.curriculum.dataset;
    const DatasetSheet::WindowedSheet windowed(*plan, DatasetSheet::visibleFields(*plan), u"План"_s,
                                               7);
    Spreadsheet::Sheet sheet = windowed.sheet();
    // Once the first window is read: a row of a later window becomes a stream of two groups, and
    // the year's consultations count twice as many hours.
    sheet.rowSource = std::make_shared<AfterFirstRow>(sheet.rowSource, [&file] {
        SqliteDatabase other;
        other.open(file, SqliteDatabase::OpenMode::ReadWriteExisting);
        other.exec(u"DELETE FROM Uch_plan_grups WHERE ID_plan = 100"_s);
        other.exec(u"INSERT INTO Uch_plan_grups (ID_plan, ID_grupi) VALUES (100, 1), (100, 2)"_s);
        other.exec(u"UPDATE LoadNorms SET Consult_full_time = '0,1', Consult_other = '0,3'"_s);
    });
    QCOMPARE(CsvWriter::bytes(sheet), before);
    QCOMPARE(windowed.rowCount(), 180);
    // The change is one an open made after it shows.
    QVERIFY(wholeExport() != before);
}

QTEST_GUILESS_MAIN(TestDatasetSheet)
#include "tst_dataset_sheet.moc"
