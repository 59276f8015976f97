#include "data/datasets/FieldList.h"
#include "data/datasets/RowStore.h"
#include "data/datasets/RowView.h"
#include "data/sql/DataError.h"

#include <QtTest>

namespace {

// The record of fields made without a dataset: the view never reads through it.
class NoRecord : public FieldRecord
{
public:
    QString name() const override { return QStringLiteral("Prepods"); }
    QVariant activeValue(const Field *) const override { return {}; }
    bool activeStoredInteger(const Field *, qint64 *) const override { return false; }
    bool activeStoredText(const Field *, const QString **) const override { return false; }
    void setActiveValue(Field *, const QVariant &) override { }
};

// Teachers as a server may return them, not by key: key, name (null for none), department, and
// whether the row was deleted since it was read.
struct Row
{
    qint64 key;
    const char16_t *name;
    qint64 department;
    bool deleted = false;
};
const Row Rows[] = {
        {3, u"Сидоров", 1}, {1, u"иванова", 2},       {5, nullptr, 1},
        {2, u"Ильин", 1},   {4, u"Игнатов", 2, true}, {6, u"Петров", 1},
};

// A row store of Rows over the fields ID (key), FIO and ID_kaf, and a lookup that is never read.
struct Fixture
{
    NoRecord record;
    FieldList fields{QStringLiteral("Prepods")};
    Field *id, *name, *department, *lookup;
    std::unique_ptr<RowStore> store;

    Fixture()
    {
        auto add = [this](const char *fieldName, FieldKind kind, FieldType type) {
            return fields.add(std::make_unique<Field>(nullptr, record, fields.nextIndex(),
                                                      fields.nextSlot(kind),
                                                      QString::fromLatin1(fieldName), kind, type));
        };
        id = add("ID", FieldKind::Data, FieldType::AutoNumber);
        name = add("FIO", FieldKind::Data, FieldType::Text);
        department = add("ID_kaf", FieldKind::Data, FieldType::Integer);
        lookup = add("Kafedra", FieldKind::Lookup, FieldType::Text);
        store = std::make_unique<RowStore>(fields.storeTypes());
        for (const Row &row : Rows) {
            const int r = store->addRow();
            store->set(r, id->slot(), row.key);
            if (row.name)
                store->set(r, name->slot(), QString::fromUtf16(row.name));
            store->set(r, department->slot(), row.department);
            if (row.deleted)
                store->markDeleted(r);
        }
    }

    QList<qint64> keysOf(const RowView &view) const
    {
        QList<qint64> keys;
        for (int pos = 0; pos < view.size(); ++pos)
            keys.append(store->integer(view.storeRow(pos), id->slot()));
        return keys;
    }
};

bool noStoredValues(const StoredValue &, const QString &)
{
    return false;
}

} // namespace

// Which rows of a row store a dataset presents, and in what order, without a database: the order
// of the read or of the key, a detail's rows, a filter and a sort, alone and together.
class TestRowView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }
    void presentsTheRowsItIsAskedFor_data();
    void presentsTheRowsItIsAskedFor();
    void aCellReadFromAnotherValueIsJudgedOnWhatWasStored();
    void anAddedRowGoesToTheEnd_data();
    void anAddedRowGoesToTheEnd();
    void sortRefusesWhatIsNoDataFieldOrOrder_data();
    void sortRefusesWhatIsNoDataFieldOrOrder();
};

void TestRowView::presentsTheRowsItIsAskedFor_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::addColumn<bool>("detail");
    QTest::addColumn<QVariant>("masterKey");
    QTest::addColumn<QStringList>("filter"); // a row passes when it matches any; none: no filter
    QTest::addColumn<QString>("sort");
    QTest::addColumn<QList<qint64>>("keys");

    const QVariant none;
    const QStringList noFilter;
    QTest::newRow("as read, the deleted row left out")
            << false << false << none << noFilter << QString() << QList<qint64>{3, 1, 5, 2, 6};
    QTest::newRow("by key") << true << false << none << noFilter << QString()
                            << QList<qint64>{1, 2, 3, 5, 6};
    QTest::newRow("a detail: the master's rows only")
            << true << true << QVariant(1) << noFilter << QString() << QList<qint64>{2, 3, 5, 6};
    QTest::newRow("a detail of a master key no row has")
            << true << true << QVariant(7) << noFilter << QString() << QList<qint64>{};
    QTest::newRow("a detail without a master row holds none")
            << true << true << none << noFilter << QString() << QList<qint64>{};
    QTest::newRow("a filter ignores the case of letters, passes no null")
            << false << false << none << QStringList{u"и%"_qs} << QString() << QList<qint64>{1, 2};
    QTest::newRow("a filter of _ and %")
            << false << false << none << QStringList{u"_е%о_"_qs} << QString() << QList<qint64>{6};
    QTest::newRow("an empty filter passes only empty texts")
            << false << false << none << QStringList{u""_qs} << QString() << QList<qint64>{};
    QTest::newRow("a filter of two patterns passes a row matching either")
            << false << false << none << QStringList{u"п%"_qs, u"%ин"_qs} << QString()
            << QList<qint64>{2, 6};
    QTest::newRow("ё and е are one letter")
            << false << false << none << QStringList{u"ПЁТРОВ"_qs} << QString() << QList<qint64>{6};
    QTest::newRow("a detail, a filter and a sort at once")
            << true << true << QVariant(1) << QStringList{u"%о%"_qs} << u"FIO DESC"_qs
            << QList<qint64>{3, 6};
    QTest::newRow("a sort of texts: a null first, the alphabet's order, the case ignored")
            << false << false << none << noFilter << u"FIO"_qs << QList<qint64>{5, 1, 2, 6, 3};
    QTest::newRow("descending: the null last")
            << false << false << none << noFilter << u"FIO DESC"_qs << QList<qint64>{3, 6, 2, 1, 5};
    QTest::newRow("a sort of two keys") << false << false << none << noFilter
                                        << u"ID_kaf, ID DESC"_qs << QList<qint64>{6, 5, 3, 2, 1};
}

void TestRowView::presentsTheRowsItIsAskedFor()
{
    QFETCH(bool, byKey);
    QFETCH(bool, detail);
    QFETCH(QVariant, masterKey);
    QFETCH(QStringList, filter);
    QFETCH(QString, sort);
    QFETCH(QList<qint64>, keys);

    Fixture f;
    RowView view(f.fields, noStoredValues);
    view.setStore(f.store.get(), byKey ? f.id : nullptr);
    view.setDetail(detail ? f.department : nullptr, masterKey);
    view.setFilter(f.name, filter);
    view.sortBy(sort, view.parseSort(sort));
    view.build();
    QCOMPARE(f.keysOf(view), keys);
    QCOMPARE(view.filterField(), filter.isEmpty() ? nullptr : f.name);
    QCOMPARE(view.filterPatterns(), filter);
    for (int pos = 0; pos < view.size(); ++pos)
        QCOMPARE(view.indexOf(view.storeRow(pos)), pos);
    QCOMPARE(view.storeRow(view.size()), -1);

    // A new store drops the order by key and what the view held, until it is built again.
    view.setStore(f.store.get(), nullptr);
    QCOMPARE(view.size(), 0);
}

void TestRowView::aCellReadFromAnotherValueIsJudgedOnWhatWasStored()
{
    Fixture f;
    // The row without a name was read from a blob: its cell is null, the blob is kept.
    const int blobRow = 2;
    f.store->keepStoredValue(blobRow, f.name->slot(), StoredValue::blob(QByteArray("Иван")));
    QList<QString> asked;
    RowView view(f.fields, [&asked](const StoredValue &stored, const QString &pattern) {
        asked.append(QString::fromUtf8(stored.bytes()) + u' ' + pattern);
        return true;
    });
    view.setStore(f.store.get(), nullptr);
    view.setFilter(f.name, {u"Ив%"_qs});
    view.build();
    QCOMPARE(f.keysOf(view), (QList<qint64>{1, 5}));
    QCOMPARE(asked, QList<QString>{u"Иван Ив%"_qs}); // with the pattern as given
}

void TestRowView::anAddedRowGoesToTheEnd_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::newRow("rows as read") << false;
    QTest::newRow("rows by key") << true;
}

void TestRowView::anAddedRowGoesToTheEnd()
{
    QFETCH(bool, byKey);
    Fixture f;
    RowView view(f.fields, noStoredValues);
    view.setStore(f.store.get(), byKey ? f.id : nullptr);
    view.build();
    const int added = f.store->addRow();
    f.store->set(added, f.id->slot(), 0); // a key lower than any: still the last row
    view.appendRow(added);
    QCOMPARE(view.storeRow(view.size() - 1), added);
    view.removeAt(0);
    view.build(); // built again, it keeps the added row last and the removed one
    QCOMPARE(view.storeRow(view.size() - 1), added);
    QCOMPARE(view.size(), 6);
}

void TestRowView::sortRefusesWhatIsNoDataFieldOrOrder_data()
{
    QTest::addColumn<QString>("sort");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown field")
            << u"Nonexistent"_qs << u"Prepods: поле «Nonexistent» не найдено"_qs;
    QTest::newRow("an order neither ASC nor DESC")
            << u"FIO UP"_qs << u"Prepods: неверный порядок сортировки «FIO UP»"_qs;
    QTest::newRow("too many words")
            << u"FIO ASC NULLS"_qs << u"Prepods: неверный порядок сортировки «FIO ASC NULLS»"_qs;
}

void TestRowView::sortRefusesWhatIsNoDataFieldOrOrder()
{
    QFETCH(QString, sort);
    QFETCH(QString, message);
    Fixture f;
    RowView view(f.fields, noStoredValues);
    try {
        view.parseSort(sort);
        QFAIL("parsed");
    } catch (const DataError &error) {
        QCOMPARE(error.message(), message);
    }
}

QTEST_GUILESS_MAIN(TestRowView)
#include "tst_row_view.moc"
