#include "data/datasets/DerivedCells.h"
#include "data/datasets/FieldList.h"
#include "data/datasets/LookupTable.h"
#include "data/engines/Sqlite.h"
#include "data/sql/DataError.h"

#include <QtTest>

#include <limits>

namespace {

// The pending row of the fixture's fields: the values typed into it.
class PendingRecord : public FieldRecord
{
public:
    QString name() const override { return QStringLiteral("Prepods"); }
    QVariant activeValue(const Field *field) const override { return values.value(field); }
    bool activeStoredInteger(const Field *, qint64 *) const override { return false; }
    bool activeStoredText(const Field *, const QString **) const override { return false; }
    void setActiveValue(Field *field, const QVariant &value) override { values[field] = value; }

    QHash<const Field *, QVariant> values;
};

// One looked-into table, Kafedri, in a database in memory; the dataset it belongs to open or not.
class OneTable : public LookupTables
{
public:
    explicit OneTable(Database &db) : m_db(db) { }

    bool looksIntoOpenDataset(const Field *) const override { return open; }
    LookupTable &lookupTableOf(const Field *) override
    {
        ++asked;
        if (!table)
            table = std::make_unique<LookupTable>(m_db, QStringLiteral("Kafedri"));
        return *table;
    }
    quint64 lookupEpoch() const override { return epoch; }

    bool open = true;
    quint64 epoch = 1;
    int asked = 0;
    std::unique_ptr<LookupTable> table;

private:
    Database &m_db;
};

// Teachers' rows with the department they belong to (ID_kaf, and the same number as a text,
// Kod_kaf, a key of another type),
// its name looked up (Kafedra) and its number looked up as an integer field (Nomer, which reads
// only integers), and the key twice as a calculated field (Twice).
struct Fixture
{
    SqliteDatabase db;
    OneTable tables{db};
    PendingRecord pending;
    FieldList fields{QStringLiteral("Prepods")};
    Field *department, *code, *name, *nameByCode, *number, *twice;
    DerivedCells derived{fields, tables};
    std::unique_ptr<RowStore> store;

    explicit Fixture(const QString &departments)
    {
        db.open(QStringLiteral(":memory:"), SqliteDatabase::OpenMode::Create);
        db.exec(QStringLiteral("CREATE TABLE Kafedri (ID_kaf INTEGER PRIMARY KEY, "
                               "Name_kaf TEXT, Nomer)"));
        db.exec(QStringLiteral("INSERT INTO Kafedri VALUES ") + departments);
        auto add = [this](const char *fieldName, FieldKind kind, FieldType type) {
            Field *field = fields.add(std::make_unique<Field>(
                    nullptr, pending, fields.nextIndex(), fields.nextSlot(kind),
                    QString::fromLatin1(fieldName), kind, type));
            derived.fieldsChanged();
            return field;
        };
        department = add("ID_kaf", FieldKind::Data, FieldType::Integer);
        code = add("Kod_kaf", FieldKind::Data, FieldType::Text);
        name = add("Kafedra", FieldKind::Lookup, FieldType::Text);
        name->setLookup(nullptr, u"ID_kaf"_qs, u"ID_kaf"_qs, u"Name_kaf"_qs);
        nameByCode = add("KafedraPoKodu", FieldKind::Lookup, FieldType::Text);
        nameByCode->setLookup(nullptr, u"Kod_kaf"_qs, u"ID_kaf"_qs, u"Name_kaf"_qs);
        number = add("Nomer", FieldKind::Lookup, FieldType::Integer);
        number->setLookup(nullptr, u"ID_kaf"_qs, u"ID_kaf"_qs, u"Nomer"_qs);
        twice = add("Twice", FieldKind::Calculated, FieldType::Integer);
        // A reference holds any key, as Dataset gives it.
        for (Field *field : {department, number, twice})
            field->setRange(std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
        derived.setHook([this](const RowValues &in, CalculatedValues &out) {
            if (!in.isNull(department))
                out.setAsInteger(twice, 2 * in.asInteger(department));
        });
        store = std::make_unique<RowStore>(fields.storeTypes());
    }

    int addRow(const QVariant &key)
    {
        const int row = store->addRow();
        store->set(row, department->slot(), key);
        store->set(row, code->slot(), key.isValid() ? key.toString() : QVariant());
        return row;
    }
    QVariant cell(int row, const Field *field) const
    {
        return store->value(row, fields.storeColumn(field));
    }
};

const QString Dense = u"(1, 'Математики', 10), (2, 'Физики', 'двадцать'), "
                      "(4, 'Химии', 40)"_qs;
const QString Sparse = u"(1, 'Математики', 10), (2, 'Физики', 'двадцать'), "
                       "(4000000000, 'Химии', 40)"_qs;

} // namespace

// The lookup and calculated cells of rows over a small looked-into table, without a dataset:
// each key found or not, keys of another type, a table whose keys lie far apart, the looked-into
// dataset closed, the pending row.
class TestDerivedCells : public QObject
{
    Q_OBJECT

private slots:
    void eachRowGetsItsLookupsAndCalculation_data();
    void eachRowGetsItsLookupsAndCalculation();
    void aLookupOfAClosedDatasetIsNull();
    void aNewEpochAsksForTheTableAgain();
    void thePendingRowIsDerivedFromItsValues();
    void aLookupNotFoundFailsAtItsRead_data();
    void aLookupNotFoundFailsAtItsRead();
};

void TestDerivedCells::eachRowGetsItsLookupsAndCalculation_data()
{
    QTest::addColumn<QString>("departments");
    QTest::addColumn<QVariant>("key");
    QTest::addColumn<QVariant>("name");
    QTest::addColumn<QVariant>("nameByCode");
    QTest::addColumn<QVariant>("number");
    QTest::addColumn<QVariant>("twice");

    const QVariant null;
    for (const auto &[tableName, table] :
         {std::pair{"dense keys", Dense}, {"sparse keys", Sparse}}) {
        const qint64 far = table == Dense ? 4 : 4000000000;
        auto row = [&](const char *what) -> QTestData & {
            return QTest::addRow("%s: %s", tableName, what);
        };
        row("found") << table << QVariant(1) << QVariant(u"Математики"_qs)
                     << QVariant(u"Математики"_qs) << QVariant(qint64(10)) << QVariant(qint64(2));
        row("the last key") << table << QVariant(far) << QVariant(u"Химии"_qs)
                            << QVariant(u"Химии"_qs) << QVariant(qint64(40)) << QVariant(2 * far);
        row("a value the field cannot read is null")
                << table << QVariant(2) << QVariant(u"Физики"_qs) << QVariant(u"Физики"_qs) << null
                << QVariant(qint64(4));
        row("a key no row has") << table << QVariant(3) << null << null << null
                                << QVariant(qint64(6));
        row("a key below every key")
                << table << QVariant(-1) << null << null << null << QVariant(qint64(-2));
        row("null keys") << table << null << null << null << null << null;
    }
}

void TestDerivedCells::eachRowGetsItsLookupsAndCalculation()
{
    QFETCH(QString, departments);
    QFETCH(QVariant, key);
    Fixture f(departments);
    // Another row first: the cells made for its keys must not leak into the row tested.
    const int other = f.addRow(1);
    const int row = f.addRow(key);
    QVERIFY(f.derived.prepareForReading());
    f.derived.deriveRead(*f.store, other);
    f.derived.deriveRead(*f.store, row);
    QVERIFY(f.derived.holds(*f.store, row, f.tables.epoch));
    QTEST(f.cell(row, f.name), "name");
    QTEST(f.cell(row, f.nameByCode), "nameByCode");
    QTEST(f.cell(row, f.number), "number");
    QTEST(f.cell(row, f.twice), "twice");

    // Derived again at a read, after the stored values changed: the same cells.
    f.store->setStamp(row, 0);
    QVERIFY(!f.derived.holds(*f.store, row, f.tables.epoch));
    f.derived.ensureDerived(*f.store, row);
    QTEST(f.cell(row, f.name), "name");
    QTEST(f.cell(row, f.number), "number");
    QCOMPARE(f.cell(other, f.name), QVariant(u"Математики"_qs));
}

void TestDerivedCells::aLookupOfAClosedDatasetIsNull()
{
    Fixture f(Dense);
    f.tables.open = false;
    const int row = f.addRow(1);
    QVERIFY(!f.derived.prepareForReading()); // not as the rows are read
    f.derived.ensureDerived(*f.store, row);
    QCOMPARE(f.cell(row, f.name), QVariant());
    QCOMPARE(f.cell(row, f.twice), QVariant(qint64(2))); // the calculation needs no table
    QCOMPARE(f.tables.asked, 0);

    // Opened, the rows are derived again once told so.
    f.tables.open = true;
    f.derived.invalidate();
    f.derived.ensureDerived(*f.store, row);
    QCOMPARE(f.cell(row, f.name), QVariant(u"Математики"_qs));
}

void TestDerivedCells::aNewEpochAsksForTheTableAgain()
{
    Fixture f(Dense);
    const int row = f.addRow(1);
    f.derived.ensureDerived(*f.store, row);
    const int asked = f.tables.asked;
    QVERIFY(asked > 0);
    f.derived.ensureDerived(*f.store, row);
    QCOMPARE(f.tables.asked, asked);

    // The tables were dropped: a row derived in the last epoch holds no more.
    f.db.exec(u"UPDATE Kafedri SET Name_kaf = 'Алгебры' WHERE ID_kaf = 1"_qs);
    f.tables.table.reset();
    ++f.tables.epoch;
    QVERIFY(!f.derived.holds(*f.store, row, f.tables.epoch));
    f.derived.ensureDerived(*f.store, row);
    QVERIFY(f.tables.asked > asked);
    QCOMPARE(f.cell(row, f.name), QVariant(u"Алгебры"_qs));
}

void TestDerivedCells::thePendingRowIsDerivedFromItsValues()
{
    Fixture f(Sparse);
    f.pending.values[f.department] = qint64(4000000000);
    f.pending.values[f.code] = u"1"_qs;
    QCOMPARE(f.derived.pendingLookup(f.name, f.pending), QVariant(u"Химии"_qs));
    QCOMPARE(f.derived.pendingLookup(f.nameByCode, f.pending), QVariant(u"Математики"_qs));
    QCOMPARE(f.derived.pendingCalculated(0, f.pending).at(f.twice->slot()),
             QVariant(qint64(8000000000)));

    // Its calculation is kept until a value of it changes.
    f.pending.values[f.department] = qint64(2);
    QCOMPARE(f.derived.pendingCalculated(0, f.pending).at(f.twice->slot()),
             QVariant(qint64(8000000000)));
    f.derived.pendingChanged();
    QCOMPARE(f.derived.pendingCalculated(0, f.pending).at(f.twice->slot()), QVariant(qint64(4)));
    QCOMPARE(f.derived.pendingLookup(f.number, f.pending), QVariant()); // 'двадцать'

    f.pending.values.remove(f.department);
    QCOMPARE(f.derived.pendingLookup(f.name, f.pending), QVariant());
    f.tables.open = false;
    f.pending.values[f.department] = qint64(1);
    QCOMPARE(f.derived.pendingLookup(f.name, f.pending), QVariant());
}

void TestDerivedCells::aLookupNotFoundFailsAtItsRead_data()
{
    QTest::addColumn<QString>("keyField");
    QTest::addColumn<QString>("lookupKey");
    QTest::addColumn<QString>("result");
    QTest::newRow("no key field of that name") << u"ID_fak"_qs << u"ID_kaf"_qs << u"Name_kaf"_qs;
    QTest::newRow("no key column") << u"ID_kaf"_qs << u"ID_fak"_qs << u"Name_kaf"_qs;
    QTest::newRow("no result column") << u"ID_kaf"_qs << u"ID_kaf"_qs << u"Name_fak"_qs;
}

void TestDerivedCells::aLookupNotFoundFailsAtItsRead()
{
    QFETCH(QString, keyField);
    QFETCH(QString, lookupKey);
    QFETCH(QString, result);
    Fixture f(Dense);
    f.name->setLookup(nullptr, keyField, lookupKey, result);
    const int row = f.addRow(1);
    QVERIFY(!f.derived.prepareForReading()); // left for the read, which says why
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            f.derived.ensureDerived(*f.store, row);
            QFAIL("derived");
        } catch (const DataError &error) {
            QCOMPARE(error.message(), u"Prepods: подстановка поля «Kafedra» не найдена"_qs);
        }
        QVERIFY(!f.derived.holds(*f.store, row, f.tables.epoch));
    }
}

QTEST_GUILESS_MAIN(TestDerivedCells)
#include "tst_derived_cells.moc"
