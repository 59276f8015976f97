#include "department/DemoData.h"

#include "department/AcademicYears.h"
#include "department/Employments.h"
#include "department/LoadNorms.h"

#include "data/sql/DataError.h"
#include "data/sql/Database.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <algorithm>
#include <random>

// The names below are invented or common words; teachers' names are drawn at random from lists of
// common surnames, first names and patronymics, so no card describes a real person.

namespace {

// mt19937 is specified exactly by the standard; the distributions of <random> are not, so the
// bounded draws are done here to keep the data set the same on every library.
class Rng
{
public:
    explicit Rng(quint32 seed) : m_engine(seed) { }

    int between(int lo, int hi) { return lo + int(m_engine() % quint32(hi - lo + 1)); }
    bool percent(int p) { return between(0, 99) < p; }
    template<typename T, std::size_t N>
    const T &pick(const T (&items)[N])
    {
        return items[m_engine() % N];
    }
    template<typename T>
    void shuffle(QList<T> &items)
    {
        for (qsizetype i = items.size() - 1; i > 0; --i)
            items.swapItemsAt(i, between(0, int(i)));
    }

private:
    std::mt19937 m_engine;
};

// Beyond the named rows (large sizes for benchmarks), names repeat with a number.
QString numbered(QStringView name, int index, int listSize)
{
    const int round = index / listSize;
    return round == 0 ? name.toString() : name.toString() + u' ' + QString::number(round + 1);
}

// ---- faculties and departments ----

constexpr QStringView facultyNames[]
        = {u"Факультет ИТ", u"Экономический", u"Инженерный", u"Гуманитарный"};

struct DepartmentDecl
{
    QStringView name;
    int faculty;
};

constexpr DepartmentDecl departmentDecls[] = {
        {u"Информатики", 0},    {u"Высшей математики", 0},  {u"Систем управления", 0},
        {u"Экономики", 1},      {u"Менеджмента", 1},        {u"Электротехники", 2},
        {u"Машиностроения", 2}, {u"Иностранных языков", 3},
};

// ---- specialties ----

struct SpecialtyDecl
{
    QStringView code;
    QStringView name;
    QStringView groupPrefix;
};

constexpr SpecialtyDecl specialtyDecls[] = {
        {u"09.03.03", u"Прикладная информатика", u"ПИ"},
        {u"01.03.04", u"Прикладная математика", u"ПМ"},
        {u"27.03.03", u"Системный анализ и управление", u"СА"},
        {u"38.03.01", u"Экономика", u"ЭК"},
        {u"38.03.02", u"Менеджмент", u"МН"},
        {u"13.03.02", u"Электроэнергетика", u"ЭЭ"},
        {u"15.03.01", u"Машиностроение", u"МШ"},
        {u"45.03.02", u"Лингвистика", u"ЛН"},
};

// ---- disciplines, each taught by one department ----

struct DisciplineDecl
{
    QStringView name;
    int department;
    bool general; // in the curriculum of every specialty
};

constexpr DisciplineDecl disciplineDecls[] = {
        {u"Программирование", 0, false},      {u"Базы данных", 0, false},
        {u"Операционные системы", 0, false},  {u"Компьютерные сети", 0, false},
        {u"Web-программирование", 0, false},  {u"Структуры данных", 0, false},
        {u"Высшая математика", 1, true},      {u"Линейная алгебра", 1, false},
        {u"Дискретная математика", 1, false}, {u"Теория вероятностей", 1, false},
        {u"Численные методы", 1, false},      {u"Мат. статистика", 1, false},
        {u"Теория управления", 2, false},     {u"Системный анализ", 2, false},
        {u"Моделирование систем", 2, false},  {u"Методы оптимизации", 2, false},
        {u"Экономическая теория", 3, true},   {u"Микроэкономика", 3, false},
        {u"Макроэкономика", 3, false},        {u"Эконометрика", 3, false},
        {u"Основы менеджмента", 4, false},    {u"Маркетинг", 4, false},
        {u"Управление проектами", 4, false},  {u"Бухгалтерский учет", 4, false},
        {u"Электротехника", 5, false},        {u"Электроника", 5, false},
        {u"Электрические машины", 5, false},  {u"Релейная защита", 5, false},
        {u"Инженерная графика", 6, false},    {u"Детали машин", 6, false},
        {u"Технология металлов", 6, false},   {u"Материаловедение", 6, false},
        {u"Иностранный язык", 7, true},       {u"Деловой английский", 7, false},
        {u"Практика перевода", 7, false},     {u"Русский язык", 7, true},
};

// ---- people ----

// Surnames whose feminine form adds "а".
constexpr QStringView surnames[] = {
        u"Иванов",   u"Петров",    u"Смирнов", u"Кузнецов", u"Попов",    u"Васильев", u"Соколов",
        u"Михайлов", u"Новиков",   u"Федоров", u"Морозов",  u"Волков",   u"Алексеев", u"Лебедев",
        u"Семенов",  u"Егоров",    u"Павлов",  u"Козлов",   u"Степанов", u"Николаев", u"Орлов",
        u"Андреев",  u"Макаров",   u"Никитин", u"Захаров",  u"Зайцев",   u"Соловьев", u"Борисов",
        u"Яковлев",  u"Григорьев", u"Романов", u"Воробьев", u"Сергеев",  u"Фролов",   u"Белов",
        u"Ковалев",  u"Ильин",     u"Гусев",   u"Титов",    u"Комаров",  u"Киселев",  u"Карпов",
        u"Власов",   u"Маслов",    u"Тихонов", u"Гаврилов", u"Родионов", u"Котов",
};

constexpr QStringView maleNames[] = {
        u"Александр", u"Алексей", u"Андрей",  u"Владимир", u"Дмитрий",    u"Евгений",
        u"Игорь",     u"Михаил",  u"Николай", u"Олег",     u"Павел",      u"Сергей",
        u"Юрий",      u"Виктор",  u"Максим",  u"Роман",    u"Константин", u"Денис",
};

constexpr QStringView femaleNames[] = {
        u"Анна",     u"Елена",   u"Ольга",  u"Наталья",   u"Ирина",   u"Татьяна",
        u"Светлана", u"Марина",  u"Юлия",   u"Екатерина", u"Людмила", u"Галина",
        u"Мария",    u"Надежда", u"Оксана", u"Вера",      u"Дарья",   u"Алина",
};

struct Patronymic
{
    QStringView male;
    QStringView female;
};

constexpr Patronymic patronymics[] = {
        {u"Александрович", u"Александровна"},
        {u"Алексеевич", u"Алексеевна"},
        {u"Андреевич", u"Андреевна"},
        {u"Борисович", u"Борисовна"},
        {u"Васильевич", u"Васильевна"},
        {u"Викторович", u"Викторовна"},
        {u"Владимирович", u"Владимировна"},
        {u"Геннадьевич", u"Геннадьевна"},
        {u"Дмитриевич", u"Дмитриевна"},
        {u"Евгеньевич", u"Евгеньевна"},
        {u"Иванович", u"Ивановна"},
        {u"Игоревич", u"Игоревна"},
        {u"Михайлович", u"Михайловна"},
        {u"Николаевич", u"Николаевна"},
        {u"Олегович", u"Олеговна"},
        {u"Павлович", u"Павловна"},
        {u"Петрович", u"Петровна"},
        {u"Сергеевич", u"Сергеевна"},
        {u"Юрьевич", u"Юрьевна"},
        {u"Анатольевич", u"Анатольевна"},
};

constexpr QStringView streets[]
        = {u"Садовая", u"Лесная",    u"Школьная", u"Молодежная",  u"Речная",  u"Полевая",
           u"Зеленая", u"Солнечная", u"Парковая", u"Центральная", u"Луговая", u"Новая"};

constexpr QStringView issuers[]
        = {u"ОУФМС России по г. Энску", u"ГУ МВД России по Энской обл.",
           u"ОВД Центрального р-на г. Энска", u"Отделом УФМС России в г. Энске"};

// The value sets of the columns that the windows fill from pick-only lists.
const QString Candidate = QStringLiteral("Кандидат наук");
const QString Doctor = QStringLiteral("Доктор наук");
const QString None = QStringLiteral("Нет");
const QString DocentTitle = QStringLiteral("Доцент");
const QString ProfessorTitle = QStringLiteral("Профессор");
const QString Academician = QStringLiteral("Академик");
const QString Assistant = QStringLiteral("Ассистент");
const QString Lecturer = QStringLiteral("Преподаватель");
const QString SeniorLecturer = QStringLiteral("Ст. преподаватель");
const QString DocentPost = QStringLiteral("Доцент");
const QString ProfessorPost = QStringLiteral("Профессор");

QString digits(Rng &rng, int count)
{
    QString s;
    for (int i = 0; i < count; ++i)
        s += QChar(u'0' + rng.between(0, 9));
    return s;
}

// An insurance number with a correct check number, as ddd-ddd-ddd-dd.
QString insuranceNumber(Rng &rng)
{
    const QString body = QString::number(rng.between(1, 9)) + digits(rng, 8);
    int sum = 0;
    for (int i = 0; i < 9; ++i)
        sum += (body.at(i).unicode() - u'0') * (9 - i);
    int check = sum;
    if (check > 101)
        check %= 101;
    if (check == 100 || check == 101)
        check = 0;
    return body.mid(0, 3) + u'-' + body.mid(3, 3) + u'-' + body.mid(6, 3) + u'-'
            + QStringLiteral("%1").arg(check, 2, 10, QLatin1Char('0'));
}

// A personal taxpayer number: 12 digits, the last two check digits.
QString taxpayerNumber(Rng &rng)
{
    QString n = QStringLiteral("%1").arg(rng.between(1, 89), 2, 10, QLatin1Char('0'))
            + digits(rng, 8);
    auto checkDigit = [&n](std::initializer_list<int> weights) {
        int sum = 0, i = 0;
        for (int w : weights)
            sum += (n.at(i++).unicode() - u'0') * w;
        return QChar(u'0' + (sum % 11) % 10);
    };
    n += checkDigit({7, 2, 4, 10, 3, 5, 9, 4, 6, 8});
    n += checkDigit({3, 7, 2, 4, 10, 3, 5, 9, 4, 6, 8});
    return n;
}

// A table the demo data set fills: the columns its rows give, in the order of their values, and
// the key the database gives each new row (none: its keys are not needed).
struct DemoTable
{
    QStringView name;
    QStringView columns; // "A, B, C"
    QStringView keyColumn;
};

constexpr DemoTable Faculties{u"Fakultets", u"Name_fakulteta", u"ID_fakulteta"};
constexpr DemoTable Departments{u"Kafedri", u"Name_kafedri, ID_fakulteta", u"ID_kafedri"};
constexpr DemoTable Specialties{u"Specials", u"ID_kafedri, Shifr_spec, Name_spec", u"ID_spec"};
constexpr DemoTable Groups{u"Grups", u"Name_grupi, Kolvo_studs, ID_spec", u"ID_grupi"};
constexpr DemoTable Disciplines{u"Disciplins", u"Name_discip", u"ID_discip"};
constexpr DemoTable Teachers{u"Prepods",
                             u"FIO, Date_rojd, Uch_stepen, Uch_zvanie, Doljnost, Sex, Grajdanstvo, "
                             u"Obrazovanie, Sem_poloj, Dom_adress, Telephone, Seriya, N_pasporta, "
                             u"Vidan, Date_vidan, GPS, INN, ID_kafedri",
                             u"ID_prepoda"};
constexpr DemoTable TeacherEmployments{
        u"Stavki", u"ID_prepoda, ID_year, Vid_zanyatosti, Stavka, Chasy", u"ID_stavki"};
constexpr DemoTable Curriculum{u"Uch_plan",
                               u"Semestr, ID_spec, ID_grupi, ID_discip, ID_prepoda, Lekcii, "
                               u"Praktika, Lab_rab, Samost_rab, Forma_kontr, Kurs_rab, "
                               u"Forma_obuch, ID_year, Needs_review, Podgrupp, Podgrupp_vsego, "
                               u"Kurs_proekt, Kontr_rab, RGR, VKR_studs, GEK_studs, Aspiranty, "
                               u"Magistranty, Uch_praktika, Proizv_praktika",
                               {}};

// Inserts `count` rows into a table, the values of row i given by rowOf(i), one INSERT prepared
// once; returns the keys of the new rows (zeros for a table without a key column).
template<typename RowOf>
QList<qint64> insertRows(Database &db, const DemoTable &table, int count, RowOf rowOf)
{
    QString placeholders = QStringLiteral("?");
    for (qsizetype i = 0; i < table.columns.count(u','); ++i)
        placeholders += QStringLiteral(", ?");
    QString sql = u"INSERT INTO " + table.name + u" (" + table.columns + u") VALUES ("
            + placeholders + u')';
    if (!table.keyColumn.isEmpty())
        sql += db.returningKey(table.keyColumn.toString());
    const std::unique_ptr<Query> insert = db.prepare(sql);
    QList<qint64> keys;
    keys.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QVariantList values = rowOf(i);
        for (int v = 0; v < values.size(); ++v)
            insert->bind(v + 1, values.at(v));
        insert->step();
        keys.append(table.keyColumn.isEmpty() ? 0 : insert->insertedKey());
        insert->reset();
    }
    return keys;
}

void checkSizes(const DemoSizes &s)
{
    if (s.faculties < 1 || s.departments < 1 || s.specialties < 1 || s.groups < 1
        || s.disciplines < 1 || s.teachers < 1 || s.curriculumRows < 0)
        throw DataError(QStringLiteral("Размеры демонстрационных данных должны быть "
                                       "положительными"));
}

struct Group
{
    qint64 id;
    int specialty;
    int firstSemester; // the group studies this semester and the next
    bool correspondence;
};

} // namespace

void fillDemoData(Database &db, const DemoSizes &sizes)
{
    checkSizes(sizes);
    Rng rng(sizes.seed);

    const QList<qint64> facultyIds = insertRows(db, Faculties, sizes.faculties, [&](int i) {
        constexpr int n = int(std::size(facultyNames));
        return QVariantList{numbered(facultyNames[i % n], i, n)};
    });

    const QList<qint64> departmentIds = insertRows(db, Departments, sizes.departments, [&](int i) {
        constexpr int n = int(std::size(departmentDecls));
        const DepartmentDecl &d = departmentDecls[i % n];
        return QVariantList{numbered(d.name, i, n), facultyIds.at(d.faculty % sizes.faculties)};
    });

    const QList<qint64> specialtyIds = insertRows(db, Specialties, sizes.specialties, [&](int i) {
        constexpr int n = int(std::size(specialtyDecls));
        const SpecialtyDecl &s = specialtyDecls[i % n];
        return QVariantList{departmentIds.at(i % sizes.departments), s.code.toString(),
                            numbered(s.name, i, n)};
    });

    QList<Group> groups;
    QHash<QString, int> groupNamesTaken;
    const QList<qint64> groupIds = insertRows(db, Groups, sizes.groups, [&](int i) {
        constexpr int n = int(std::size(specialtyDecls));
        const int specialty = i % sizes.specialties;
        // Every sixth group studies by correspondence, over five years instead of four.
        const bool correspondence = i % 6 == 5;
        const int course
                = correspondence ? 5 - (i / 6) % 3 : 1 + ((i / sizes.specialties) * 2 + i % 2) % 4;
        QString prefix = specialtyDecls[specialty % n].groupPrefix.toString();
        if (specialty >= n)
            prefix += QString::number(specialty / n + 1);
        if (correspondence)
            prefix += u'з';
        const QString stem = prefix + u'-' + QString::number(course);
        const int number = ++groupNamesTaken[stem];
        const int students = correspondence ? rng.between(8, 20) : rng.between(15, 28);
        groups.append({0, specialty, 2 * course - 1, correspondence});
        return QVariantList{QString(stem + QString::number(number)), students,
                            specialtyIds.at(specialty)};
    });
    for (qsizetype i = 0; i < groups.size(); ++i)
        groups[i].id = groupIds.at(i);

    QList<int> disciplineDepartment;
    QList<bool> disciplineGeneral;
    const QList<qint64> disciplineIds = insertRows(db, Disciplines, sizes.disciplines, [&](int i) {
        constexpr int n = int(std::size(disciplineDecls));
        const DisciplineDecl &d = disciplineDecls[i % n];
        disciplineDepartment.append(d.department % sizes.departments);
        disciplineGeneral.append(d.general);
        return QVariantList{numbered(d.name, i, n)};
    });

    QSet<QString> fullNames;
    const QList<qint64> teacherIds = insertRows(db, Teachers, sizes.teachers, [&](int i) {
        const bool male = rng.percent(55);
        QString fio;
        for (int attempt = 0; attempt < 50; ++attempt) {
            const Patronymic &p = rng.pick(patronymics);
            fio = rng.pick(surnames).toString() + (male ? QString() : QStringLiteral("а")) + u' '
                    + (male ? rng.pick(maleNames) : rng.pick(femaleNames)).toString() + u' '
                    + (male ? p.male : p.female).toString();
            if (!fullNames.contains(fio))
                break;
        }
        fullNames.insert(fio);

        // Post first, by seniority within the department (its first teacher is usually its
        // professor), then the degree and title that usually go with the post.
        const int rank = (i / sizes.departments) % 5;
        QString post, degree, title;
        int bornFrom, bornTo;
        if (rank == 0 && rng.percent(70)) {
            post = ProfessorPost;
            degree = rng.percent(85) ? Doctor : Candidate;
            title = rng.percent(75) ? ProfessorTitle : DocentTitle;
            if (degree == Doctor && rng.percent(15))
                title = Academician;
            bornFrom = 1950, bornTo = 1972;
        } else if (rank <= 1 || (rank == 3 && rng.percent(30))) {
            post = DocentPost;
            degree = rng.percent(90) ? Candidate : Doctor;
            title = rng.percent(80) ? DocentTitle : None;
            bornFrom = 1958, bornTo = 1986;
        } else if (rank == 2) {
            post = SeniorLecturer;
            degree = rng.percent(40) ? Candidate : None;
            title = None;
            bornFrom = 1970, bornTo = 1992;
        } else if (rng.percent(60)) {
            post = Lecturer;
            degree = rng.percent(15) ? Candidate : None;
            title = None;
            bornFrom = 1975, bornTo = 1996;
        } else {
            post = Assistant;
            degree = None;
            title = None;
            bornFrom = 1990, bornTo = 1998;
        }

        const QDate born(rng.between(bornFrom, bornTo), rng.between(1, 12), rng.between(1, 28));
        // Passports are issued at 20 and replaced at 45.
        const int issueAge = born.addYears(45) <= QDate(2024, 6, 1) ? 45 : 20;
        const QDate issued = born.addYears(issueAge).addDays(rng.between(5, 60));

        QString citizenship = QStringLiteral("Российская Федерация");
        if (rng.percent(5))
            citizenship = rng.percent(50) ? QStringLiteral("Республика Беларусь")
                                          : QStringLiteral("Республика Казахстан");
        const QString address = QStringLiteral("г. Энск, ул. %1, д. %2, кв. %3")
                                        .arg(rng.pick(streets).toString())
                                        .arg(rng.between(1, 120))
                                        .arg(rng.between(1, 240));
        const QString phone
                = QStringLiteral("+7 (9%1) %2-%3-%4")
                          .arg(digits(rng, 2), digits(rng, 3), digits(rng, 2), digits(rng, 2));

        return QVariantList{fio,
                            born.toString(Qt::ISODate),
                            degree,
                            title,
                            post,
                            male ? QStringLiteral("Муж.") : QStringLiteral("Жен."),
                            citizenship,
                            QStringLiteral("Высшее"),
                            rng.percent(65) ? QStringLiteral("Женат (замужем)")
                                            : QStringLiteral("Холост (Не замужем)"),
                            address,
                            phone,
                            rng.between(1000, 9999),
                            rng.between(100000, 999999),
                            rng.pick(issuers).toString(),
                            issued.toString(Qt::ISODate),
                            insuranceNumber(rng),
                            taxpayerNumber(rng),
                            departmentIds.at(i % sizes.departments)};
    });

    if (sizes.curriculumRows == 0)
        return;

    // Teachers of each department (the i-th teacher is of department i mod their number); a
    // discipline is taught by a teacher of its department, or by anyone when that department has
    // none.
    QList<QList<qint64>> teachersOf(sizes.departments);
    for (qsizetype i = 0; i < teacherIds.size(); ++i)
        teachersOf[i % sizes.departments].append(teacherIds.at(i));

    // Each group studies two semesters; every slot (group, semester) gets its disciplines in turn
    // from its specialty's list: the disciplines of the specialty's department and the general
    // ones, shuffled.
    struct Slot
    {
        const Group *group;
        int semester;
        QList<int> disciplines;
        int next = 0;
    };
    QList<Slot> slotList;
    for (const Group &g : groups) {
        const int department = g.specialty % sizes.departments;
        QList<int> pool;
        for (int d = 0; d < sizes.disciplines; ++d)
            if (disciplineDepartment.at(d) == department || disciplineGeneral.at(d))
                pool.append(d);
        if (pool.size() < 4)
            for (int d = 0; d < sizes.disciplines && pool.size() < 8; ++d)
                if (!pool.contains(d))
                    pool.append(d);
        rng.shuffle(pool);
        // The two semesters share the pool: the first takes from the front, the second from the
        // back, so a discipline seldom repeats within a year.
        Slot first{&g, g.firstSemester, pool};
        std::reverse(pool.begin(), pool.end());
        Slot second{&g, g.firstSemester + 1, pool};
        slotList.append(first);
        slotList.append(second);
    }

    // The plan is that of the latest academic year, the current one when the file has none.
    qint64 year = 0;
    {
        const QList<AcademicYear> years = AcademicYears::list(db);
        year = years.isEmpty() ? AcademicYears::add(db, AcademicYears::nameOf(QDate::currentDate()))
                               : years.last().id;
    }
    // The year's norms written out: the defaults, as a department that approved them has them.
    Norms::write(db, year, Norms::defaultTexts());
    constexpr int fullTimeLectures[] = {16, 18, 32, 34, 36, 48};
    constexpr int fullTimePractice[] = {0, 16, 18, 32, 34};
    constexpr int fullTimeLabs[] = {0, 0, 16, 18, 34};
    constexpr int fullTimeSelf[] = {36, 54, 72, 90};
    constexpr int correspondenceLectures[] = {4, 6, 8, 10};
    constexpr int correspondencePractice[] = {0, 4, 6, 8};
    constexpr int correspondenceLabs[] = {0, 0, 4, 6};
    constexpr int correspondenceSelf[] = {90, 108, 126, 144};

    // Row by row, the slots in turn.
    insertRows(db, Curriculum, sizes.curriculumRows, [&](int i) {
        Slot &slot = slotList[i % slotList.size()];
        const int d = slot.disciplines.at(slot.next++ % slot.disciplines.size());
        const QList<qint64> &staff = teachersOf.at(disciplineDepartment.at(d));
        const qint64 teacher = staff.isEmpty()
                ? teacherIds.at(rng.between(0, int(teacherIds.size()) - 1))
                : staff.at(rng.between(0, int(staff.size()) - 1));
        const bool corr = slot.group->correspondence;
        const bool exam = rng.percent(45);
        const bool coursework = exam && rng.percent(35);
        return QVariantList{slot.semester, specialtyIds.at(slot.group->specialty), slot.group->id,
                            disciplineIds.at(d), teacher,
                            corr ? rng.pick(correspondenceLectures) : rng.pick(fullTimeLectures),
                            corr ? rng.pick(correspondencePractice) : rng.pick(fullTimePractice),
                            corr ? rng.pick(correspondenceLabs) : rng.pick(fullTimeLabs),
                            corr ? rng.pick(correspondenceSelf) : rng.pick(fullTimeSelf),
                            exam ? QStringLiteral("Экзамен") : QStringLiteral("Зачет"),
                            coursework ? 1 : 0,
                            corr ? QStringLiteral("Заочная") : QStringLiteral("Очная"), year, 0,
                            // One group each, taught whole; none of the further kinds.
                            1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    });
    // Every row's group is its stream.
    db.exec(QStringLiteral("INSERT INTO Uch_plan_grups (ID_plan, ID_grupi) SELECT ID, ID_grupi "
                           "FROM Uch_plan WHERE ID_year = %1 ORDER BY ID")
                    .arg(year));

    // The teachers' employments of the year, by the teacher's place in the list (the rows above
    // are drawn as they always were): every ninth a почасовик, the others on a whole rate or a
    // part of one, every fourth with a quarter rate of совмещение beside it, which every third
    // row of theirs counts to.
    struct DemoEmployment
    {
        qint64 teacher;
        EmploymentKind kind;
        QString rate;
        int hours;
    };
    constexpr QStringView rates[] = {u"1", u"1", u"0,75", u"0,5", u"1,25", u"1"};
    QList<DemoEmployment> employments;
    for (qsizetype i = 0; i < teacherIds.size(); ++i) {
        if (i % 9 == 8) {
            employments.append(
                    {teacherIds.at(i), EmploymentKind::Hourly, {}, 100 + 20 * int(i % 5)});
            continue;
        }
        employments.append({teacherIds.at(i), EmploymentKind::Staff,
                            rates[i % std::size(rates)].toString(), 0});
        if (i % 4 == 1)
            employments.append({teacherIds.at(i), EmploymentKind::InternalPartTime,
                                QStringLiteral("0,25"), 0});
    }
    insertRows(db, TeacherEmployments, int(employments.size()), [&](int i) {
        const DemoEmployment &e = employments.at(i);
        return QVariantList{e.teacher, year, Employments::kindText(e.kind),
                            e.rate.isEmpty() ? QVariant() : QVariant(e.rate),
                            e.kind == EmploymentKind::Hourly ? QVariant(e.hours) : QVariant()};
    });
    // Every employment is of the year: the unary + keeps the year's index out of the plan, or each
    // row would read all of them (SQLite keeps no statistics that would tell it so), and the
    // teacher's index finds the teacher's few.
    db.exec(QStringLiteral("UPDATE Uch_plan SET ID_stavki = (SELECT min(s.ID_stavki) FROM Stavki s "
                           "WHERE s.ID_prepoda = Uch_plan.ID_prepoda AND +s.ID_year = %1) "
                           "WHERE ID_year = %1")
                    .arg(year));
    db.exec(QStringLiteral("UPDATE Uch_plan SET ID_stavki = (SELECT max(s.ID_stavki) FROM Stavki s "
                           "WHERE s.ID_prepoda = Uch_plan.ID_prepoda AND +s.ID_year = %1) "
                           "WHERE ID_year = %1 AND ID % 3 = 0")
                    .arg(year));
}
