/*
 * Creates a SQLite file and fills seven tables with invented university data, repeatable from run
 * to run. Fixed word lists supply the texts, and Generator draws the random choices from one
 * seeded sequence and writes the rows. generateBenchDatabase goes table by table, building a list
 * of rows and then inserting it, all in one transaction. Rows that others refer to go in first,
 * and IDs run from 1 without gaps, so a foreign key can be drawn as a number between 1 and the
 * other table's size. The sequence is shared, so adding, removing or moving a draw changes the
 * values drawn after it.
 */
#include "BenchDatabase.h"

#include "data/Schema.h"
#include "data/Sqlite.h"

#include <QDate>
#include <QList>
#include <QStringList>
#include <QVariant>

#include <random>

namespace {

// Texts are cut at the 50 characters of a text column.
constexpr int TextSize = 50;

// Taken in order by faculty number. A ninth faculty would get the first name again, with nothing
// added to tell the two apart.
const char16_t *const FacultyNames[] = {
        u"Факультет информационных технологий",
        u"Экономический факультет",
        u"Юридический факультет",
        u"Факультет прикладной математики",
        u"Гуманитарный факультет",
        u"Инженерно-строительный факультет",
        u"Факультет естественных наук",
        u"Факультет управления и права",
};

// In the genitive, because each one completes a name that begins with "Кафедра ".
const char16_t *const DepartmentSubjects[] = {
        u"высшей математики",
        u"прикладной информатики",
        u"информационных систем и технологий",
        u"программной инженерии",
        u"вычислительной техники",
        u"экономической теории",
        u"бухгалтерского учёта и аудита",
        u"финансов и кредита",
        u"менеджмента",
        u"маркетинга",
        u"гражданского права",
        u"уголовного права",
        u"истории и философии",
        u"иностранных языков",
        u"русского языка и литературы",
        u"физики",
        u"общей химии",
        u"строительных конструкций",
        u"физического воспитания",
        u"государственного управления",
};

// One field of study, which several specialties share: each pass over the table pairs it with
// another entry of SpecialtyProfiles.
struct SpecialtyBase
{
    // Stored as it stands, without cut(). Specialties made from the same base carry the same code,
    // so it does not identify a row.
    const char16_t *shifr;
    const char16_t *name;
    // Goes only into group names, never into the specialty's own row. The abbreviations must stay
    // distinct, or groups of two specialties could get the same name.
    const char16_t *abbreviation;
};

// The length of this table is the step at which the profile changes, and it also sets the number
// after the abbreviation in group names. Adding an entry therefore renames later specialties and
// groups.
const SpecialtyBase SpecialtyBases[] = {
        {u"09.03.03", u"Прикладная информатика", u"ПИ"},
        {u"09.03.02", u"Информационные системы", u"ИС"},
        {u"09.03.04", u"Программная инженерия", u"ПрИ"},
        {u"09.03.01", u"Информатика и вычислительная техника", u"ИВТ"},
        {u"38.03.05", u"Бизнес-информатика", u"БИ"},
        {u"38.03.01", u"Экономика", u"ЭК"},
        {u"38.03.02", u"Менеджмент", u"МН"},
        {u"38.03.04", u"Государственное управление", u"ГМУ"},
        {u"40.03.01", u"Юриспруденция", u"ЮР"},
        {u"01.03.02", u"Прикладная математика", u"ПМ"},
        {u"03.03.02", u"Физика", u"ФЗ"},
        {u"04.03.01", u"Химия", u"ХМ"},
        {u"08.03.01", u"Строительство", u"СТР"},
        {u"45.03.01", u"Филология", u"ФЛ"},
        {u"46.03.01", u"История", u"ИСТ"},
        {u"47.03.01", u"Философия", u"ФС"},
        {u"44.03.01", u"Педагогическое образование", u"ПО"},
        {u"42.03.01", u"Реклама и связи с общественностью", u"РСО"},
        {u"39.03.01", u"Социология", u"СЦ"},
        {u"37.03.01", u"Психология", u"ПС"},
        {u"27.03.04", u"Управление в технических системах", u"УТС"},
        {u"10.03.01", u"Информационная безопасность", u"ИБ"},
        {u"11.03.02", u"Инфокоммуникационные технологии", u"ИКТ"},
        {u"43.03.02", u"Туризм", u"ТУР"},
        {u"49.03.01", u"Физическая культура", u"ФК"},
};

// Appended directly to a base name, so an entry that adds words brings its own leading space. With
// 25 bases and 20 profiles, 500 specialties can be made before a pair repeats.
const char16_t *const SpecialtyProfiles[] = {
        u"",
        u" в экономике",
        u" в управлении",
        u" в образовании",
        u" в юриспруденции",
        u" (общий профиль)",
        u" (заочная форма)",
        u" (ускоренная)",
        u" (прикладной бакалавриат)",
        u" (академический бакалавриат)",
        u" в строительстве",
        u" в медицине",
        u" в энергетике",
        u" на транспорте",
        u" в социальной сфере",
        u" в сфере услуг",
        u" в промышленности",
        u" в финансах",
        u" в государственном секторе",
        u" в торговле",
};

// Combined with DisciplineParts as the specialties are with their profiles: 50 bases and 20 parts
// give 1000 pairs before the first one returns.
const char16_t *const DisciplineBases[] = {
        u"Математический анализ",
        u"Линейная алгебра",
        u"Дискретная математика",
        u"Теория вероятностей",
        u"Математическая статистика",
        u"Программирование",
        u"Базы данных",
        u"Операционные системы",
        u"Компьютерные сети",
        u"Алгоритмы и структуры данных",
        u"Информационные системы",
        u"Архитектура ЭВМ",
        u"Web-программирование",
        u"Проектирование информационных систем",
        u"Информационная безопасность",
        u"Микроэкономика",
        u"Макроэкономика",
        u"Бухгалтерский учёт",
        u"Финансы",
        u"Менеджмент",
        u"Маркетинг",
        u"Статистика",
        u"Эконометрика",
        u"Теория государства и права",
        u"Гражданское право",
        u"Уголовное право",
        u"Конституционное право",
        u"История России",
        u"Философия",
        u"Иностранный язык",
        u"Русский язык и культура речи",
        u"Физическая культура",
        u"Безопасность жизнедеятельности",
        u"Физика",
        u"Общая химия",
        u"Экология",
        u"Социология",
        u"Психология",
        u"Педагогика",
        u"Культурология",
        u"Политология",
        u"Численные методы",
        u"Исследование операций",
        u"Теория систем",
        u"Сопротивление материалов",
        u"Начертательная геометрия",
        u"Инженерная графика",
        u"Электротехника",
        u"Логистика",
        u"Документоведение",
};

// Joined without a separator, so the space or colon before the added words belongs to the entry.
const char16_t *const DisciplineParts[] = {
        u"",
        u" (часть 1)",
        u" (часть 2)",
        u" (часть 3)",
        u": основы",
        u": практикум",
        u": спецкурс",
        u" в профессиональной деятельности",
        u" (углублённый курс)",
        u" (факультатив)",
        u": курсовое проектирование",
        u" (лабораторный практикум)",
        u": избранные главы",
        u" (семинар)",
        u": современные проблемы",
        u" для экономистов",
        u" для юристов",
        u" для инженеров",
        u" (дистанционный курс)",
        u": итоговый модуль",
};

// Both forms of one surname, kept together so that a single draw serves either sex. The forms may
// be equal, as for "Сидоренко".
struct Surname
{
    const char16_t *male;
    const char16_t *female;
};

const Surname Surnames[] = {
        {u"Иванов", u"Иванова"},           {u"Петров", u"Петрова"},
        {u"Сидоров", u"Сидорова"},         {u"Смирнов", u"Смирнова"},
        {u"Кузнецов", u"Кузнецова"},       {u"Попов", u"Попова"},
        {u"Васильев", u"Васильева"},       {u"Соколов", u"Соколова"},
        {u"Михайлов", u"Михайлова"},       {u"Новиков", u"Новикова"},
        {u"Фёдоров", u"Фёдорова"},         {u"Морозов", u"Морозова"},
        {u"Волков", u"Волкова"},           {u"Алексеев", u"Алексеева"},
        {u"Лебедев", u"Лебедева"},         {u"Семёнов", u"Семёнова"},
        {u"Егоров", u"Егорова"},           {u"Павлов", u"Павлова"},
        {u"Козлов", u"Козлова"},           {u"Степанов", u"Степанова"},
        {u"Николаев", u"Николаева"},       {u"Орлов", u"Орлова"},
        {u"Андреев", u"Андреева"},         {u"Макаров", u"Макарова"},
        {u"Никитин", u"Никитина"},         {u"Захаров", u"Захарова"},
        {u"Зайцев", u"Зайцева"},           {u"Соловьёв", u"Соловьёва"},
        {u"Борисов", u"Борисова"},         {u"Яковлев", u"Яковлева"},
        {u"Григорьев", u"Григорьева"},     {u"Романов", u"Романова"},
        {u"Воробьёв", u"Воробьёва"},       {u"Сергеев", u"Сергеева"},
        {u"Кузьмин", u"Кузьмина"},         {u"Фролов", u"Фролова"},
        {u"Александров", u"Александрова"}, {u"Дмитриев", u"Дмитриева"},
        {u"Королёв", u"Королёва"},         {u"Гусев", u"Гусева"},
        {u"Киселёв", u"Киселёва"},         {u"Ильин", u"Ильина"},
        {u"Максимов", u"Максимова"},       {u"Поляков", u"Полякова"},
        {u"Сорокин", u"Сорокина"},         {u"Виноградов", u"Виноградова"},
        {u"Ковалёв", u"Ковалёва"},         {u"Белов", u"Белова"},
        {u"Медведев", u"Медведева"},       {u"Антонов", u"Антонова"},
        {u"Тарасов", u"Тарасова"},         {u"Жуков", u"Жукова"},
        {u"Баранов", u"Баранова"},         {u"Филиппов", u"Филиппова"},
        {u"Комаров", u"Комарова"},         {u"Давыдов", u"Давыдова"},
        {u"Беляев", u"Беляева"},           {u"Герасимов", u"Герасимова"},
        {u"Богданов", u"Богданова"},       {u"Осипов", u"Осипова"},
        {u"Сидоренко", u"Сидоренко"},      {u"Островский", u"Островская"},
        {u"Заболоцкий", u"Заболоцкая"},    {u"Преображенский", u"Преображенская"},
};

const char16_t *const MaleNames[] = {
        u"Александр", u"Алексей", u"Андрей",  u"Борис", u"Василий", u"Виктор",     u"Владимир",
        u"Геннадий",  u"Дмитрий", u"Евгений", u"Иван",  u"Игорь",   u"Константин", u"Михаил",
        u"Николай",   u"Олег",    u"Павел",   u"Пётр",  u"Сергей",  u"Юрий",
};

// A list apart from MaleNames, since first names do not come in pairs. The lengths may differ,
// because pick() takes the length from the array it is given.
const char16_t *const FemaleNames[] = {
        u"Анна",  u"Валентина", u"Галина",  u"Дарья",  u"Екатерина", u"Елена",
        u"Ирина", u"Лариса",    u"Людмила", u"Марина", u"Мария",     u"Наталья",
        u"Ольга", u"Светлана",  u"Татьяна", u"Юлия",
};

// Paired like Surname: the entry is drawn first and the form is chosen by the teacher's sex
// afterwards.
struct Patronymic
{
    const char16_t *male;
    const char16_t *female;
};

const Patronymic Patronymics[] = {
        {u"Александрович", u"Александровна"},
        {u"Алексеевич", u"Алексеевна"},
        {u"Андреевич", u"Андреевна"},
        {u"Борисович", u"Борисовна"},
        {u"Васильевич", u"Васильевна"},
        {u"Викторович", u"Викторовна"},
        {u"Владимирович", u"Владимировна"},
        {u"Дмитриевич", u"Дмитриевна"},
        {u"Евгеньевич", u"Евгеньевна"},
        {u"Иванович", u"Ивановна"},
        {u"Константинович", u"Константиновна"},
        {u"Михайлович", u"Михайловна"},
        {u"Николаевич", u"Николаевна"},
        {u"Олегович", u"Олеговна"},
        {u"Павлович", u"Павловна"},
        {u"Петрович", u"Петровна"},
        {u"Сергеевич", u"Сергеевна"},
        {u"Юрьевич", u"Юрьевна"},
};

const char16_t *const Streets[] = {
        u"ул. Ленина",    u"ул. Садовая",    u"пр. Мира",     u"ул. Гагарина", u"ул. Пушкина",
        u"ул. Советская", u"ул. Молодёжная", u"ул. Школьная", u"Лесной пер.",  u"наб. Космонавтов",
};

// Each entry must begin with the three characters "г. ". The address uses the entry whole, while
// the passport's issuer drops those three with mid(3).
const char16_t *const Cities[] = {
        u"г. Москва", u"г. Тверь", u"г. Калуга", u"г. Тула", u"г. Рязань", u"г. Владимир",
};

template<typename T, size_t N>
constexpr int count(const T (&)[N])
{
    // Converted to int so that the index arithmetic with the int row numbers stays signed. It
    // works on real arrays only; a pointer does not match the parameter.
    return int(N);
}

QString text(const char16_t *chars)
{
    // No length is passed, so the text is read up to its terminating zero.
    return QString::fromUtf16(chars);
}

QVariant cut(const QString &value)
{
    // Counts UTF-16 units, one for each Cyrillic letter; a shorter text comes back whole.
    // "Проектирование информационных систем" (36) with " в профессиональной деятельности" (32)
    // makes 68 and loses its last 18. Names that differ only after the 50th character would become
    // equal.
    return value.left(TextSize);
}

// The source of random values and the writer of rows. It keeps a reference to the database, which
// must be open before insert() is called and must outlive the generator.
class Generator
{
public:
    explicit Generator(SqliteDatabase &db) : m_db(db) { }

    // Both ends are included, and from must not exceed to. A table size used as the upper end must
    // therefore be at least 1 whenever rows referring to that table are made.
    int uniform(int from, int to) { return std::uniform_int_distribution<int>(from, to)(m_random); }
    // The draw is from 1 to 100, so 0 is never true and 100 always is; chance(55) is true for 1 to
    // 55.
    bool chance(int percent) { return uniform(1, 100) <= percent; }
    template<typename T, size_t N>
    const T &pick(const T (&items)[N])
    {
        // uniform() includes its upper end, hence the minus one. The result refers to the table's
        // own entry, so nothing is copied.
        return items[uniform(0, int(N) - 1)];
    }
    QDate date(int fromYear, int toYear)
    {
        // Drawing a day number rather than a year, month and day gives every day of the range the
        // same chance and cannot produce a date that does not exist.
        const qint64 from = QDate(fromYear, 1, 1).toJulianDay();
        const qint64 to = QDate(toYear, 12, 31).toJulianDay();
        return QDate::fromJulianDay(std::uniform_int_distribution<qint64>(from, to)(m_random));
    }
    QString digits(int count)
    {
        QString out;
        // The first digit is drawn from 1 to 9, so the text never starts with a zero and digits(3)
        // lies between 100 and 999. A count of 0 gives an empty text.
        for (int i = 0; i < count; ++i)
            out.append(QChar(u'0' + uniform(i == 0 ? 1 : 0, 9)));
        return out;
    }

    void insert(const QString &sql, const QList<QList<QVariant>> &rows)
    {
        // Prepared once and reused for all rows, which spares parsing the SQL again for each of
        // them.
        SqliteStatement statement(m_db, sql);
        for (const QList<QVariant> &row : rows) {
            // SQLite numbers parameters from 1, the list from 0. Each row needs as many values as
            // the SQL has placeholders, in the order of its column list: nothing here checks
            // either.
            for (int i = 0; i < row.size(); ++i)
                statement.bind(i + 1, row.at(i));
            statement.step();
            // A statement that has been stepped must be reset before it can take new values. The
            // reset keeps the old bindings, so a shorter row would silently reuse values of the
            // row before.
            statement.reset();
        }
    }

private:
    SqliteDatabase &m_db;
    // The constant seed makes each Generator start the same sequence, so runs can be compared on
    // equal data. The standard fixes the engine's numbers but not how uniform_int_distribution
    // maps them, so another standard library may give other values.
    std::mt19937 m_random{20261221};
};

} // namespace

void generateBenchDatabase(const QString &fileName, const BenchDatabaseSize &size)
{
    SqliteDatabase db;
    db.open(fileName, SqliteDatabase::OpenMode::Create);
    // Without an explicit transaction SQLite would commit each insert by itself, which is far
    // slower for this many rows.
    db.exec(QStringLiteral("BEGIN"));
    for (const QString &statement : Schema::createStatements())
        db.exec(statement);

    // One generator serves all tables. A second one would start the sequence over and repeat the
    // same draws.
    Generator g(db);

    QList<QList<QVariant>> rows;
    for (int i = 1; i <= size.faculties; ++i)
        rows.append({i, cut(text(FacultyNames[(i - 1) % count(FacultyNames)]))});
    g.insert(QStringLiteral("INSERT INTO Fakultets (ID_fakulteta, Name_fakulteta) VALUES (?, ?)"),
             rows);

    // The list is shared by all tables. Without clearing it, the previous table's rows would be
    // inserted again under this table's columns.
    rows.clear();
    for (int i = 1; i <= size.departments; ++i) {
        QString name = QStringLiteral("Кафедра ")
                + text(DepartmentSubjects[(i - 1) % count(DepartmentSubjects)]);
        // The first 20 departments have plain names, and later rounds are numbered from 2:
        // department 21 gets (21 - 1) / 20 + 1 = 2, so " №2".
        if (i > count(DepartmentSubjects))
            name += QStringLiteral(" №") + QString::number((i - 1) / count(DepartmentSubjects) + 1);
        rows.append({i, cut(name), g.uniform(1, size.faculties)});
    }
    g.insert(QStringLiteral("INSERT INTO Kafedri (ID_kafedri, Name_kafedri, ID_fakulteta) "
                            "VALUES (?, ?, ?)"),
             rows);

    rows.clear();
    for (int i = 1; i <= size.specialties; ++i) {
        const int b = (i - 1) % count(SpecialtyBases);
        // The profile moves on once all bases have been used. Specialty 26 has b = 25 % 25 = 0 and
        // p = 25 / 25 = 1, which gives "Прикладная информатика в экономике".
        const int p = ((i - 1) / count(SpecialtyBases)) % count(SpecialtyProfiles);
        const SpecialtyBase &base = SpecialtyBases[b];
        // The department comes first here, before the row's own ID, to match the column list of
        // the INSERT below.
        rows.append({g.uniform(1, size.departments), i, text(base.shifr),
                     cut(text(base.name) + text(SpecialtyProfiles[p]))});
    }
    g.insert(QStringLiteral("INSERT INTO Specials (ID_kafedri, ID_spec, Shifr_spec, Name_spec) "
                            "VALUES (?, ?, ?, ?)"),
             rows);

    // Groups are spread evenly over the specialties; a curriculum row takes its group's.
    QList<int> specialtyOfGroup(size.groups + 1);
    rows.clear();
    for (int i = 1; i <= size.groups; ++i) {
        // Group i goes to the specialties in turn, and intake counts the completed rounds. With
        // 500 specialties, group 526 has spec 26 and intake 1. There must be at least one
        // specialty, or this divides by zero.
        const int spec = (i - 1) % size.specialties + 1;
        const int intake = (i - 1) / size.specialties;
        // Indexed by group ID, which starts at 1; the list has one element more than there are
        // groups, and element 0 stays unused.
        specialtyOfGroup[i] = spec;
        const SpecialtyBase &base = SpecialtyBases[(spec - 1) % count(SpecialtyBases)];
        // Abbreviation and round of the base table, then a number from 21 to 25, then a counter
        // that rises every five intakes. Group 526 (spec 26, intake 1) becomes "ПИ2-22-1"; intake
        // 5 returns to 21 with the counter at 2. Together the parts keep names distinct.
        const QString name = text(base.abbreviation)
                + QString::number((spec - 1) / count(SpecialtyBases) + 1) + QLatin1Char('-')
                + QString::number(21 + intake % 5) + QLatin1Char('-')
                + QString::number(intake / 5 + 1);
        rows.append({i, cut(name), g.uniform(8, 30), spec});
    }
    g.insert(QStringLiteral("INSERT INTO Grups (ID_grupi, Name_grupi, Kolvo_studs, ID_spec) "
                            "VALUES (?, ?, ?, ?)"),
             rows);

    rows.clear();
    for (int i = 1; i <= size.disciplines; ++i) {
        const int b = (i - 1) % count(DisciplineBases);
        const int p = ((i - 1) / count(DisciplineBases)) % count(DisciplineParts);
        rows.append({i, cut(text(DisciplineBases[b]) + text(DisciplineParts[p]))});
    }
    g.insert(QStringLiteral("INSERT INTO Disciplins (ID_discip, Name_discip) VALUES (?, ?)"), rows);

    rows.clear();
    for (int i = 1; i <= size.teachers; ++i) {
        // Drawn first, because the forms of the name, the family status and the sex column must
        // all agree with it.
        const bool male = g.chance(55);
        const Surname &surname = g.pick(Surnames);
        const Patronymic &patronymic = g.pick(Patronymics);
        // Only the chosen branch of each conditional runs, so a first name costs one draw for
        // either sex. Two teachers may get the same full name; the ID tells them apart.
        const QString fio = text(male ? surname.male : surname.female) + QLatin1Char(' ')
                + text(male ? g.pick(MaleNames) : g.pick(FemaleNames)) + QLatin1Char(' ')
                + text(male ? patronymic.male : patronymic.female);
        // One number decides degree, title and post together, so that they fit each other. A 3
        // gives no degree, no title and "Старший преподаватель"; a 4 gives "Кандидат наук" without
        // a title but with the post "Доцент"; a 9 gives "Доктор наук", "Профессор" and "Заведующий
        // кафедрой".
        const int degree = g.uniform(0, 9);
        const QString stepen = degree < 4 ? QStringLiteral("Нет")
                : degree < 8              ? QStringLiteral("Кандидат наук")
                                          : QStringLiteral("Доктор наук");
        const QString zvanie = degree < 5 ? QStringLiteral("Нет")
                : degree < 8              ? QStringLiteral("Доцент")
                                          : QStringLiteral("Профессор");
        const QString doljnost = degree < 2 ? QStringLiteral("Ассистент")
                : degree < 4 ? QStringLiteral("Старший преподаватель")
                : degree < 8 ? QStringLiteral("Доцент")
                : degree < 9 ? QStringLiteral("Профессор")
                             : QStringLiteral("Заведующий кафедрой");
        const QString family = g.chance(60)
                ? (male ? QStringLiteral("Женат") : QStringLiteral("Замужем"))
                : (male ? QStringLiteral("Холост") : QStringLiteral("Не замужем"));
        const QString address = text(g.pick(Cities)) + QStringLiteral(", ") + text(g.pick(Streets))
                + QStringLiteral(", д. ") + QString::number(g.uniform(1, 120))
                + QStringLiteral(", кв. ") + QString::number(g.uniform(1, 300));
        // Always 11 digits, grouped as 8-9xx-xxx-xx-xx. Every group from digits() starts with a
        // nonzero digit.
        const QString phone = QStringLiteral("8-9") + g.digits(2) + QLatin1Char('-') + g.digits(3)
                + QLatin1Char('-') + g.digits(2) + QLatin1Char('-') + g.digits(2);
        const QString gps = g.digits(3) + QLatin1Char('-') + g.digits(3) + QLatin1Char('-')
                + g.digits(3) + QLatin1Char('-') + g.digits(2);
        // Kept in a variable because the passport's date is counted from it, 20 to 45 years later.
        // For a birthday on 29 February, addYears() falls back to the 28th when the target year
        // has none.
        const QDate born = g.date(1948, 1996);
        // Nineteen values in the order of the INSERT's columns. The draws inside the braces are
        // made from left to right, so moving a value also changes the data.
        rows.append({i, cut(fio), born, stepen, zvanie, doljnost,
                     male ? QStringLiteral("Мужской") : QStringLiteral("Женский"),
                     QStringLiteral("Российская Федерация"), QStringLiteral("Высшее"), family,
                     cut(address), phone, g.uniform(1000, 9999), g.uniform(100000, 999999),
                     QString(QStringLiteral("Отделом УФМС России ") + text(g.pick(Cities)).mid(3)),
                     born.addYears(g.uniform(20, 45)), gps, g.digits(12),
                     g.uniform(1, size.departments)});
    }
    g.insert(QStringLiteral("INSERT INTO Prepods (ID_prepoda, FIO, Date_rojd, Uch_stepen, "
                            "Uch_zvanie, Doljnost, Sex, Grajdanstvo, Obrazovanie, Sem_poloj, "
                            "Dom_adress, Telephone, Seriya, N_pasporta, Vidan, Date_vidan, GPS, "
                            "INN, ID_kafedri) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             rows);

    static const int LectureHours[] = {0, 16, 18, 32, 34, 36, 48, 54, 72};
    static const int PracticeHours[] = {0, 16, 18, 32, 36, 54};
    // The zero stands twice on purpose of weight: two of six entries, so about a third of the rows
    // have no laboratory hours.
    static const int LabHours[] = {0, 0, 16, 18, 32, 36};
    rows.clear();
    // All curriculum rows are held in memory before the first is written; reserving the room
    // avoids moving the list as it grows.
    rows.reserve(size.planRows);
    for (int i = 1; i <= size.planRows; ++i) {
        // Drawn before the row is built because two columns depend on it. Drawing the specialty
        // separately could pair a group with a specialty it does not belong to.
        const int group = g.uniform(1, size.groups);
        rows.append({i, g.uniform(1, 10), specialtyOfGroup.at(group), group,
                     g.uniform(1, size.disciplines), g.uniform(1, size.teachers),
                     g.pick(LectureHours), g.pick(PracticeHours), g.pick(LabHours),
                     g.uniform(20, 150),
                     g.chance(45) ? QStringLiteral("Зачет") : QStringLiteral("Экзамен"),
                     g.chance(20) ? 1 : 0,
                     g.chance(70) ? QStringLiteral("Очная") : QStringLiteral("Заочная")});
    }
    g.insert(QStringLiteral("INSERT INTO Uch_plan (ID, Semestr, ID_spec, ID_grupi, ID_discip, "
                            "ID_prepoda, Lekcii, Praktika, Lab_rab, Samost_rab, Forma_kontr, "
                            "Kurs_rab, Forma_obuch) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             rows);

    // Must come before close(): SQLite rolls back a transaction still open when its connection
    // closes, and tables and rows would be lost.
    db.exec(QStringLiteral("COMMIT"));
    db.close();
}
