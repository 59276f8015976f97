#include "data/datasets/RowStore.h"
#include "data/datasets/TextPool.h"

#include <QtTest>

#include <cstring>
#include <limits>

// The row store of a dataset: what a cell holds for each type, the null mask of a row, texts
// shared through one pool by both ways in, and deleted rows.
class TestRowStore : public QObject
{
    Q_OBJECT

private slots:
    void valueRoundTrips_data();
    void valueRoundTrips();
    void nullsArePerColumn_data();
    void nullsArePerColumn();
    void equalTextsShareOneId_data();
    void equalTextsShareOneId();
    void ownTextsGivenBackKeepTheirIds();
    void utf8KeysOutliveTheirBuffer();
    void textsOutliveTheirStore_data();
    void textsOutliveTheirStore();
    void poolKeepsNullAndEmptyApart();
    void deletedRowsKeepTheirPlace_data();
    void deletedRowsKeepTheirPlace();
    void storedValuesAreKeptPerCellUntilWritten();
    void rowsKeepTheirCellsAcrossBlocks_data();
    void rowsKeepTheirCellsAcrossBlocks();
    void aStoreReadAgainFillsTheBlocksOfTheLast_data();
    void aStoreReadAgainFillsTheBlocksOfTheLast();
    void rowsWrittenAgainKeepTheOthers_data();
    void rowsWrittenAgainKeepTheOthers();
    void rowsOfMoreShapesThanKeptReadBack();
};

static quint64 bits(double d)
{
    quint64 b;
    std::memcpy(&b, &d, sizeof b);
    return b;
}

void TestRowStore::valueRoundTrips_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("written");
    QTest::addColumn<QVariant>("read"); // invalid: a null
    // The cell as integer() gives it to the sort; not read for a null, a Text or a Float.
    QTest::addColumn<qint64>("integer");

    const int autoNumber = int(FieldType::AutoNumber), integer = int(FieldType::Integer),
              text = int(FieldType::Text), date = int(FieldType::Date),
              boolean = int(FieldType::Boolean), real = int(FieldType::Float);
    const int intMin = std::numeric_limits<int>::min(), intMax = std::numeric_limits<int>::max();
    const QDate birthday(1980, 4, 5);
    const QDate ancient(-4800, 1, 1); // before the first Julian day: a negative cell

    const qint64 int64Min = std::numeric_limits<qint64>::min(),
                 int64Max = std::numeric_limits<qint64>::max();
    // Integers read as qint64, with all their 64 bits.
    auto wide = [](qint64 n) { return QVariant(n); };
    QTest::newRow("auto-number") << autoNumber << QVariant(123456) << wide(123456)
                                 << qint64(123456);
    QTest::newRow("auto-number beyond 32 bits")
            << autoNumber << wide(5000000000) << wide(5000000000) << qint64(5000000000);
    QTest::newRow("integer") << integer << QVariant(42) << wide(42) << qint64(42);
    QTest::newRow("negative integer keeps its sign")
            << integer << QVariant(-7) << wide(-7) << qint64(-7);
    QTest::newRow("smallest int") << integer << QVariant(intMin) << wide(intMin) << qint64(intMin);
    QTest::newRow("largest int") << integer << QVariant(intMax) << wide(intMax) << qint64(intMax);
    QTest::newRow("just past the largest int") << integer << wide(qint64(intMax) + 1)
                                               << wide(qint64(intMax) + 1) << qint64(intMax) + 1;
    QTest::newRow("just below the smallest int") << integer << wide(qint64(intMin) - 1)
                                                 << wide(qint64(intMin) - 1) << qint64(intMin) - 1;
    QTest::newRow("5000000000 is not cut to 32 bits")
            << integer << wide(5000000000) << wide(5000000000) << qint64(5000000000);
    QTest::newRow("smallest 64-bit integer")
            << integer << wide(int64Min) << wide(int64Min) << int64Min;
    QTest::newRow("largest 64-bit integer")
            << integer << wide(int64Max) << wide(int64Max) << int64Max;
    QTest::newRow("zero is not a null") << integer << QVariant(0) << wide(0) << qint64(0);
    QTest::newRow("integer given as an int reads as qint64")
            << integer << QVariant(5) << wide(5) << qint64(5);
    QTest::newRow("text") << text << QVariant(u"Иванов Иван Иванович"_qs)
                          << QVariant(u"Иванов Иван Иванович"_qs) << qint64(0);
    QTest::newRow("empty text is not a null")
            << text << QVariant(u""_qs) << QVariant(u""_qs) << qint64(0);
    QTest::newRow("date") << date << QVariant(birthday) << QVariant(birthday)
                          << birthday.toJulianDay();
    QTest::newRow("date with a negative Julian day")
            << date << QVariant(ancient) << QVariant(ancient) << ancient.toJulianDay();
    QTest::newRow("true") << boolean << QVariant(true) << QVariant(true) << qint64(1);
    QTest::newRow("false is not a null")
            << boolean << QVariant(false) << QVariant(false) << qint64(0);
    QTest::newRow("float") << real << QVariant(0.1 + 0.2) << QVariant(0.1 + 0.2) << qint64(0);
    QTest::newRow("negative zero") << real << QVariant(-0.0) << QVariant(-0.0) << qint64(0);
    QTest::newRow("a double of a whole number")
            << real << QVariant(36.0) << QVariant(36.0) << qint64(0);
    QTest::newRow("zero is not a null float")
            << real << QVariant(0.0) << QVariant(0.0) << qint64(0);
    QTest::newRow("smallest subnormal")
            << real << QVariant(std::numeric_limits<double>::denorm_min())
            << QVariant(std::numeric_limits<double>::denorm_min()) << qint64(0);
    QTest::newRow("largest double") << real << QVariant(std::numeric_limits<double>::max())
                                    << QVariant(std::numeric_limits<double>::max()) << qint64(0);
    // Nulls: an invalid variant, and a null of the column's own type as Qt's SQL classes give.
    struct Null
    {
        const char *column;
        int type;
        QMetaType metaType;
    };
    for (const Null &null : {Null{"auto-number", autoNumber, QMetaType::fromType<int>()},
                             Null{"integer", integer, QMetaType::fromType<int>()},
                             Null{"text", text, QMetaType::fromType<QString>()},
                             Null{"date", date, QMetaType::fromType<QDate>()},
                             Null{"boolean", boolean, QMetaType::fromType<bool>()},
                             Null{"float", real, QMetaType::fromType<double>()}}) {
        QTest::addRow("invalid variant into %s", null.column)
                << null.type << QVariant() << QVariant() << qint64(0);
        QTest::addRow("null %s into %s", null.metaType.name(), null.column)
                << null.type << QVariant(null.metaType) << QVariant() << qint64(0);
    }
}

void TestRowStore::valueRoundTrips()
{
    QFETCH(int, type);
    QFETCH(QVariant, written);
    QFETCH(QVariant, read);
    QFETCH(qint64, integer);

    // The cell under test between two neighbours, on the second of two rows: a wrong offset or
    // mask bit shows in the neighbours.
    RowStore store({FieldType::Integer, FieldType(type), FieldType::Integer});
    for (int i = 0; i < 2; ++i) {
        const int row = store.addRow();
        store.set(row, 0, 77);
        store.set(row, 2, 88);
    }
    store.set(1, 1, 1); // a value there first: a null must clear it
    store.set(1, 1, written);

    // As the open row holds the cell, and packed once another row is written.
    for (const bool packed : {false, true}) {
        if (packed)
            store.set(0, 0, 77);
        const QVariant value = store.value(1, 1);
        QCOMPARE(store.isNull(1, 1), !read.isValid());
        QCOMPARE(value.isValid(), read.isValid());
        if (read.isValid()) {
            QCOMPARE(value.metaType(), read.metaType());
            if (FieldType(type) == FieldType::Float)
                QCOMPARE(bits(value.toDouble()), bits(read.toDouble()));
            else
                QCOMPARE(value, read);
            if (FieldType(type) == FieldType::Text)
                QCOMPARE(store.text(store.textId(1, 1)), read.toString());
            else if (FieldType(type) != FieldType::Float)
                QCOMPARE(store.integer(1, 1), integer);
        }
        QVERIFY(store.isNull(0, 1)); // never written
        for (int row = 0; row < 2; ++row) {
            QCOMPARE(store.value(row, 0), QVariant(77));
            QCOMPARE(store.value(row, 2), QVariant(88));
        }
    }
}

void TestRowStore::nullsArePerColumn_data()
{
    QTest::addColumn<int>("column");
    QTest::newRow("first column") << 0;
    QTest::newRow("second column") << 1;
    QTest::newRow("32nd column") << 31;
    QTest::newRow("33rd column, past 32 bits") << 32;
    QTest::newRow("63rd column") << 62;
    QTest::newRow("64th column, the last the mask holds") << RowStore::MaxColumns - 1;
}

void TestRowStore::nullsArePerColumn()
{
    QFETCH(int, column);
    RowStore store(QVector<FieldType>(RowStore::MaxColumns, FieldType::Integer));
    QCOMPARE(store.columns(), RowStore::MaxColumns);
    const int first = store.addRow();
    const int second = store.addRow();
    for (int c = 0; c < store.columns(); ++c) {
        QVERIFY(store.isNull(first, c)); // a new row is all nulls
        store.set(first, c, c + 1);
        store.set(second, c, -(c + 1));
    }

    store.setNull(first, column);
    for (int c = 0; c < store.columns(); ++c) {
        QCOMPARE(store.isNull(first, c), c == column);
        QCOMPARE(store.value(second, c), QVariant(-(c + 1)));
        if (c != column)
            QCOMPARE(store.value(first, c), QVariant(c + 1));
    }
    QCOMPARE(store.value(first, column), QVariant());

    store.set(first, column, 1000);
    for (int c = 0; c < store.columns(); ++c)
        QVERIFY(!store.isNull(first, c));
    QCOMPARE(store.value(first, column), QVariant(1000));

    // Through a null variant as well as through setNull.
    store.set(second, column, QVariant());
    for (int c = 0; c < store.columns(); ++c)
        QCOMPARE(store.isNull(second, c), c == column);
}

void TestRowStore::equalTextsShareOneId_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("ways"); // one letter a text: q through QString, u through UTF-8
    QTest::addColumn<QList<int>>("ids");

    QTest::newRow("same text twice as QString")
            << QStringList{u"Доцент"_qs, u"Доцент"_qs} << u"qq"_qs << QList<int>{0, 0};
    QTest::newRow("same text twice as UTF-8")
            << QStringList{u"Доцент"_qs, u"Доцент"_qs} << u"uu"_qs << QList<int>{0, 0};
    QTest::newRow("UTF-8 first, then QString")
            << QStringList{u"Доцент"_qs, u"Доцент"_qs} << u"uq"_qs << QList<int>{0, 0};
    QTest::newRow("QString first, then UTF-8")
            << QStringList{u"Доцент"_qs, u"Доцент"_qs} << u"qu"_qs << QList<int>{0, 0};
    QTest::newRow("different texts")
            << QStringList{u"Доцент"_qs, u"Профессор"_qs, u"Доцент"_qs, u"Профессор"_qs}
            << u"uquq"_qs << QList<int>{0, 1, 0, 1};
    QTest::newRow("case matters") << QStringList{u"ИС-21"_qs, u"ис-21"_qs, u"ИС-21"_qs} << u"uuq"_qs
                                  << QList<int>{0, 1, 0};
    QTest::newRow("a text and its prefix")
            << QStringList{u"Иванов Иван"_qs, u"Иванов"_qs, u"Иванов Иван"_qs} << u"uuu"_qs
            << QList<int>{0, 1, 0};
    QTest::newRow("ё and е with a combining diaeresis are different texts")
            << QStringList{u"Пётр"_qs, u"Пе\u0308тр"_qs, u"Пётр"_qs} << u"quu"_qs
            << QList<int>{0, 1, 0};
    QTest::newRow("empty text") << QStringList{u""_qs, u""_qs, u"Да"_qs} << u"uqu"_qs
                                << QList<int>{0, 0, 1};
}

void TestRowStore::equalTextsShareOneId()
{
    QFETCH(QStringList, texts);
    QFETCH(QString, ways);
    QFETCH(QList<int>, ids);
    RowStore store({FieldType::Text});
    QSet<QString> distinct;
    for (int i = 0; i < texts.size(); ++i) {
        int id = -1;
        if (ways.at(i) == u'u') {
            // As a query gives them: a byte count, and more bytes after the text.
            const QByteArray bytes = texts.at(i).toUtf8() + "X";
            id = store.internUtf8(bytes.constData(), int(bytes.size()) - 1);
        } else {
            id = store.intern(texts.at(i));
        }
        QCOMPARE(id, ids.at(i));
        QCOMPARE(store.text(id), texts.at(i));
        distinct.insert(texts.at(i));
    }
    QCOMPARE(store.stringCount(), int(distinct.size()));

    // A cell written through setText or set holds the same id.
    const int row = store.addRow();
    store.setText(row, 0, texts.at(0));
    QCOMPARE(store.textId(row, 0), ids.at(0));
    store.set(row, 0, texts.last());
    QCOMPARE(store.textId(row, 0), ids.last());
    QCOMPARE(store.stringCount(), int(distinct.size()));
}

// A text of the store given back to it (a calculated cell set to a looked-up text) is its own
// id; a text sharing its characters' place but not all of them, or changed since, is not.
void TestRowStore::ownTextsGivenBackKeepTheirIds()
{
    RowStore store({FieldType::Text});
    constexpr int Texts = 2000; // more than the store remembers by place
    auto text = [](int i) { return u"Группа %1"_qs.arg(i, 4, 10, QLatin1Char('0')); };
    for (int i = 0; i < Texts; ++i)
        QCOMPARE(store.intern(text(i)), i);
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < Texts; ++i)
            QCOMPARE(store.intern(store.text(i)), i);
    const QString &own = store.text(5);
    const int prefix = store.intern(QString::fromRawData(own.constData(), 6));
    QCOMPARE(store.text(prefix), u"Группа"_qs);
    QVERIFY(prefix >= Texts);
    QString changed = own;
    changed[0] = u'Х';
    const int other = store.intern(changed);
    QCOMPARE(store.text(other), u"Хруппа 0005"_qs);
    QVERIFY(other != 5 && other != prefix);
    QCOMPARE(store.intern(own), 5);
    QCOMPARE(store.stringCount(), Texts + 2);
}

void TestRowStore::utf8KeysOutliveTheirBuffer()
{
    // A query reads every row's text into the same buffer: the pool must keep copies of the
    // bytes it has seen, not the buffer they came in.
    RowStore store({FieldType::Text});
    constexpr int Texts = 2000;
    auto text = [](int i) { return u"Группа %1"_qs.arg(i, 4, 10, QLatin1Char('0')); };
    QByteArray buffer = text(0).toUtf8();
    for (int i = 0; i < Texts; ++i) {
        const QByteArray bytes = text(i).toUtf8();
        QCOMPARE(bytes.size(), buffer.size());
        std::memcpy(buffer.data(), bytes.constData(), size_t(bytes.size()));
        const int id = store.internUtf8(buffer.constData(), int(buffer.size()));
        QCOMPARE(store.text(id), text(i));
        QCOMPARE(id, i);
    }
    for (int i = 0; i < Texts; ++i) {
        const QByteArray bytes = text(i).toUtf8();
        QCOMPARE(store.internUtf8(bytes.constData(), int(bytes.size())), i);
    }
    QCOMPARE(store.stringCount(), Texts);
}

void TestRowStore::textsOutliveTheirStore_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("asUtf8"); // as a query gives it, else as a QString
    QTest::newRow("Cyrillic, UTF-8") << u"Кафедра прикладной математики"_qs << true;
    QTest::newRow("Cyrillic, QString") << u"Иванов Иван Иванович"_qs << false;
    QTest::newRow("ё") << u"Королёв Пётр"_qs << true;
    QTest::newRow("empty") << u""_qs << true;
    QTest::newRow("one letter") << u"Я"_qs << false;
    // Longer than the pool's shared chunks: it gets a chunk of its own.
    QTest::newRow("a long text") << u"Примечание "_qs.repeated(4000) << true;
}

void TestRowStore::textsOutliveTheirStore()
{
    // A caller may keep a text it read (a window, a setting, a report) after the dataset was
    // read again or destroyed: the characters must still be there.
    QFETCH(QString, text);
    QFETCH(bool, asUtf8);
    const QString original = text;
    QString fromText, fromValue;
    {
        RowStore store({FieldType::Integer, FieldType::Text});
        const int row = store.addRow();
        QByteArray bytes = text.toUtf8() + "X";
        const int id = asUtf8 ? store.internUtf8(bytes.constData(), int(bytes.size()) - 1)
                              : store.intern(text);
        QVERIFY(id >= 0);
        store.setRaw(row, 1, quint64(id));
        fromText = store.text(id);
        fromValue = store.value(row, 1).toString();
        bytes.fill('?'); // the buffer a query read into is reused
        QVERIFY(TextPool::holds(fromText.constData()));
        QCOMPARE(fromValue.constData(), fromText.constData());
    }
    // Scribble over freed memory, as later allocations would.
    for (int i = 0; i < 64; ++i)
        QByteArray(int(text.size()) * 2 + 64, '\xAA').squeeze();
    QCOMPARE(fromText, original);
    QCOMPARE(fromValue, original);
    QVERIFY(!fromText.isNull());
    QCOMPARE(fromText.constData()[fromText.size()], QChar(0)); // ends as a C string would

    // Reading the same text again adds nothing to the pool and gives the same characters.
    const qint64 held = TextPool::bytesHeld();
    RowStore again({FieldType::Text});
    const QByteArray bytes = text.toUtf8();
    const int id
            = asUtf8 ? again.internUtf8(bytes.constData(), int(bytes.size())) : again.intern(text);
    QCOMPARE(again.text(id).constData(), fromText.constData());
    QCOMPARE(TextPool::bytesHeld(), held);
}

void TestRowStore::poolKeepsNullAndEmptyApart()
{
    QVERIFY(TextPool::keep(QStringView()).isNull());
    const QString empty = TextPool::keep(u"");
    QVERIFY(!empty.isNull());
    QVERIFY(empty.isEmpty());
    // Texts that differ only after a prefix, or in letter case, stay apart.
    const QString group = TextPool::keep(u"ИС-21");
    QCOMPARE(TextPool::keep(u"ИС-2"), u"ИС-2"_qs);
    QCOMPARE(TextPool::keep(u"ис-21"), u"ис-21"_qs);
    QCOMPARE(TextPool::keep(u"ИС-21").constData(), group.constData());
    QVERIFY(!TextPool::holds(u"ИС-21"_qs.constData()));
}

void TestRowStore::deletedRowsKeepTheirPlace_data()
{
    QTest::addColumn<QList<int>>("deleted");
    QTest::newRow("none") << QList<int>{};
    QTest::newRow("first") << QList<int>{0};
    QTest::newRow("middle") << QList<int>{2};
    QTest::newRow("last") << QList<int>{4};
    QTest::newRow("two, one of them twice") << QList<int>{1, 3, 1};
    QTest::newRow("all") << QList<int>{0, 1, 2, 3, 4};
}

void TestRowStore::deletedRowsKeepTheirPlace()
{
    QFETCH(QList<int>, deleted);
    RowStore store({FieldType::AutoNumber, FieldType::Text});
    constexpr int Rows = 5;
    for (int i = 0; i < Rows; ++i) {
        QCOMPARE(store.addRow(), i);
        store.set(i, 0, i + 1);
        store.set(i, 1, u"Группа %1"_qs.arg(i + 1));
    }
    for (const int row : std::as_const(deleted))
        store.markDeleted(row);

    // Row numbers stay, and so do the cells: rows after a deleted one are still found by number.
    QCOMPARE(store.rows(), Rows);
    for (int i = 0; i < Rows; ++i) {
        QCOMPARE(store.isDeleted(i), deleted.contains(i));
        QCOMPARE(store.value(i, 0), QVariant(i + 1));
        QCOMPARE(store.value(i, 1), QVariant(u"Группа %1"_qs.arg(i + 1)));
    }
    const int added = store.addRow();
    QCOMPARE(added, Rows);
    QVERIFY(!store.isDeleted(added));
    QVERIFY(store.isNull(added, 0));
    QVERIFY(store.isNull(added, 1));
}

void TestRowStore::storedValuesAreKeptPerCellUntilWritten()
{
    // Two rows of the widest row: the last cell of one row and the first of the next are
    // neighbours in any numbering of cells.
    RowStore store(QVector<FieldType>(RowStore::MaxColumns, FieldType::Integer));
    store.addRow();
    store.addRow();
    const StoredValue text = StoredValue::text("двадцать");
    const StoredValue real = StoredValue::real(25.5);
    store.keepStoredValue(0, RowStore::MaxColumns - 1, text);
    store.keepStoredValue(1, 0, real);
    for (int row = 0; row < 2; ++row) {
        for (int c = 0; c < store.columns(); ++c) {
            const StoredValue *kept = store.storedValue(row, c);
            if (row == 0 && c == RowStore::MaxColumns - 1)
                QVERIFY(kept && *kept == text);
            else if (row == 1 && c == 0)
                QVERIFY(kept && *kept == real);
            else
                QVERIFY(!kept);
        }
    }
    // The cell itself stays null: the stored value is beside it, not in it.
    QVERIFY(store.isNull(1, 0));

    // Written with set, the cell holds what was written and nothing else.
    store.set(1, 0, 25);
    QVERIFY(!store.storedValue(1, 0));
    QCOMPARE(store.value(1, 0), QVariant(qint64(25)));
    store.set(0, RowStore::MaxColumns - 1, QVariant());
    QVERIFY(!store.storedValue(0, RowStore::MaxColumns - 1));
}

void TestRowStore::rowsKeepTheirCellsAcrossBlocks_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("squeezed"); // before more rows are added
    // The first block grows from a few rows to a whole block; later blocks are whole.
    QTest::newRow("one row") << 1 << false;
    QTest::newRow("the first block full") << 16 << false;
    QTest::newRow("the first block grown") << 17 << true;
    QTest::newRow("a whole block") << 1024 << true;
    QTest::newRow("past a whole block") << 1025 << false;
    QTest::newRow("several blocks, squeezed") << 2500 << true;
}

// Rows written through either way in, in any block, hold their cells, nulls and stamps while
// more rows are added, also after the store gave back its unused room.
void TestRowStore::rowsKeepTheirCellsAcrossBlocks()
{
    QFETCH(int, rows);
    QFETCH(bool, squeezed);
    RowStore store({FieldType::Integer, FieldType::Text, FieldType::Float});
    auto fill = [&store](int row) {
        if (row % 2 == 0) {
            store.set(row, 0, qint64(row) * 3);
            store.set(row, 1, u"Группа %1"_qs.arg(row % 7));
        } else {
            quint64 *words = store.appendRow();
            QCOMPARE(store.rows(), row + 1);
            RowStore::setRawIn(words, 0, quint64(row) * 3);
            const QByteArray text = u"Группа %1"_qs.arg(row % 7).toUtf8();
            RowStore::setRawIn(words, 1,
                               quint64(store.internUtf8(text.constData(), int(text.size()))));
        }
        if (row % 5 != 0)
            store.set(row, 2, row / 4.0);
        store.setStamp(row, quint32(row + 1));
    };
    auto check = [&store](int row) {
        QCOMPARE(store.value(row, 0), QVariant(qint64(row) * 3));
        QCOMPARE(store.value(row, 1), QVariant(u"Группа %1"_qs.arg(row % 7)));
        QCOMPARE(store.isNull(row, 2), row % 5 == 0);
        if (row % 5 != 0)
            QCOMPARE(store.value(row, 2), QVariant(row / 4.0));
        QCOMPARE(store.stamp(row), quint32(row + 1));
        QVERIFY(!store.isDeleted(row));
    };
    for (int row = 0; row < rows; ++row) {
        if (row % 2 == 0)
            QCOMPARE(store.addRow(), row);
        fill(row);
    }
    if (squeezed)
        store.squeeze();
    for (int row = 0; row < rows; ++row)
        check(row);
    for (int row = rows; row < rows + 40; ++row) {
        if (row % 2 == 0)
            QCOMPARE(store.addRow(), row);
        fill(row);
        QCOMPARE(store.stamp(row), quint32(row + 1));
    }
    QCOMPARE(store.rows(), rows + 40);
    for (int row = 0; row < rows + 40; ++row)
        check(row);
    QCOMPARE(store.stringCount(), 7);
}

void TestRowStore::aStoreReadAgainFillsTheBlocksOfTheLast_data()
{
    QTest::addColumn<int>("earlierRows");
    QTest::addColumn<int>("laterRows");
    QTest::addColumn<bool>("sameWidth");
    // Whether the later rows must lie in a block of the earlier ones (else they may or may not,
    // as the allocator hands out freed memory).
    QTest::addColumn<bool>("reused");
    QTest::newRow("fewer rows than before") << 2500 << 300 << true << true;
    QTest::newRow("more rows than before") << 1100 << 3000 << true << true;
    QTest::newRow("a few rows after many") << 5000 << 3 << true << true;
    QTest::newRow("before, only a small first block") << 10 << 2000 << true << false;
    QTest::newRow("another row width") << 2500 << 2500 << false << true;
}

// A dataset read again hands the blocks of its earlier rows to the new store: the new rows
// start as nulls wherever they are not written, whatever the earlier rows held there.
void TestRowStore::aStoreReadAgainFillsTheBlocksOfTheLast()
{
    QFETCH(int, earlierRows);
    QFETCH(int, laterRows);
    QFETCH(bool, sameWidth);
    QFETCH(bool, reused);
    const QVector<FieldType> types{FieldType::Integer, FieldType::Text, FieldType::Float};
    RowStore earlier(types);
    QSet<const void *> earlierBlocks;
    for (int row = 0; row < earlierRows; ++row) {
        quint64 *words = earlier.appendRow();
        RowStore::setRawIn(words, 0, quint64(row));
        RowStore::setRawIn(words, 1, quint64(earlier.intern(u"Прежний текст"_qs)));
        RowStore::setRawIn(words, 2, 0x4010000000000000ull);
        earlier.setStamp(row, 7);
        if (row % 3 == 0)
            earlier.markDeleted(row);
    }
    earlier.squeeze();
    for (int row = 0; row < earlierRows; row += 1024)
        earlierBlocks.insert(earlier.blockMemory(row));
    RowBlocks spare = earlier.releaseBlocks();
    QCOMPARE(earlier.rows(), 0);

    RowStore later(sameWidth ? types : QVector<FieldType>{FieldType::Integer, FieldType::Text});
    later.reuse(std::move(spare));
    for (int row = 0; row < laterRows; ++row) {
        quint64 *words = later.appendRow();
        if (row % 2 == 0)
            RowStore::setRawIn(words, 0, quint64(row) * 10);
    }
    if (reused)
        QVERIFY(earlierBlocks.contains(later.blockMemory(0)));
    later.squeeze();
    QCOMPARE(later.rows(), laterRows);
    for (int row = 0; row < laterRows; ++row) {
        QCOMPARE(later.isNull(row, 0), row % 2 != 0);
        if (row % 2 == 0)
            QCOMPARE(later.integer(row, 0), qint64(row) * 10);
        for (int column = 1; column < later.columns(); ++column)
            QVERIFY(later.isNull(row, column));
        QCOMPARE(later.stamp(row), quint32(0));
        QVERIFY(!later.isDeleted(row));
    }
    QCOMPARE(later.stringCount(), 0);
}

void TestRowStore::rowsWrittenAgainKeepTheOthers_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("every"); // each such row is written again
    QTest::newRow("one row of a few") << 5 << 5;
    QTest::newRow("a row in each block") << 2500 << 1000;
    QTest::newRow("every other row, past what a block leaves behind") << 2500 << 2;
    QTest::newRow("every row") << 1500 << 1;
}

// Rows packed small (zeros and nulls) and then written again wide, and back: each keeps its own
// cells wherever its block has put it, and so do the rows around it.
void TestRowStore::rowsWrittenAgainKeepTheOthers()
{
    QFETCH(int, rows);
    QFETCH(int, every);
    RowStore store({FieldType::Integer, FieldType::Float, FieldType::Text, FieldType::Integer});
    const int text = store.intern(u"Курсовой проект"_qs);
    const qint64 large = qint64(1) << 40;
    for (int row = 0; row < rows; ++row) {
        QCOMPARE(store.addRow(), row);
        store.set(row, 0, row);
        store.set(row, 1, 0.0);
        store.set(row, 3, 0);
    }
    store.squeeze();
    auto widen = [&](int row) {
        store.set(row, 1, row + 0.1);
        store.setRaw(row, 2, quint64(text));
        store.set(row, 3, large + row);
    };
    auto check = [&](int row, bool wide) {
        QCOMPARE(store.value(row, 0), QVariant(qint64(row)));
        QCOMPARE(store.value(row, 1), QVariant(wide ? row + 0.1 : 0.0));
        QCOMPARE(store.isNull(row, 2), !wide);
        if (wide)
            QCOMPARE(store.value(row, 2), QVariant(u"Курсовой проект"_qs));
        QCOMPARE(store.value(row, 3), QVariant(wide ? large + row : qint64(0)));
    };
    for (int row = 0; row < rows; row += every)
        widen(row);
    for (int row = 0; row < rows; ++row)
        check(row, row % every == 0);
    // Narrow again: written where the row is.
    for (int row = 0; row < rows; row += every) {
        store.set(row, 1, 0.0);
        store.setNull(row, 2);
        store.set(row, 3, 0);
    }
    store.squeeze();
    for (int row = 0; row < rows; ++row)
        check(row, false);
}

// A store meets at most MaxShapes shapes; rows of others are kept whole, and every row reads back
// as it was written.
void TestRowStore::rowsOfMoreShapesThanKeptReadBack()
{
    constexpr int Columns = 16;
    RowStore store(QVector<FieldType>(Columns, FieldType::Integer));
    // Each cell of a row null, zero, narrow or wide, from the row's number in base 4: every row
    // its own shape.
    const int rows = RowStore::MaxShapes + 500;
    auto cellOf = [](int row, int column) -> QVariant {
        switch ((row >> (2 * (column % 8))) & 3) {
        case 0:
            return {};
        case 1:
            return qint64(0);
        case 2:
            return qint64(row * Columns + column);
        default:
            return (qint64(1) << 40) + column;
        }
    };
    for (int row = 0; row < rows; ++row) {
        store.addRow();
        for (int c = 0; c < Columns; ++c)
            store.set(row, c, cellOf(row, c));
    }
    store.squeeze();
    QCOMPARE(store.shapeCount(), RowStore::MaxShapes);
    for (int row = 0; row < rows; ++row)
        for (int c = 0; c < Columns; ++c) {
            const QVariant expected = cellOf(row, c);
            QCOMPARE(store.isNull(row, c), !expected.isValid());
            QCOMPARE(store.value(row, c), expected);
        }
    // A row kept whole written again in another shape, and back.
    const int last = rows - 1;
    store.set(last, 0, qint64(5));
    store.set(0, 0, cellOf(0, 0));
    QCOMPARE(store.value(last, 0), QVariant(qint64(5)));
    for (int c = 1; c < Columns; ++c)
        QCOMPARE(store.value(last, c), cellOf(last, c));
}

QTEST_GUILESS_MAIN(TestRowStore)
#include "tst_row_store.moc"
