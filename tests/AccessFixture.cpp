/*
 * Plays the part of an Access file in memory, so that import code can read tables, columns and
 * rows through the AccessReader interface. Access by table name goes through one lookup, which
 * throws DataError for an unknown table; an unknown column ends the program, as that is a mistake
 * in the test. Rows hold bare values matched to columns by position only, so the two lists must
 * change together. A test usually takes the ready database from oldProgramFile() and then alters
 * single values or drops columns.
 */
#include "AccessFixture.h"

#include "data/sql/DataError.h"

#include <QTimeZone>

using namespace Qt::Literals::StringLiterals;

namespace {
using T = AccessType;
} // namespace

// Gives the zero-based position, which is also the place of the value in each row: "FIO" of
// Prepods gives 1. Unlike the table lookup, it tells upper from lower case.
int FakeTable::column(const QString &columnName) const
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns.at(i).name == columnName)
            return i;
    // qFatal() doesn't return, so no value is needed after it.
    qFatal("no column %s", qPrintable(columnName));
}

// Names come in the order of data, including tables the import has no use for.
QStringList FakeReader::tables()
{
    QStringList names;
    for (const FakeTable &table : data)
        names.append(table.name);
    return names;
}

QList<AccessColumn> FakeReader::columns(const QString &table)
{
    return find(table).columns;
}

// Calls the function once per row, in stored order, before returning. An unknown table throws
// before the first call. The function gets the stored row itself and mustn't change this reader's
// tables while the loop runs.
void FakeReader::readRows(const QString &table,
                          const std::function<void(const QVariantList &values)> &row)
{
    for (const QVariantList &values : find(table).rows)
        row(values);
}

// Ignores case in the name and takes the first match. The reference points into data, so writing
// through it changes what later reads return, and adding or removing tables may leave it dangling.
FakeTable &FakeReader::find(const QString &table)
{
    for (FakeTable &t : data)
        if (t.name.compare(table, Qt::CaseInsensitive) == 0)
            return t;
    throw DataError(u"no table "_s + table);
}

// The row is a zero-based position and not a key: in Prepods of oldProgramFile() row 2 is the
// teacher with key 4, and row 3 the one with key 3. It must exist already, as nothing is appended
// here.
void FakeReader::set(const QString &table, int row, const QString &column, const QVariant &value)
{
    FakeTable &t = find(table);
    t.rows[row][t.column(column)] = value;
}

void FakeReader::removeColumn(const QString &table, const QString &column)
{
    FakeTable &t = find(table);
    // The position is looked up while the column is still listed; after the removal it could no
    // longer be found by name.
    const int c = t.column(column);
    t.columns.removeAt(c);
    // Each row loses the value at the same position, or the later values would slide under wrong
    // columns. Without "Sex" (position 6) in Prepods, "Grajdanstvo" moves from 7 to 6 in both
    // lists.
    for (QVariantList &row : t.rows)
        row.removeAt(c);
}

// Fixed to UTC, so the expected values don't depend on the time zone of the machine that runs the
// tests.
QDateTime at(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone::utc());
}

// Builds a new reader at each call, so a test may change its own without affecting another. The
// references agree with each other: the plan row with key 4 names speciality 3, group 4,
// discipline 7 and teacher 3, which all exist.
FakeReader oldProgramFile()
{
    FakeReader reader;
    // An invalid QVariant stands for a field without a value. It keeps the following values in
    // their places, and differs from the empty string that one teacher has as a telephone.
    const QVariant null;
    // Each table is its name, its columns and its rows, and nothing checks that a row is as long
    // as the column list; Prepods needs 20 values in each. Keys don't follow positions: discipline
    // 5 is the second row, so an import that counted rows instead of reading keys would link the
    // wrong records. The issue date 30 December 1899 is the day from which Access counts its
    // dates, its zero value.
    reader.data = {
            {u"Fakultets"_s,
             {{u"ID_fakulteta"_s, T::LongInteger}, {u"Name_fakulteta"_s, T::Text}},
             {{1, u"Факультет информационных технологий"_s}, {2, u"Экономический факультет"_s}}},
            {u"Kafedri"_s,
             {{u"ID_kafedri"_s, T::LongInteger},
              {u"Name_kafedri"_s, T::Text},
              {u"ID_fakulteta"_s, T::LongInteger}},
             {{1, u"Кафедра информационных систем"_s, 1}, {2, u"Кафедра экономики"_s, 2}}},
            {u"Specials"_s,
             {{u"ID_spec"_s, T::LongInteger},
              {u"Shifr_spec"_s, T::Text},
              {u"Name_spec"_s, T::Text},
              {u"ID_kafedri"_s, T::LongInteger}},
             {{1, u"09.03.02"_s, u"Информационные системы"_s, 1},
              {2, u"09.03.03"_s, u"Прикладная информатика"_s, 1},
              {3, u"38.03.01"_s, u"Экономика"_s, 2}}},
            {u"Grups"_s,
             {{u"ID_grupi"_s, T::LongInteger},
              {u"Name_grupi"_s, T::Text},
              {u"Kolvo_studs"_s, T::Integer},
              {u"ID_spec"_s, T::LongInteger}},
             {{1, u"ИС-21"_s, 25, 1},
              {2, u"ИС-22"_s, 20, 1},
              {3, u"ПИ-21"_s, 30, 2},
              {4, u"ЭК-21"_s, 18, 3}}},
            {u"Disciplins"_s,
             {{u"ID_discip"_s, T::LongInteger}, {u"Name_discip"_s, T::Memo}},
             {{1, u"Базы данных"_s}, {5, u"Программирование"_s}, {7, u"Микроэкономика"_s}}},
            {u"Prepods"_s,
             {{u"ID_prepoda"_s, T::LongInteger},
              {u"FIO"_s, T::Text},
              {u"Date_rojd"_s, T::DateTime},
              {u"Uch_stepen"_s, T::Text},
              {u"Uch_zvanie"_s, T::Text},
              {u"Doljnost"_s, T::Text},
              {u"Sex"_s, T::Text},
              {u"Grajdanstvo"_s, T::Text},
              {u"Obrazovanie"_s, T::Text},
              {u"Sem_poloj"_s, T::Text},
              {u"Dom_adress"_s, T::Text},
              {u"Telephone"_s, T::Text},
              {u"Seriya"_s, T::LongInteger},
              {u"N_pasporta"_s, T::LongInteger},
              {u"Vidan"_s, T::Text},
              {u"Date_vidan"_s, T::DateTime},
              {u"GPS"_s, T::Text},
              {u"INN"_s, T::Text},
              {u"ID_kafedri"_s, T::LongInteger},
              {u"Photo"_s, T::OleObject}},
             {{1,
               u"Иванов Иван Иванович"_s,
               at(1970, 3, 15),
               u"Кандидат наук"_s,
               u"Доцент"_s,
               u"Доцент"_s,
               u"Муж."_s,
               u"РФ"_s,
               u"Высшее"_s,
               u"Женат (замужем)"_s,
               u"ул. Садовая, 1"_s,
               u"11-22-33"_s,
               4501,
               123456,
               u"ОВД района"_s,
               at(2015, 6, 1),
               u"123-456-789-01"_s,
               u"123456789012"_s,
               1,
               QByteArray("\x15\x1c", 2)},
              {2,
               u"Петрова Анна Сергеевна"_s,
               at(1982, 11, 2, 13, 45), // a time of day the older program never showed
               u"Нет"_s,
               u"Нет"_s,
               u"Ст. преподаватель"_s,
               u"Жен."_s,
               u"РФ"_s,
               u"Высшее"_s,
               u"Холост (Не замужем)"_s,
               u"ул. Лесная, 5"_s,
               u""_s,
               512, // the series "0512" and number "012345" as the older program kept them
               12345,
               u"ОВД района"_s,
               at(1899, 12, 30),
               u"987-654-321-00"_s,
               u"210987654321"_s,
               1,
               null},
              {4,    u"Ёлкин Семён"_s,
               null, null,
               null, null,
               null, null,
               null, null,
               null, null,
               null, null,
               null, null,
               null, null,
               null, null},
              {3,
               u"Сидоров Пётр Алексеевич"_s,
               at(1965, 1, 30),
               u"Доктор наук"_s,
               u"Профессор"_s,
               u"Профессор"_s,
               u"Муж."_s,
               u"РФ"_s,
               u"Высшее"_s,
               u"Женат (замужем)"_s,
               u"пр. Мира, 10"_s,
               u"77-88-99"_s,
               4503,
               111222,
               u"ОВД района"_s,
               at(2010, 9, 9),
               u"111-222-333-44"_s,
               u"111122223333"_s,
               2,
               null}}},
            {u"Uch_Plan"_s,
             {{u"ID"_s, T::LongInteger},
              {u"Semestr"_s, T::LongInteger},
              {u"ID_spec"_s, T::LongInteger},
              {u"ID_grupi"_s, T::LongInteger},
              {u"ID_discip"_s, T::LongInteger},
              {u"ID_prepoda"_s, T::LongInteger},
              {u"Lekcii"_s, T::LongInteger},
              {u"Praktika"_s, T::LongInteger},
              {u"Lab_rab"_s, T::LongInteger},
              {u"Samost_rab"_s, T::LongInteger},
              {u"Forma_kontr"_s, T::Text},
              {u"Kurs_rab"_s, T::Boolean},
              {u"Forma_obuch"_s, T::Text}},
             {{1, 1, 1, 1, 1, 1, 36, 18, 18, 30, u"Экзамен"_s, true, u"Очная"_s},
              {2, 1, 1, 1, 5, 2, 10, 8, 0, 100, u"Зачет"_s, false, u"Заочная"_s},
              {3, 2, 2, 3, 1, 1, 72, 36, 0, 54, u"Зачет"_s, false, u"Очная"_s},
              {4, 2, 3, 4, 7, 3, 17, 0, 0, 0, u"Экзамен"_s, true, u"Заочная"_s}}},
            {u"Switchboard Items"_s, {{u"ItemText"_s, T::Text}}, {{u"Главное меню"_s}}},
    };
    return reader;
}
