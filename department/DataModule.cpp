#include "department/DataModule.h"

#include "data/schema/UnreadableCells.h"
#include "data/sql/DataError.h"
#include "department/AcademicYears.h"
#include "department/PlanQueries.h"
#include "department/TeachingLoad.h"

namespace {

QStringList selectAll(const QString &table)
{
    return {QStringLiteral("SELECT *"), QStringLiteral("FROM ") + table};
}

} // namespace

DataModule::DataModule(const QString &database, QObject *parent, Opening opening)
    : DataModule(DatabaseLocation::parse(database), parent, opening)
{ }

DataModule::DataModule(const DatabaseLocation &location, QObject *parent, Opening opening)
    : DataModule(location, {}, parent, opening)
{ }

DataModule::DataModule(const DatabaseLocation &location, Connection::PasswordProvider askPassword,
                       QObject *parent, Opening opening)
    : QObject(parent)
{
    setObjectName(QStringLiteral("dataModule"));
    connection = new Connection(this);
    connection->setObjectName(QStringLiteral("connection"));
    connection->setLocation(location);
    connection->setPasswordProvider(std::move(askPassword));

    disciplines.dataset = new Dataset(connection, QStringLiteral("Disciplins"), this);
    groups.dataset = new Dataset(connection, QStringLiteral("Grups"), this);
    faculties.dataset = new Dataset(connection, QStringLiteral("Fakultets"), this);
    teachers.dataset = new Dataset(connection, QStringLiteral("Prepods"), this);
    curriculum.dataset = new Dataset(connection, QStringLiteral("Uch_plan"), this);
    departments.dataset = new Dataset(connection, QStringLiteral("Kafedri"), this);
    specialties.dataset = new Dataset(connection, QStringLiteral("Specials"), this);
    academicYears.dataset = new Dataset(connection, QStringLiteral("AcademicYears"), this);
    loadNorms.dataset = new Dataset(connection, QStringLiteral("LoadNorms"), this);

    disciplines.source
            = new DataSource(disciplines.dataset, QStringLiteral("DisciplinsSource"), this);
    groups.source = new DataSource(groups.dataset, QStringLiteral("GrupsSource"), this);
    faculties.source = new DataSource(faculties.dataset, QStringLiteral("FakultetsSource"), this);
    departments.source = new DataSource(departments.dataset, QStringLiteral("KafedriSource"), this);
    specialties.source
            = new DataSource(specialties.dataset, QStringLiteral("SpecialsSource"), this);
    teachers.source = new DataSource(teachers.dataset, QStringLiteral("PrepodsSource"), this);
    curriculum.source = new DataSource(curriculum.dataset, QStringLiteral("Uch_planSource"), this);
    academicYears.source
            = new DataSource(academicYears.dataset, QStringLiteral("AcademicYearsSource"), this);
    loadNorms.source = new DataSource(loadNorms.dataset, QStringLiteral("LoadNormsSource"), this);

    disciplines.dataset->setTableName(QStringLiteral("Disciplins"));
    groups.dataset->setTableName(QStringLiteral("Grups"));
    specialties.source->linkDetail(groups.dataset);
    groups.dataset->setMasterFields(QStringLiteral("ID_spec"));
    groups.dataset->setIndexFieldNames(QStringLiteral("ID_spec"));
    faculties.dataset->setTableName(QStringLiteral("Fakultets"));
    academicYears.dataset->setTableName(QStringLiteral("AcademicYears"));
    loadNorms.dataset->setTableName(QStringLiteral("LoadNorms"));
    for (Dataset *query : {departments.dataset, specialties.dataset, teachers.dataset}) {
        query->setSql(selectAll(query->name()));
        query->setUpdateTable(query->name());
    }
    curriculum.dataset->setUpdateTable(curriculum.dataset->name());

    // The rows of one year (the year is set at the open).
    PlanQueries::setAll(curriculum.dataset);

    declareAcademicYears();
    declareLoadNorms();
    declareDisciplines();
    declareGroups();
    declareFaculties();
    declareDepartments();
    declareSpecialties();
    declareTeachers();
    declareCurriculum();
    curriculum.dataset->setOnCalcFields(
            [this](const RowValues &in, CalculatedValues &out) { calculateTeachingLoad(in, out); });

    // Norms changed through this connection, or by anyone before the curriculum is read again.
    connect(connection, &Connection::tableChanged, this, [this](const QString &table) {
        if (table.compare(u"LoadNorms", Qt::CaseInsensitive) == 0)
            refreshNorms();
    });
    connect(curriculum.dataset, &Dataset::activeChanged, this, [this] {
        if (curriculum.dataset->isActive())
            refreshNorms();
    });

    openAll(opening, QDate::currentDate());
}

DataModule::~DataModule() = default;

void DataModule::openAll(Opening opening, const QDate &today)
{
    connection->open();
    academicYears.dataset->open();
    loadNorms.dataset->open();
    if (const std::optional<AcademicYear> current
        = AcademicYears::current(AcademicYears::list(connection->database()), today))
        setYear(QVariant(current->id));
    for (Dataset *dataset :
         {disciplines.dataset, groups.dataset, faculties.dataset, teachers.dataset,
          curriculum.dataset, departments.dataset, specialties.dataset}) {
        if (dataset != curriculum.dataset || opening == Opening::Everything)
            dataset->open();
    }
}

QVariant DataModule::year() const
{
    return curriculum.dataset->paramValue(QString::fromUtf16(PlanQueries::YearParameter));
}

QString DataModule::yearName() const
{
    const QVariant key = year();
    if (!key.isValid())
        return {};
    for (const AcademicYear &y : AcademicYears::list(connection->database()))
        if (y.id == key.toLongLong())
            return y.name;
    return {};
}

void DataModule::setYear(const QVariant &yearKey)
{
    const QList<AcademicYear> years = AcademicYears::list(connection->database());
    const auto found = std::find_if(years.cbegin(), years.cend(), [&](const AcademicYear &y) {
        return yearKey.isValid() && y.id == yearKey.toLongLong();
    });
    if (found == years.cend())
        throw DataError(
                QStringLiteral("Учебного года с кодом %1 нет в базе.").arg(yearKey.toString()));
    const QVariant key(found->id);
    curriculum.dataset->setParamValue(QString::fromUtf16(PlanQueries::YearParameter), key);
    curriculum.dataset->setInsertValue(curriculum.yearId, key);
    if (curriculum.dataset->isActive()) {
        curriculum.dataset->close();
        curriculum.dataset->open();
    }
    emit yearChanged();
}

void DataModule::setYear(const QString &yearName)
{
    const QList<AcademicYear> years = AcademicYears::list(connection->database());
    QStringList names;
    for (const AcademicYear &y : years) {
        if (y.name == yearName) {
            setYear(QVariant(y.id));
            return;
        }
        names.append(y.name);
    }
    if (const QString error = AcademicYears::nameError(yearName); !error.isEmpty())
        throw DataError(error + u'.');
    throw DataError(QStringLiteral("Учебного года %1 нет в базе; в ней есть: %2.")
                            .arg(yearName,
                                 names.isEmpty() ? QStringLiteral("ни одного")
                                                 : names.join(QStringLiteral(", "))));
}

AcademicYears::CopyResult DataModule::copyYear(const QString &from, const QString &to,
                                               bool addToRows)
{
    curriculum.dataset->checkBrowseMode();
    const AcademicYears::CopyResult result
            = AcademicYears::copy(connection->database(), from, to, addToRows);
    connection->notifyTableChanged(QStringLiteral("AcademicYears"));
    connection->notifyTableChanged(QStringLiteral("Uch_plan"));
    for (Dataset *dataset : {academicYears.dataset, curriculum.dataset}) {
        if (dataset->isActive()) {
            dataset->close();
            dataset->open();
        }
    }
    emit yearChanged();
    return result;
}

LoadNorms DataModule::normsOf(const QVariant &yearKey) const
{
    return yearKey.isValid() ? m_norms.value(yearKey.toLongLong()) : LoadNorms{};
}

void DataModule::setNorms(const QVariant &yearKey, const QStringList &texts)
{
    if (!yearKey.isValid())
        throw DataError(QStringLiteral("Не выбран учебный год, нормы которого нужно изменить."));
    Norms::write(connection->database(), yearKey.toLongLong(), texts);
    connection->notifyTableChanged(QStringLiteral("LoadNorms"));
    if (loadNorms.dataset->isActive() && !loadNorms.dataset->isEditing()) {
        loadNorms.dataset->close();
        loadNorms.dataset->open();
    }
}

void DataModule::refreshNorms()
{
    if (!connection->isOpen())
        return;
    QHash<qint64, LoadNorms> norms;
    const QHash<qint64, QStringList> texts = Norms::readAll(connection->database());
    for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
        QStringList unreadable;
        norms.insert(it.key(), Norms::fromTexts(it.value(), &unreadable));
        for (const QString &title : std::as_const(unreadable))
            connection->noteUnreadableCell(
                    {QStringLiteral("LoadNorms"), title, QVariant(it.key()), 0,
                     QStringLiteral("норма учебного года с кодом %1 — не положительное число; "
                                    "расчёт берёт норму по умолчанию")
                             .arg(it.key())});
    }
    if (norms == m_norms)
        return;
    m_norms = norms;
    // The same calculation over the new norms: every row is derived anew.
    curriculum.dataset->setOnCalcFields(
            [this](const RowValues &in, CalculatedValues &out) { calculateTeachingLoad(in, out); });
}

void DataModule::declareAcademicYears()
{
    academicYears.id
            = academicYears.dataset->addDataField(QStringLiteral("ID_year"), FieldType::AutoNumber);
    academicYears.id->setVisible(false);
    academicYears.name
            = academicYears.dataset->addDataField(QStringLiteral("Name_year"), FieldType::Text, 50);
    academicYears.name->setDisplayLabel(QStringLiteral("Учебный год"));
    academicYears.name->setDisplayWidth(10);
    academicYears.firstDay
            = academicYears.dataset->addDataField(QStringLiteral("First_day"), FieldType::Date);
    academicYears.firstDay->setDisplayLabel(QStringLiteral("Начало"));
    academicYears.firstDay->setDisplayFormat(QStringLiteral("dddddd"));
}

void DataModule::declareLoadNorms()
{
    loadNorms.id
            = loadNorms.dataset->addDataField(QStringLiteral("ID_norms"), FieldType::AutoNumber);
    loadNorms.id->setVisible(false);
    loadNorms.yearId
            = loadNorms.dataset->addDataField(QStringLiteral("ID_year"), FieldType::Integer);
    loadNorms.yearId->setVisible(false);
    loadNorms.yearName = loadNorms.dataset->addLookupField(
            QStringLiteral("Year"), FieldType::Text, 50, academicYears.dataset,
            QStringLiteral("ID_year"), QStringLiteral("ID_year"), QStringLiteral("Name_year"));
    loadNorms.yearName->setDisplayLabel(QStringLiteral("Учебный год"));
    for (const NormDecl &norm : Norms::declarations()) {
        Field *field = loadNorms.dataset->addDataField(norm.column, FieldType::Text, 50);
        field->setDisplayLabel(norm.title);
        loadNorms.norms.append(field);
    }
}

void DataModule::declareDisciplines()
{
    disciplines.id
            = disciplines.dataset->addDataField(QStringLiteral("ID_discip"), FieldType::AutoNumber);
    disciplines.id->setVisible(false);
    disciplines.name
            = disciplines.dataset->addDataField(QStringLiteral("Name_discip"), FieldType::Text, 50);
    disciplines.name->setDisplayLabel(QStringLiteral("Название дисциплины"));
}

void DataModule::declareGroups()
{
    groups.id = groups.dataset->addDataField(QStringLiteral("ID_grupi"), FieldType::AutoNumber);
    groups.name = groups.dataset->addDataField(QStringLiteral("Name_grupi"), FieldType::Text, 50);
    groups.name->setDisplayLabel(QStringLiteral("Название группы"));
    groups.studentCount
            = groups.dataset->addDataField(QStringLiteral("Kolvo_studs"), FieldType::Integer);
    groups.studentCount->setDisplayLabel(QStringLiteral("Кол-во студ."));
    groups.specialtyId
            = groups.dataset->addDataField(QStringLiteral("ID_spec"), FieldType::Integer);
}

void DataModule::declareFaculties()
{
    faculties.id = faculties.dataset->addDataField(QStringLiteral("ID_fakulteta"),
                                                   FieldType::AutoNumber);
    faculties.id->setVisible(false);
    faculties.name = faculties.dataset->addDataField(QStringLiteral("Name_fakulteta"),
                                                     FieldType::Text, 50);
    faculties.name->setDisplayLabel(QStringLiteral("Название факультета"));
}

// Text lookups hold the whole looked-up text (the looked-into columns are 50 characters):
// names of people and departments are routinely longer than a grid column, which clips them.
constexpr int LookupTextSize = 50;

void DataModule::declareDepartments()
{
    departments.id = departments.dataset->addDataField(QStringLiteral("ID_kafedri"),
                                                       FieldType::AutoNumber);
    departments.id->setVisible(false);
    departments.name = departments.dataset->addDataField(QStringLiteral("Name_kafedri"),
                                                         FieldType::Text, 50);
    departments.name->setDisplayLabel(QStringLiteral("Название кафедры"));
    departments.name->setDisplayWidth(23);
    departments.facultyId
            = departments.dataset->addDataField(QStringLiteral("ID_fakulteta"), FieldType::Integer);
    departments.facultyId->setVisible(false);
    departments.facultyName = departments.dataset->addLookupField(
            QStringLiteral("Fakultet"), FieldType::Text, LookupTextSize, faculties.dataset,
            QStringLiteral("ID_fakulteta"), QStringLiteral("ID_fakulteta"),
            QStringLiteral("Name_fakulteta"));
    departments.facultyName->setDisplayLabel(QStringLiteral("Факультет"));
    departments.facultyName->setDisplayWidth(18);
}

void DataModule::declareSpecialties()
{
    specialties.departmentId
            = specialties.dataset->addDataField(QStringLiteral("ID_kafedri"), FieldType::Integer);
    specialties.departmentId->setVisible(false);
    specialties.id
            = specialties.dataset->addDataField(QStringLiteral("ID_spec"), FieldType::AutoNumber);
    specialties.id->setVisible(false);
    specialties.code
            = specialties.dataset->addDataField(QStringLiteral("Shifr_spec"), FieldType::Text, 50);
    specialties.code->setDisplayLabel(QStringLiteral("Шифр"));
    specialties.code->setDisplayWidth(9);
    specialties.name
            = specialties.dataset->addDataField(QStringLiteral("Name_spec"), FieldType::Text, 50);
    specialties.name->setDisplayLabel(QStringLiteral("Название специальности"));
    specialties.name->setDisplayWidth(27);
    specialties.departmentName = specialties.dataset->addLookupField(
            QStringLiteral("Kafedra"), FieldType::Text, LookupTextSize, departments.dataset,
            QStringLiteral("ID_kafedri"), QStringLiteral("ID_kafedri"),
            QStringLiteral("Name_kafedri"));
    specialties.departmentName->setDisplayLabel(QStringLiteral("Кафедра"));
    specialties.departmentName->setDisplayWidth(13);
}

void DataModule::declareTeachers()
{
    auto text = [this](const char16_t *name, const char16_t *label) {
        Field *field
                = teachers.dataset->addDataField(QString::fromUtf16(name), FieldType::Text, 50);
        field->setDisplayLabel(QString::fromUtf16(label));
        return field;
    };
    auto date = [this](const char16_t *name, const char16_t *label) {
        Field *field = teachers.dataset->addDataField(QString::fromUtf16(name), FieldType::Date);
        field->setDisplayLabel(QString::fromUtf16(label));
        field->setDisplayFormat(QStringLiteral("dddddd"));
        field->setEditMask(QStringLiteral("99/99/9999"));
        return field;
    };
    teachers.id
            = teachers.dataset->addDataField(QStringLiteral("ID_prepoda"), FieldType::AutoNumber);
    teachers.fullName = text(u"FIO", u"ФИО");
    teachers.birthDate = date(u"Date_rojd", u"Дата рождения");
    teachers.academicDegree = text(u"Uch_stepen", u"Ученая степень");
    teachers.academicTitle = text(u"Uch_zvanie", u"Ученое звание");
    teachers.position = text(u"Doljnost", u"Должность");
    teachers.sex = text(u"Sex", u"Пол");
    teachers.citizenship = text(u"Grajdanstvo", u"Гражданство");
    teachers.education = text(u"Obrazovanie", u"Образование");
    teachers.maritalStatus = text(u"Sem_poloj", u"Сем. положение");
    teachers.homeAddress = text(u"Dom_adress", u"Домашний адрес");
    teachers.phone = text(u"Telephone", u"Телефон");
    teachers.passportSeries
            = teachers.dataset->addDataField(QStringLiteral("Seriya"), FieldType::Integer);
    teachers.passportSeries->setDisplayLabel(QStringLiteral("Серия"));
    teachers.passportSeries->setDisplayWidth(10);
    teachers.passportSeries->setEditFormat(QStringLiteral("0"));
    teachers.passportNumber
            = teachers.dataset->addDataField(QStringLiteral("N_pasporta"), FieldType::Integer);
    teachers.passportNumber->setDisplayLabel(QStringLiteral("№ паспорта"));
    teachers.passportNumber->setEditFormat(QStringLiteral("0"));
    teachers.passportIssuedBy = text(u"Vidan", u"Кем выдан");
    teachers.passportIssueDate = date(u"Date_vidan", u"Дата выдачи");
    teachers.pensionNumber = text(u"GPS", u"ГПС");
    teachers.pensionNumber->setEditMask(QStringLiteral("999-999-999-99"));
    teachers.taxNumber = text(u"INN", u"ИНН");
    teachers.taxNumber->setEditMask(QStringLiteral("999999999999"));
    teachers.departmentId
            = teachers.dataset->addDataField(QStringLiteral("ID_kafedri"), FieldType::Integer);
    teachers.departmentName = teachers.dataset->addLookupField(
            QStringLiteral("Kafedra"), FieldType::Text, LookupTextSize, departments.dataset,
            QStringLiteral("ID_kafedri"), QStringLiteral("ID_kafedri"),
            QStringLiteral("Name_kafedri"));
    teachers.departmentName->setDisplayLabel(QStringLiteral("Кафедра"));
}

void DataModule::declareCurriculum()
{
    auto integer = [this](const char16_t *name, const char16_t *label, int width) {
        Field *field
                = curriculum.dataset->addDataField(QString::fromUtf16(name), FieldType::Integer);
        if (label)
            field->setDisplayLabel(QString::fromUtf16(label));
        if (width)
            field->setDisplayWidth(width);
        return field;
    };
    auto lookup = [this](const char16_t *name, FieldType type, Dataset *into, const char16_t *key,
                         const char16_t *result) {
        return curriculum.dataset->addLookupField(
                QString::fromUtf16(name), type, type == FieldType::Text ? LookupTextSize : 0, into,
                QString::fromUtf16(key), QString::fromUtf16(key), QString::fromUtf16(result));
    };
    auto calculated = [this](const char16_t *name, FieldType type) {
        return curriculum.dataset->addCalculatedField(QString::fromUtf16(name), type);
    };

    curriculum.id = curriculum.dataset->addDataField(QStringLiteral("ID"), FieldType::AutoNumber);
    curriculum.id->setVisible(false);
    curriculum.semester = integer(u"Semestr", u"Семестр", 12);
    curriculum.specialtyId = integer(u"ID_spec", nullptr, 13);
    curriculum.specialtyId->setVisible(false);
    curriculum.specialtyName
            = lookup(u"Spec", FieldType::Text, specialties.dataset, u"ID_spec", u"Name_spec");
    curriculum.specialtyName->setDisplayLabel(QStringLiteral("Специальность"));
    curriculum.specialtyName->setDisplayWidth(30);
    curriculum.specialtyCode = lookup(u"Shifr_spec", FieldType::Text, specialties.dataset,
                                      u"ID_spec", u"Shifr_spec");
    curriculum.groupId = integer(u"ID_grupi", nullptr, 12);
    curriculum.groupId->setVisible(false);
    curriculum.groupName
            = lookup(u"Grupa", FieldType::Text, groups.dataset, u"ID_grupi", u"Name_grupi");
    curriculum.groupName->setDisplayLabel(QStringLiteral("Группа"));
    curriculum.groupName->setDisplayWidth(24);
    curriculum.studentCount = lookup(u"Kolvo_studs", FieldType::Integer, groups.dataset,
                                     u"ID_grupi", u"Kolvo_studs");
    curriculum.disciplineId = integer(u"ID_discip", nullptr, 12);
    curriculum.disciplineId->setVisible(false);
    curriculum.disciplineName
            = lookup(u"Discip", FieldType::Text, disciplines.dataset, u"ID_discip", u"Name_discip");
    curriculum.disciplineName->setDisplayLabel(QStringLiteral("Дисциплина"));
    curriculum.disciplineName->setDisplayWidth(24);
    curriculum.teacherId = integer(u"ID_prepoda", nullptr, 0);
    curriculum.teacherName
            = lookup(u"Prepod", FieldType::Text, teachers.dataset, u"ID_prepoda", u"FIO");
    curriculum.teacherName->setDisplayLabel(QStringLiteral("Преподаватель"));
    curriculum.lectures = integer(u"Lekcii", u"Лекции", 12);
    curriculum.practicals = integer(u"Praktika", u"Практика", 12);
    curriculum.labs = integer(u"Lab_rab", u"Лаб. работа", 12);
    curriculum.consultations = calculated(u"Konsult", FieldType::Float);
    curriculum.creditTests = calculated(u"Zachet", FieldType::Float);
    curriculum.examinations = calculated(u"Ekzamen", FieldType::Float);
    // Whole hours with the default norm; a norm of 1,5 hours a student gives halves.
    curriculum.coursework = calculated(u"Kursovaya", FieldType::Float);
    curriculum.independentWork = integer(u"Samost_rab", u"Самост. работа", 12);
    curriculum.classroomTotal = calculated(u"AuditItogo", FieldType::Float);
    curriculum.total = calculated(u"Itogo", FieldType::Float);
    curriculum.assessmentForm
            = curriculum.dataset->addDataField(QStringLiteral("Forma_kontr"), FieldType::Text, 50);
    curriculum.assessmentForm->setDisplayLabel(QStringLiteral("Форма контроля"));
    curriculum.assessmentForm->setDisplayWidth(26);
    curriculum.hasCoursework
            = curriculum.dataset->addDataField(QStringLiteral("Kurs_rab"), FieldType::Boolean);
    curriculum.hasCoursework->setDisplayLabel(QStringLiteral("Курсовая работа"));
    curriculum.hasCoursework->setDisplayWidth(9);
    curriculum.hasCoursework->setDisplayValues(QStringLiteral("Да;Нет"));
    curriculum.studyForm
            = curriculum.dataset->addDataField(QStringLiteral("Forma_obuch"), FieldType::Text, 50);
    curriculum.studyForm->setDisplayLabel(QStringLiteral("Форма обучения"));
    curriculum.studyForm->setDisplayWidth(23);
    curriculum.staffRates = calculated(u"KolvoStavok", FieldType::Float);
    curriculum.staffRates->setDisplayWidth(4);
    curriculum.yearId = integer(u"ID_year", nullptr, 0);
    curriculum.yearId->setVisible(false);
    curriculum.yearName
            = lookup(u"Year", FieldType::Text, academicYears.dataset, u"ID_year", u"Name_year");
    curriculum.yearName->setDisplayLabel(QStringLiteral("Учебный год"));
    curriculum.yearName->setDisplayWidth(10);
    curriculum.needsReview
            = curriculum.dataset->addDataField(QStringLiteral("Needs_review"), FieldType::Boolean);
    curriculum.needsReview->setDisplayLabel(QStringLiteral("Проверить"));
    curriculum.needsReview->setDisplayWidth(9);
    curriculum.needsReview->setDisplayValues(QStringLiteral("Да;Нет"));
}

void DataModule::calculateTeachingLoad(const RowValues &in, CalculatedValues &out)
{
    TeachingLoadInput input;
    input.studyForm = in.text(curriculum.studyForm);
    input.assessmentForm = in.text(curriculum.assessmentForm);
    input.hasCoursework = in.text(curriculum.hasCoursework);
    // Hours and students are 32-bit fields: their values fit an int.
    input.lectures = int(in.asInteger(curriculum.lectures));
    input.practicals = int(in.asInteger(curriculum.practicals));
    input.labs = int(in.asInteger(curriculum.labs));
    input.independentWork = int(in.asInteger(curriculum.independentWork));
    input.studentCount = int(in.asInteger(curriculum.studentCount));

    // The norms of the row's own year; a row of no stored year, or of a year without norms, has
    // the defaults. Most files have no norms of their own: no lookup then.
    static const LoadNorms defaults;
    const LoadNorms *norms = &defaults;
    if (!m_norms.isEmpty() && !in.isNull(curriculum.yearId)) {
        const auto found = m_norms.constFind(in.asInteger(curriculum.yearId));
        if (found != m_norms.cend())
            norms = &found.value();
    }
    const TeachingLoad load = computeTeachingLoad(input, *norms);
    out.setAsFloat(curriculum.consultations, load.consultations);
    out.setAsFloat(curriculum.creditTests, load.creditTest);
    out.setAsFloat(curriculum.examinations, load.examination);
    out.setAsFloat(curriculum.coursework, load.coursework);
    out.setAsFloat(curriculum.classroomTotal, load.classroomTotal);
    out.setAsFloat(curriculum.total, load.total);
    out.setAsFloat(curriculum.staffRates, load.staffRates);
}
