/*
 * Owns the connection and the datasets of the department's database, and derives the calculated
 * columns of the curriculum and of the teachers list. The constructor creates the datasets,
 * declares their fields, attaches the calculations and opens them last. The norms, the streams and
 * the teachers' loads are cached here; a change announced on the connection refreshes them or
 * marks them stale, and setting a dataset's calculation again has its rows derived anew. Methods
 * that write straight to the database must therefore announce the tables they changed. The year
 * shown is a parameter of the curriculum query.
 */
#include "department/DataModule.h"

#include "data/schema/Schema.h"
#include "data/schema/UnreadableCells.h"
#include "data/sql/DataError.h"
#include "data/sql/Database.h"
#include "department/AcademicYears.h"
#include "department/PlanQueries.h"
#include "department/TeachingLoad.h"

#include <QSet>

#include <algorithm>

namespace {

// Every text holds as much as its column; a grid or a list shows it in the width the 50
// characters of the first files gave it, unless its field says otherwise.
constexpr int TextSize = Schema::TextSize;
constexpr int TextDisplayWidth = 50;

// Touches only text fields whose display width still equals their full size. A width set in a
// declaration, such as 23 for the department's name, is left alone, so this must run after the
// fields are declared.
void keepTextWidths(Dataset *dataset)
{
    for (const std::unique_ptr<Field> &field : dataset->fields())
        if (field->type() == FieldType::Text && field->size() == TextSize
            && field->displayWidth() == TextSize)
            field->setDisplayWidth(TextDisplayWidth);
}

// The table name goes into the SQL unquoted, so it must be a plain identifier, as the dataset
// names passed in the constructor are.
QStringList selectAll(const QString &table)
{
    return {QStringLiteral("SELECT *"), QStringLiteral("FROM ") + table};
}

} // namespace

DataModule::DataModule(const QString &database, QObject *parent, Opening opening)
    : DataModule(DatabaseLocation::parse(database), parent, opening)
{ }

// Passes on an empty password provider; the constructor that takes a path ends here too.
DataModule::DataModule(const DatabaseLocation &location, QObject *parent, Opening opening)
    : DataModule(location, {}, parent, opening)
{ }

// The other constructors delegate to this one. The steps depend on each other: the datasets exist
// before the fields that look into them, the fields before the hooks that use them, and everything
// before the opening at the end.
DataModule::DataModule(const DatabaseLocation &location, Connection::PasswordProvider askPassword,
                       QObject *parent, Opening opening)
    : QObject(parent), m_opening(opening)
{
    setObjectName(QStringLiteral("dataModule"));
    connection = new Connection(this);
    connection->setObjectName(QStringLiteral("connection"));
    connection->setLocation(location);
    // Must be in place before openAll opens the connection at the end of this constructor.
    connection->setPasswordProvider(std::move(askPassword));

    // The names matter beyond labelling: for departments, specialties and teachers the SELECT and
    // the update table are built from the dataset's name below, and the curriculum's update table
    // is its name too. Renaming one of these changes the SQL.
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
    // A second reading of the teachers' table with the key and the name only. The choosers and the
    // employments use it, so what the teachers list is narrowed to does not reach them.
    teacherChoices.dataset = new Dataset(connection, QStringLiteral("PrepodsChoices"), this);
    teacherChoices.source
            = new DataSource(teacherChoices.dataset, QStringLiteral("PrepodsChoicesSource"), this);
    teacherChoices.dataset->setSql(
            {QStringLiteral("SELECT ID_prepoda, FIO"), QStringLiteral("FROM Prepods")});
    // This dataset's name is not a table, so the table it belongs to has to be given, unlike for
    // the datasets whose name is also their table.
    teacherChoices.dataset->setUpdateTable(QStringLiteral("Prepods"));
    curriculum.source = new DataSource(curriculum.dataset, QStringLiteral("Uch_planSource"), this);
    academicYears.source
            = new DataSource(academicYears.dataset, QStringLiteral("AcademicYearsSource"), this);
    loadNorms.source = new DataSource(loadNorms.dataset, QStringLiteral("LoadNormsSource"), this);

    disciplines.dataset->setTableName(QStringLiteral("Disciplins"));
    groups.dataset->setTableName(QStringLiteral("Grups"));
    // The groups are the detail of the specialties: both the master field and the index are
    // ID_spec, so the groups dataset follows the specialty that the specialties stand on.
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

    // These calls fill in the field pointers of each table. The insert values, the calculations
    // and the row check set below use those pointers, so the declarations have to come first.
    declareAcademicYears();
    declareLoadNorms();
    declareDisciplines();
    declareGroups();
    declareFaculties();
    declareDepartments();
    declareSpecialties();
    declareTeachers();
    declareTeacherChoices();
    declareCurriculum();
    // A new curriculum row has no coursework, course project, контрольная or РГР until ticked.
    for (const Field *flag : {curriculum.hasCoursework, curriculum.hasCourseProject,
                              curriculum.hasControlWork, curriculum.hasCalculationWork})
        curriculum.dataset->setInsertValue(flag, false);
    // The hook reads the cached norms and streams. When either changes, refreshNorms or
    // refreshStreams sets the same hook again to have the rows derived anew.
    curriculum.dataset->setOnCalcFields(
            [this](const RowValues &in, CalculatedValues &out) { calculateTeachingLoad(in, out); });
    // An empty text lets the row through; any other is the reason why it is refused.
    curriculum.dataset->setRowCheck([this] { return secondAssessmentRefusal(); });
    for (Dataset *dataset :
         {disciplines.dataset, groups.dataset, faculties.dataset, teachers.dataset,
          teacherChoices.dataset, curriculum.dataset, departments.dataset, specialties.dataset,
          academicYears.dataset, loadNorms.dataset})
        keepTextWidths(dataset);

    // Norms changed through this connection, or by anyone before the curriculum is read again.
    teachers.dataset->setOnCalcFields(
            [this](const RowValues &in, CalculatedValues &out) { calculateTeacherLoad(in, out); });
    // The loads are those of the year in view, so another year makes the cached ones stale.
    connect(this, &DataModule::yearChanged, this, &DataModule::teacherLoadsChanged);
    connect(connection, &Connection::tableChanged, this, [this](const QString &table) {
        // A teacher's load follows the rows, their streams and groups, the employments, the
        // norms and the teacher's position.
        for (const char16_t *source :
             {u"Uch_plan", u"Uch_plan_grups", u"Grups", u"Stavki", u"LoadNorms", u"Prepods"})
            if (table.compare(QStringView(source), Qt::CaseInsensitive) == 0) {
                // This only marks the loads stale; they are read again when a teacher's row is
                // next derived. One matching table is enough, hence the break.
                teacherLoadsChanged();
                break;
            }
        if (table.compare(u"LoadNorms", Qt::CaseInsensitive) == 0)
            refreshNorms();
        // A stream's students are its groups'.
        if (table.compare(u"Uch_plan_grups", Qt::CaseInsensitive) == 0
            || table.compare(u"Grups", Qt::CaseInsensitive) == 0)
            refreshStreams();
        // The choosers' teachers follow every change of the table, not the list's search.
        Dataset *choices = teacherChoices.dataset;
        if (table.compare(u"Prepods", Qt::CaseInsensitive) == 0 && choices->isActive()
            && !choices->holdsWhatItWouldRead()) {
            // Closing and opening is what reads the rows again. A dataset that is closed stays
            // closed, since its next open reads the current rows anyway.
            choices->close();
            choices->open();
        }
    });
    connect(curriculum.dataset, &Dataset::activeChanged, this, [this] {
        // The signal also comes when the dataset closes, and then there is nothing to derive.
        if (!curriculum.dataset->isActive())
            return;
        // A reader of the whole curriculum opens it a window of rows at a time: the norms and
        // the streams, which are those of the whole table, are read at its first open, so that
        // every window is derived from the same ones and they are not read again for each.
        if (m_opening == Opening::CurriculumLookups && m_derivationInputsRead)
            return;
        // Not cleared again. With CurriculumLookups it limits the reading to the first open, while
        // changes announced on the connection still reach the norms and the streams through the
        // handler above.
        m_derivationInputsRead = true;
        refreshNorms();
        // A report of every teacher's plan reopens the curriculum for each: the streams are read
        // again only when they may have changed since.
        if (!m_streamsRead || *m_streamsRead != streamsReadAt())
            refreshStreams();
    });

    // Stays last: opening the curriculum sets off the handlers connected above, which read the
    // norms and the streams its rows are derived from. Opened earlier, the rows would be derived
    // without them.
    openAll(opening, QDate::currentDate());
}

DataModule::~DataModule() = default;

// The year is settled before the curriculum opens, because its query takes the year as a
// parameter. For that, the connection must be open and the list of years readable. When no year is
// current, setYear is not called and no year is chosen here.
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
          teacherChoices.dataset, curriculum.dataset, departments.dataset, specialties.dataset}) {
        // Three ways of opening. CurriculumLookups opens the tables the curriculum looks into,
        // with only the columns it needs, and leaves the curriculum itself to its reader.
        // Everything opens all the datasets in the list. Any other value opens all but the
        // curriculum.
        if (opening == Opening::CurriculumLookups) {
            if (dataset != curriculum.dataset)
                openForCurriculumLookups(dataset);
        } else if (dataset != curriculum.dataset || opening == Opening::Everything) {
            dataset->open();
        }
    }
}

// Opens a table so that only the columns the curriculum's lookups use carry data. Every other
// stored column is selected as NULL under its own name, so each declared field still finds its
// column. For the teachers, ID_prepoda and FIO are read, while the passport, the address and the
// rest come as NULL.
void DataModule::openForCurriculumLookups(Dataset *dataset)
{
    // Names are lowered both here and where they are looked up, so a difference in case does not
    // turn a needed column into NULL. Each lookup key is a single column, so the whole key text
    // can be taken as one name.
    QSet<QString> read;
    for (const auto &field : curriculum.dataset->fields()) {
        if (field->kind() == FieldKind::Lookup && field->lookupDataset() == dataset) {
            read.insert(field->lookupKeyFields().toLower());
            read.insert(field->lookupResultField().toLower());
        }
    }
    // The faculties, the departments and the choosers' teachers end here and stay closed: no
    // curriculum field looks into them.
    if (read.isEmpty())
        return; // looked into by nothing the curriculum shows
    QStringList columns;
    for (const auto &field : dataset->fields()) {
        // Lookup and calculated fields have no column in the table, so selecting them by name
        // would make the query fail.
        if (field->kind() != FieldKind::Data)
            continue;
        const QString name = Database::quotedName(field->fieldName());
        columns.append(read.contains(field->fieldName().toLower())
                               ? name
                               : QStringLiteral("NULL AS ") + name);
    }
    // The same table for the lookups (Dataset::lookupTableOf) and for the notes of cells it
    // cannot read.
    const QString table = dataset->updateTable();
    // Some of these datasets were set to read a whole table by its name, others by SQL. The table
    // name is cleared so that the SELECT below is what gets read, and the update table, noted
    // before the clearing, is given again.
    dataset->setTableName({});
    dataset->setUpdateTable(table);
    dataset->setSql({QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")),
                     QStringLiteral("FROM ") + Database::quotedName(table)});
    dataset->open();
}

// The query parameter is the one place where the year is kept, so what this returns is the year
// the curriculum is read with.
QVariant DataModule::year() const
{
    return curriculum.dataset->paramValue(QString::fromUtf16(PlanQueries::YearParameter));
}

// Looks the name up in the database at each call, so a renamed year shows its new name. Empty when
// no year is chosen or the chosen one is no longer in the list.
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

// Checks the key against the stored years before touching anything: an invalid or unknown key
// throws, and the earlier year stays in force. The query parameter and the insert value change
// together, so a row added afterwards belongs to the year on show and does not vanish from the
// list at the next read.
void DataModule::setYear(const QVariant &yearKey)
{
    const QList<AcademicYear> years = AcademicYears::list(connection->database());
    const auto found = std::find_if(years.cbegin(), years.cend(), [&](const AcademicYear &y) {
        return yearKey.isValid() && y.id == yearKey.toLongLong();
    });
    if (found == years.cend())
        throw DataError(
                QStringLiteral("Учебного года с кодом %1 нет в базе.").arg(yearKey.toString()));
    // The key is taken from the year found, not from the argument, so year() gives a number even
    // when the caller passed the key as text.
    const QVariant key(found->id);
    curriculum.dataset->setParamValue(QString::fromUtf16(PlanQueries::YearParameter), key);
    curriculum.dataset->setInsertValue(curriculum.yearId, key);
    // The parameter takes effect when the query is read again. A closed curriculum is left closed
    // and picks the year up at its next open.
    if (curriculum.dataset->isActive()) {
        curriculum.dataset->close();
        curriculum.dataset->open();
    }
    // Sent after the reread, so a listener finds the new year's rows in place. It is sent even
    // when the same year is set again.
    emit yearChanged();
}

void DataModule::setYear(const QString &yearName)
{
    // The name must match exactly. The names passed on the way are collected for the refusal,
    // which lists what the database does have.
    const QList<AcademicYear> years = AcademicYears::list(connection->database());
    QStringList names;
    for (const AcademicYear &y : years) {
        if (y.name == yearName) {
            setYear(QVariant(y.id));
            return;
        }
        names.append(y.name);
    }
    // Reached only when no year has this name. A name of the wrong form gets the reason for that;
    // a well-formed one that is simply absent gets the list of years.
    if (const QString error = AcademicYears::nameError(yearName); !error.isEmpty())
        throw DataError(error + u'.');
    throw DataError(QStringLiteral("Учебного года %1 нет в базе; в ней есть: %2.")
                            .arg(yearName,
                                 names.isEmpty() ? QStringLiteral("ни одного")
                                                 : names.join(QStringLiteral(", "))));
}

// A short form for callers that choose only whether to add to rows already there; the other
// options keep their defaults.
AcademicYears::CopyResult DataModule::copyYear(const QString &from, const QString &to,
                                               bool addToRows)
{
    AcademicYears::CopyOptions options;
    options.addToRows = addToRows;
    return copyYear(from, to, options);
}

AcademicYears::CopyResult DataModule::copyYear(const QString &from, const QString &to,
                                               const AcademicYears::CopyOptions &options)
{
    // Comes before the copy, which works on the database itself and knows nothing of a row still
    // being edited in the dataset.
    curriculum.dataset->checkBrowseMode();
    const AcademicYears::CopyResult result
            = AcademicYears::copy(connection->database(), from, to, options);
    // The groups are announced and read again only when the copy made new ones, so otherwise the
    // groups list keeps its place.
    if (!result.createdGroups.isEmpty()) {
        connection->notifyTableChanged(QStringLiteral("Grups"));
        if (groups.dataset->isActive()) {
            groups.dataset->close();
            groups.dataset->open();
        }
    }
    // The copy writes past the datasets, so its tables are announced here. This comes before the
    // datasets are reopened: the caches are then fresh or marked stale when the copied rows are
    // derived.
    connection->notifyTableChanged(QStringLiteral("AcademicYears"));
    connection->notifyTableChanged(QStringLiteral("Uch_plan"));
    // The copied rows' streams.
    connection->notifyTableChanged(QStringLiteral("Uch_plan_grups"));
    for (Dataset *dataset : {academicYears.dataset, curriculum.dataset}) {
        if (dataset->isActive()) {
            dataset->close();
            dataset->open();
        }
    }
    // The year in view has not changed, as the parameter is untouched. The signal tells listeners
    // that the years or their rows may have, and it makes the teachers' loads stale.
    emit yearChanged();
    return result;
}

// For writes made straight to the database: announces the given tables, reads the affected
// datasets again and returns to the curriculum row the user was on. The caller must name every
// table it wrote, because the caches follow only what is announced.
void DataModule::rereadAfterWrite(const QStringList &tables)
{
    for (const QString &table : tables)
        connection->notifyTableChanged(table);
    // Taken before the curriculum is closed, since closing loses the current row. A closed or
    // empty curriculum gives an invalid key, and then no row is looked for.
    const QVariant current = curriculum.dataset->isActive() && !curriculum.dataset->isEmpty()
            ? curriculum.id->value()
            : QVariant();
    for (Dataset *dataset : {disciplines.dataset, academicYears.dataset, curriculum.dataset}) {
        if (dataset->isActive()) {
            dataset->close();
            dataset->open();
        }
    }
    if (current.isValid())
        curriculum.dataset->locate(QStringLiteral("ID"), current);
}

// Answers from the cache that refreshNorms filled, without reading the database. A year with no
// norms of its own, or no year at all, gets a default LoadNorms.
LoadNorms DataModule::normsOf(const QVariant &yearKey) const
{
    return yearKey.isValid() ? m_norms.value(yearKey.toLongLong()) : LoadNorms{};
}

// Stores the norms, then announces the table. The announcement leads to refreshNorms, which takes
// up the new values and has the curriculum derived again, so callers need not refresh anything
// themselves.
void DataModule::setNorms(const QVariant &yearKey, const QStringList &texts)
{
    if (!yearKey.isValid())
        throw DataError(QStringLiteral("Не выбран учебный год, нормы которого нужно изменить."));
    Norms::write(connection->database(), yearKey.toLongLong(), texts);
    connection->notifyTableChanged(QStringLiteral("LoadNorms"));
    // A norms row still being edited is left as it is, because reopening the dataset would throw
    // away what was typed.
    if (loadNorms.dataset->isActive() && !loadNorms.dataset->isEditing()) {
        loadNorms.dataset->close();
        loadNorms.dataset->open();
    }
}

// Lists the groups that can share a row's classes, each marked when it is in the stream already.
// The row's own group comes first and the others follow by name: with own group Б-1 among А-1, Б-1
// and В-1, the order is Б-1, А-1, В-1.
QList<DataModule::StreamChoice> DataModule::streamChoices(qint64 planId, qint64 groupId,
                                                          qint64 specialtyId)
{
    Database &db = connection->database();
    // The row's own group counts as linked from the start. A row taught to one group has no links
    // stored, and its group must still show as marked.
    QSet<qint64> linked{groupId};
    {
        const std::unique_ptr<Query> links = db.prepare(
                QStringLiteral("SELECT ID_grupi FROM Uch_plan_grups WHERE ID_plan = :plan"));
        links->bind(QStringLiteral("plan"), planId);
        while (links->step())
            linked.insert(links->int64(0));
    }
    // Offers the groups whose specialty belongs to the same department as the row's. If the row's
    // specialty is unknown or has no department, the subquery is NULL and every group is offered.
    // The first condition keeps the row's own group in the list even when its specialty is of
    // another department.
    const std::unique_ptr<Query> query = db.prepare(QStringLiteral(
            "SELECT g.ID_grupi, g.Name_grupi FROM Grups g"
            " LEFT JOIN Specials s ON s.ID_spec = g.ID_spec"
            " WHERE g.ID_grupi = :grp"
            " OR (SELECT ID_kafedri FROM Specials WHERE ID_spec = :spec) IS NULL"
            " OR s.ID_kafedri = (SELECT ID_kafedri FROM Specials WHERE ID_spec = :spec2)"
            " ORDER BY g.Name_grupi, g.ID_grupi"));
    query->bind(QStringLiteral("grp"), groupId);
    query->bind(QStringLiteral("spec"), specialtyId);
    query->bind(QStringLiteral("spec2"), specialtyId);
    QList<StreamChoice> choices;
    while (query->step()) {
        StreamChoice choice{query->int64(0), query->isNull(1) ? QString() : query->text(1), false};
        choice.inStream = linked.contains(choice.id);
        if (choice.id == groupId)
            choices.prepend(choice);
        else
            choices.append(choice);
    }
    return choices;
}

// Built at the first call and kept, so the table is not read until someone needs it. The lookups
// go into the choosers' teachers and the academic years, both created in the constructor.
Dataset *DataModule::employments()
{
    if (m_employments)
        return m_employments;
    auto *dataset = new Dataset(connection, QStringLiteral("Stavki"), this);
    dataset->setTableName(QStringLiteral("Stavki"));
    dataset->addDataField(QStringLiteral("ID_stavki"), FieldType::AutoNumber)->setVisible(false);
    dataset->addDataField(QStringLiteral("ID_prepoda"), FieldType::Integer)->setVisible(false);
    dataset->addLookupField(QStringLiteral("Prepod"), FieldType::Text, TextSize,
                            teacherChoices.dataset, QStringLiteral("ID_prepoda"),
                            QStringLiteral("ID_prepoda"), QStringLiteral("FIO"))
            ->setDisplayLabel(QStringLiteral("Преподаватель"));
    dataset->addDataField(QStringLiteral("ID_year"), FieldType::Integer)->setVisible(false);
    dataset->addLookupField(QStringLiteral("Year"), FieldType::Text, TextSize,
                            academicYears.dataset, QStringLiteral("ID_year"),
                            QStringLiteral("ID_year"), QStringLiteral("Name_year"))
            ->setDisplayLabel(QStringLiteral("Учебный год"));
    dataset->addDataField(QStringLiteral("Vid_zanyatosti"), FieldType::Text, TextSize)
            ->setDisplayLabel(QStringLiteral("Вид занятости"));
    dataset->addDataField(QStringLiteral("Stavka"), FieldType::Text, TextSize)
            ->setDisplayLabel(QStringLiteral("Ставка"));
    dataset->addDataField(QStringLiteral("Chasy"), FieldType::Integer)
            ->setDisplayLabel(QStringLiteral("Часов (почасовик)"));
    dataset->setSql({QStringLiteral("SELECT *"), QStringLiteral("FROM Stavki")});
    dataset->open();
    // Remembered only once the open has succeeded. If it throws, the pointer stays empty and the
    // next call tries again.
    m_employments = dataset;
    return dataset;
}

// Replaces a teacher's employments of one year with the given list, and returns them as stored,
// with their keys. A missing year and the check of the right to write both stop it before anything
// is read or changed.
QList<Employment> DataModule::setEmployments(qint64 teacherId, const QVariant &yearKey,
                                             const QList<Employment> &employments)
{
    if (!yearKey.isValid())
        throw DataError(QStringLiteral("Не выбран учебный год, ставки которого нужно изменить."));
    connection->checkMayWrite(QStringLiteral("Stavki"));
    Database &db = connection->database();
    // Read before the replacement, because afterwards the removed employments could no longer be
    // told.
    const QList<Employment> before = Employments::ofTeacher(db, teacherId, yearKey.toLongLong());
    const QList<Employment> stored
            = Employments::replace(db, teacherId, yearKey.toLongLong(), employments);
    connection->notifyTableChanged(QStringLiteral("Stavki"));
    // A removed employment's rows name none from now on.
    const bool removed = std::any_of(before.cbegin(), before.cend(), [&](const Employment &old) {
        return std::none_of(stored.cbegin(), stored.cend(),
                            [&](const Employment &e) { return e.id == old.id; });
    });
    // With 4 and 5 before and 5 and 9 stored, 4 is gone, so the curriculum is announced as well.
    // Going from 4 to 4 and 6 removes nothing, and only the employments' table is announced.
    if (removed)
        connection->notifyTableChanged(QStringLiteral("Uch_plan"));
    return stored;
}

// Makes the stream of a row exactly its own group and the given others. The order is: check the
// right to write, check the assessment against the stream as it would become, replace the links in
// one transaction, announce. A refusal thus comes before the first write.
void DataModule::setStreamGroups(qint64 planId, qint64 groupId, const QList<qint64> &otherGroupIds)
{
    connection->checkMayWrite(QStringLiteral("Uch_plan_grups"));
    // The row's own group leads and repeats are dropped: group 3 with others 5, 3, 5 gives 3, 5.
    // Each group is therefore linked once, and the size tells whether there is a stream at all.
    QList<qint64> stream{groupId};
    for (qint64 id : otherGroupIds) {
        if (!stream.contains(id))
            stream.append(id);
    }
    Database &db = connection->database();
    // The stream may make the row a second share taking the assessment.
    std::optional<PlanQueries::ShareOf> row;
    QString assessmentForm;
    {
        const std::unique_ptr<Query> stored = db.prepare(
                QStringLiteral("SELECT ID_year, Semestr, ID_discip, Forma_kontr FROM Uch_plan"
                               " WHERE ID = :plan"));
        stored->bind(QStringLiteral("plan"), planId);
        // If no row has this key, the check is skipped, as there is no stored discipline or
        // semester to compare.
        if (stored->step()) {
            const auto value = [&stored](int column) {
                // A null column becomes an invalid value and not 0, so that an empty discipline or
                // semester is not mistaken for key 0.
                return stored->isNull(column) ? QVariant() : QVariant(stored->int64(column));
            };
            // Carries the stream about to be stored, not the links now in the table, so the check
            // judges the state after the change.
            row = PlanQueries::ShareOf{planId,   value(0),          value(1),
                                       value(2), QVariant(groupId), stream};
            assessmentForm = stored->isNull(3) ? QString() : stored->text(3);
        }
    }
    if (row) {
        if (const QString refusal = PlanQueries::secondAssessmentRefusal(db, *row, assessmentForm);
            !refusal.isEmpty())
            throw DataError(refusal, DataError::Kind::Incomplete);
    }
    // The old links are deleted and the new ones inserted in one transaction. Without it, a
    // failure between the two would leave the row with no stream or with part of one.
    db.beginWrite();
    try {
        const std::unique_ptr<Query> clear
                = db.prepare(QStringLiteral("DELETE FROM Uch_plan_grups WHERE ID_plan = :plan"));
        clear->bind(QStringLiteral("plan"), planId);
        clear->step();
        // A single group is no stream and gets no links; the row's own group says enough. So
        // passing no other groups is how a stream is dissolved.
        if (stream.size() > 1) {
            const std::unique_ptr<Query> insert
                    = db.prepare(QStringLiteral("INSERT INTO Uch_plan_grups (ID_plan, ID_grupi)"
                                                " VALUES (:plan, :grp)"));
            // One prepared statement serves all the groups; it has to be reset after each step
            // before it can be bound and run for the next.
            for (qint64 id : std::as_const(stream)) {
                insert->bind(QStringLiteral("plan"), planId);
                insert->bind(QStringLiteral("grp"), id);
                insert->step();
                insert->reset();
            }
        }
        db.commit();
    } catch (...) {
        // The caller still gets the error that caused the rollback. The announcement below is
        // reached only after a commit, so nothing is refreshed for a change that was undone.
        db.rollback();
        throw;
    }
    connection->notifyTableChanged(QStringLiteral("Uch_plan_grups"));
}

// The same rule as in setStreamGroups, applied to the row now being edited: it takes the values in
// the editor, not the stored ones. The curriculum calls it as its row check. Outside an edit there
// is nothing to judge, and the answer is empty.
QString DataModule::secondAssessmentRefusal() const
{
    const CurriculumTable &plan = curriculum;
    if (!plan.dataset->isEditing())
        return {};
    PlanQueries::ShareOf row;
    // A new row has no key until it is stored; 0 stands for that.
    row.planId = plan.id->isNull() ? 0 : plan.id->asInteger();
    row.yearId = plan.yearId->value();
    row.semester = plan.semester->value();
    row.disciplineId = plan.disciplineId->value();
    row.groupId = plan.groupId->value();
    return PlanQueries::secondAssessmentRefusal(connection->database(), row,
                                                plan.assessmentForm->asString());
}

// Reads the norms of every year into a fresh map and replaces the cached one only if they differ.
// It runs at an open of the curriculum and whenever the norms' table is announced as changed.
void DataModule::refreshNorms()
{
    if (!connection->isOpen())
        return;
    QHash<qint64, LoadNorms> norms;
    const QHash<qint64, QStringList> texts = Norms::readAll(connection->database());
    for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
        // Norms::fromTexts gives back the titles of norms it could not read. Each is noted on the
        // connection with its year, so the user can learn why the calculation used a default. The
        // notes are made even when the norms turn out unchanged.
        QStringList unreadable;
        norms.insert(it.key(), Norms::fromTexts(it.value(), &unreadable));
        for (const QString &title : std::as_const(unreadable))
            connection->noteUnreadableCell(
                    {QStringLiteral("LoadNorms"), title, QVariant(it.key()), 0,
                     QStringLiteral("норма учебного года с кодом %1 — не положительное число; "
                                    "расчёт берёт норму по умолчанию")
                             .arg(it.key())});
    }
    // Setting the calculation again derives every row, so it is left out when the result would be
    // the same.
    if (norms == m_norms)
        return;
    m_norms = norms;
    // The same calculation over the new norms: every row is derived anew.
    curriculum.dataset->setOnCalcFields(
            [this](const RowValues &in, CalculatedValues &out) { calculateTeachingLoad(in, out); });
}

// The keys of the curriculum rows whose stored links include this group. A row taught to this
// group alone has no links and does not appear here.
QList<qint64> DataModule::streamRowsOfGroup(qint64 groupId)
{
    const std::unique_ptr<Query> query = connection->database().prepare(
            QStringLiteral("SELECT ID_plan FROM Uch_plan_grups WHERE ID_grupi = :ID_grupi"));
    query->bind(1, groupId);
    QList<qint64> rows;
    while (query->step())
        rows.append(query->int64(0));
    return rows;
}

// Gathers for each row with a stream the number of groups, their students and their names. Links
// of 25 and 23 students in groups А-1 and А-2 give 2 groups, 48 students and "А-1, А-2".
void DataModule::refreshStreams()
{
    if (!connection->isOpen())
        return;
    // Taken before the rows, as a dataset does: a commit in between costs a needless read later.
    const StreamsRead readAt = streamsReadAt();
    // Only rows with more than one link count as streams. The left join keeps a link whose group
    // is missing: it still counts as a group, with no students and no name. The fixed order makes
    // the joined names the same at each read, which the comparison with the cached streams relies
    // on.
    const std::unique_ptr<Query> query = connection->database().prepare(QStringLiteral(
            "SELECT l.ID_plan, g.Name_grupi, g.Kolvo_studs FROM Uch_plan_grups l"
            " LEFT JOIN Grups g ON g.ID_grupi = l.ID_grupi"
            " WHERE l.ID_plan IN (SELECT ID_plan FROM Uch_plan_grups GROUP BY ID_plan"
            " HAVING COUNT(*) > 1)"
            " ORDER BY l.ID_plan, g.Name_grupi, l.ID_grupi"));
    QHash<qint64, Stream> streams;
    while (query->step()) {
        // The first link of a row creates an empty entry; the later ones add to it.
        Stream &stream = streams[query->int64(0)];
        ++stream.groups;
        stream.students += query->isNull(2) ? 0 : query->int64(2);
        if (!stream.names.isEmpty())
            stream.names += QStringLiteral(", ");
        stream.names += query->isNull(1) ? QString() : query->text(1);
    }
    // Noted even when the streams turn out the same. Otherwise the old mark would stay behind, and
    // every open of the curriculum would read them again.
    m_streamsRead = readAt;
    if (streams == m_streams)
        return;
    m_streams = streams;
    curriculum.dataset->setOnCalcFields(
            [this](const RowValues &in, CalculatedValues &out) { calculateTeachingLoad(in, out); });
}

// A mark of the state the streams were read in, compared only for equality: if any of its parts
// has moved, they are read again. The tables counted are those the streams depend on, so a new
// source of the stream query belongs in this list too.
DataModule::StreamsRead DataModule::streamsReadAt()
{
    return {connection->dataVersion(),
            connection->changeCount({QStringLiteral("uch_plan"), QStringLiteral("uch_plan_grups"),
                                     QStringLiteral("grups")}),
            connection->lookupEpoch()};
}

void DataModule::declareAcademicYears()
{
    // Hidden but still declared: the curriculum, the norms and the employments find the name of a
    // year by this key.
    academicYears.id
            = academicYears.dataset->addDataField(QStringLiteral("ID_year"), FieldType::AutoNumber);
    academicYears.id->setVisible(false);
    academicYears.name = academicYears.dataset->addDataField(QStringLiteral("Name_year"),
                                                             FieldType::Text, TextSize);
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
            QStringLiteral("Year"), FieldType::Text, TextSize, academicYears.dataset,
            QStringLiteral("ID_year"), QStringLiteral("ID_year"), QStringLiteral("Name_year"));
    loadNorms.yearName->setDisplayLabel(QStringLiteral("Учебный год"));
    // The columns come from the norms' own declarations, so a norm added there appears here too.
    // They are text fields, and Norms::fromTexts turns the texts into numbers when the norms are
    // refreshed.
    for (const NormDecl &norm : Norms::declarations()) {
        Field *field = loadNorms.dataset->addDataField(norm.column, FieldType::Text, TextSize);
        field->setDisplayLabel(norm.title);
        loadNorms.norms.append(field);
    }
}

void DataModule::declareDisciplines()
{
    disciplines.id
            = disciplines.dataset->addDataField(QStringLiteral("ID_discip"), FieldType::AutoNumber);
    disciplines.id->setVisible(false);
    disciplines.name = disciplines.dataset->addDataField(QStringLiteral("Name_discip"),
                                                         FieldType::Text, TextSize);
    disciplines.name->setDisplayLabel(QStringLiteral("Название дисциплины"));
}

void DataModule::declareGroups()
{
    groups.id = groups.dataset->addDataField(QStringLiteral("ID_grupi"), FieldType::AutoNumber);
    groups.name
            = groups.dataset->addDataField(QStringLiteral("Name_grupi"), FieldType::Text, TextSize);
    groups.name->setDisplayLabel(QStringLiteral("Название группы"));
    groups.studentCount
            = groups.dataset->addDataField(QStringLiteral("Kolvo_studs"), FieldType::Integer);
    groups.studentCount->setDisplayLabel(QStringLiteral("Кол-во студ."));
    // The link to the specialties set in the constructor works through this field, so it must stay
    // declared.
    groups.specialtyId
            = groups.dataset->addDataField(QStringLiteral("ID_spec"), FieldType::Integer);
}

void DataModule::declareFaculties()
{
    faculties.id = faculties.dataset->addDataField(QStringLiteral("ID_fakulteta"),
                                                   FieldType::AutoNumber);
    faculties.id->setVisible(false);
    faculties.name = faculties.dataset->addDataField(QStringLiteral("Name_fakulteta"),
                                                     FieldType::Text, TextSize);
    faculties.name->setDisplayLabel(QStringLiteral("Название факультета"));
}

// Text lookups hold the whole looked-up text (as long as the looked-into columns): names of
// people and departments are routinely longer than a grid column, which clips them.
constexpr int LookupTextSize = TextSize;

void DataModule::declareDepartments()
{
    departments.id = departments.dataset->addDataField(QStringLiteral("ID_kafedri"),
                                                       FieldType::AutoNumber);
    departments.id->setVisible(false);
    departments.name = departments.dataset->addDataField(QStringLiteral("Name_kafedri"),
                                                         FieldType::Text, TextSize);
    departments.name->setDisplayLabel(QStringLiteral("Название кафедры"));
    departments.name->setDisplayWidth(23);
    departments.facultyId
            = departments.dataset->addDataField(QStringLiteral("ID_fakulteta"), FieldType::Integer);
    departments.facultyId->setVisible(false);
    // Only the faculty's key is stored with a department; the name is found in the faculties by
    // that key.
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
    specialties.code = specialties.dataset->addDataField(QStringLiteral("Shifr_spec"),
                                                         FieldType::Text, TextSize);
    specialties.code->setDisplayLabel(QStringLiteral("Шифр"));
    specialties.code->setDisplayWidth(9);
    specialties.name = specialties.dataset->addDataField(QStringLiteral("Name_spec"),
                                                         FieldType::Text, TextSize);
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
    // Adds one text column with its label. The columns appear in the order of these calls, so
    // moving a line below moves the column.
    auto text = [this](const char16_t *name, const char16_t *label) {
        Field *field = teachers.dataset->addDataField(QString::fromUtf16(name), FieldType::Text,
                                                      TextSize);
        field->setDisplayLabel(QString::fromUtf16(label));
        return field;
    };
    // Dates share one display format and one edit mask, so that birth and passport dates are shown
    // and typed alike.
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
    // The passport's digits as typed, its leading zeros kept.
    teachers.passportSeries = text(u"Seriya", u"Серия паспорта");
    teachers.passportSeries->setEditMask(QStringLiteral("9999"));
    teachers.passportNumber = text(u"N_pasporta", u"Номер паспорта");
    teachers.passportNumber->setEditMask(QStringLiteral("999999"));
    teachers.passportIssuedBy = text(u"Vidan", u"Кем выдан");
    teachers.passportIssueDate = date(u"Date_vidan", u"Дата выдачи");
    teachers.pensionNumber = text(u"GPS", u"ГПС");
    teachers.pensionNumber->setEditMask(QStringLiteral("999-999-999-99"));
    // Text, not a number: twelve digits do not fit a 32-bit integer field, and a leading zero
    // would be lost.
    teachers.taxNumber = text(u"INN", u"ИНН");
    teachers.taxNumber->setEditMask(QStringLiteral("999999999999"));
    teachers.departmentId
            = teachers.dataset->addDataField(QStringLiteral("ID_kafedri"), FieldType::Integer);
    teachers.departmentName = teachers.dataset->addLookupField(
            QStringLiteral("Kafedra"), FieldType::Text, LookupTextSize, departments.dataset,
            QStringLiteral("ID_kafedri"), QStringLiteral("ID_kafedri"),
            QStringLiteral("Name_kafedri"));
    teachers.departmentName->setDisplayLabel(QStringLiteral("Кафедра"));
    // These columns are not in the table; calculateTeacherLoad fills them from the cached loads.
    const auto calculated = [this](const char16_t *name, FieldType type, const char16_t *label) {
        Field *field = teachers.dataset->addCalculatedField(QString::fromUtf16(name), type);
        field->setDisplayLabel(QString::fromUtf16(label));
        return field;
    };
    teachers.load = calculated(u"Nagruzka", FieldType::Float, u"Нагрузка, ч");
    teachers.plannedHours = calculated(u"Plan_chasov", FieldType::Float, u"По ставкам, ч");
    teachers.loadDifference = calculated(u"Raznica", FieldType::Float, u"Разница, ч");
    teachers.loadBalance = calculated(u"Ocenka_nagruzki", FieldType::Text, u"Оценка нагрузки");
    teachers.loadStatus = calculated(u"Status_nagruzki", FieldType::Integer, u"Состояние");
    // The teachers list shows them; the table's own export (orventa-cli export Prepods) keeps
    // the stored columns.
    for (Field *field : {teachers.load, teachers.plannedHours, teachers.loadDifference,
                         teachers.loadBalance, teachers.loadStatus})
        field->setVisible(false);
}

// Marks the cached loads stale and has the teachers' rows derived anew. The flag must fall first:
// once the calculation is set again a row may be derived, and it would still find the old loads.
void DataModule::teacherLoadsChanged()
{
    m_teacherLoadsRead = false;
    teachers.dataset->setOnCalcFields(
            [this](const RowValues &in, CalculatedValues &out) { calculateTeacherLoad(in, out); });
}

// Fills the load columns of one teacher. The first row derived after a change reads the loads of
// all teachers at once; the rows after it only look theirs up, so a long list costs one
// calculation and not one per row.
void DataModule::calculateTeacherLoad(const RowValues &in, CalculatedValues &out)
{
    if (!m_teacherLoadsRead) {
        // Raised before the reading. If that throws, it is not tried again for every further row:
        // the map is empty, and the columns stay empty until the loads are next marked stale.
        m_teacherLoadsRead = true;
        m_teacherLoads.clear();
        // With no connection or no year chosen the map stays empty, and so do the load columns of
        // every teacher.
        if (connection->isOpen() && year().isValid())
            m_teacherLoads = Workload::teacherLoads(connection->database(), year().toLongLong());
    }
    // A teacher just being added has no key yet, and so no load to look up.
    if (in.isNull(teachers.id))
        return;
    const auto found = m_teacherLoads.constFind(in.asInteger(teachers.id));
    if (found == m_teacherLoads.cend())
        return;
    const TeacherLoad &load = found.value();
    out.setAsFloat(teachers.load, load.total);
    out.setValue(teachers.loadBalance, Workload::describe(load.balance));
    out.setAsInteger(teachers.loadStatus, int(load.balance.status));
    // Without planned hours there is nothing to compare with. The planned hours and the difference
    // stay empty, since zeros would read as a plan of no hours; the total, the text and the status
    // are already set.
    if (load.balance.status == LoadStatus::NoPlan)
        return;
    out.setAsFloat(teachers.plannedHours, load.planned);
    out.setAsFloat(teachers.loadDifference, load.balance.difference);
}

void DataModule::declareTeacherChoices()
{
    Dataset *dataset = teacherChoices.dataset;
    // These two fields match the SELECT set in the constructor; a further field here needs its
    // column there.
    teacherChoices.id = dataset->addDataField(QStringLiteral("ID_prepoda"), FieldType::AutoNumber);
    teacherChoices.fullName
            = dataset->addDataField(QStringLiteral("FIO"), FieldType::Text, TextSize);
    teacherChoices.fullName->setDisplayLabel(QStringLiteral("ФИО"));
}

namespace {

// One field of the curriculum as it is declared. A stored text holds TextSize characters (the
// column's size), a text lookup LookupTextSize; other types have no size.
struct CurriculumFieldDecl
{
    // Stored, calculated by the teaching-load hook, or looked up: this row's key, searched for in
    // the column of the same name of `into`, gives its `result`.
    struct Source
    {
        Source(FieldKind kind) : kind(kind) { }
        Source(Dataset *into, const char16_t *key, const char16_t *result)
            : kind(FieldKind::Lookup), into(into), key(key), result(result)
        { }

        // For a stored or calculated field the three members below stay null; declareCurriculum
        // reads them only for a lookup.
        FieldKind kind;
        Dataset *into = nullptr;
        const char16_t *key = nullptr;
        const char16_t *result = nullptr;
    };

    // Names the pointer in CurriculumTable that receives the field, so a column and its pointer
    // are given on the same line.
    Field *CurriculumTable::*member;
    const char16_t *name;
    FieldType type;
    Source source;
    const char16_t *label = nullptr; // none: the field's name
    int width = 0; // characters; 0: the type's default
    bool visible = true;
    const char16_t *displayValues = nullptr; // of a Boolean
};

} // namespace

// Declares the curriculum from one table of lines and then creates the fields in a single loop. A
// new column needs a line here and a pointer in CurriculumTable; a calculated one must also be set
// in calculateTeachingLoad, or it stays empty.
void DataModule::declareCurriculum()
{
    using C = CurriculumTable;
    using Source = CurriculumFieldDecl::Source;
    using enum FieldType;
    const Source Stored(FieldKind::Data);
    const Source Calculated(FieldKind::Calculated);
    constexpr bool Hidden = false;
    const CurriculumFieldDecl fields[] = {
            {&C::id, u"ID", AutoNumber, Stored, nullptr, 0, Hidden},
            {&C::semester, u"Semestr", Integer, Stored, u"Семестр", 12},
            {&C::specialtyId, u"ID_spec", Integer, Stored, nullptr, 13, Hidden},
            {&C::specialtyName, u"Spec", Text,
             Source(specialties.dataset, u"ID_spec", u"Name_spec"), u"Специальность", 30},
            {&C::specialtyCode, u"Shifr_spec", Text,
             Source(specialties.dataset, u"ID_spec", u"Shifr_spec")},
            {&C::groupId, u"ID_grupi", Integer, Stored, nullptr, 12, Hidden},
            {&C::groupName, u"Grupa", Text, Source(groups.dataset, u"ID_grupi", u"Name_grupi"),
             u"Группа", 24},
            {&C::studentCount, u"Kolvo_studs", Integer,
             Source(groups.dataset, u"ID_grupi", u"Kolvo_studs")},
            {&C::disciplineId, u"ID_discip", Integer, Stored, nullptr, 12, Hidden},
            {&C::disciplineName, u"Discip", Text,
             Source(disciplines.dataset, u"ID_discip", u"Name_discip"), u"Дисциплина", 24},
            {&C::teacherId, u"ID_prepoda", Integer, Stored},
            {&C::teacherName, u"Prepod", Text, Source(teachers.dataset, u"ID_prepoda", u"FIO"),
             u"Преподаватель"},
            {&C::lectures, u"Lekcii", Integer, Stored, u"Лекции", 12},
            {&C::practicals, u"Praktika", Integer, Stored, u"Практика", 12},
            {&C::labs, u"Lab_rab", Integer, Stored, u"Лаб. работа", 12},
            {&C::consultations, u"Konsult", Float, Calculated},
            {&C::creditTests, u"Zachet", Float, Calculated},
            {&C::examinations, u"Ekzamen", Float, Calculated},
            // Whole hours with the default norm; a norm of 1,5 hours a student gives halves.
            {&C::coursework, u"Kursovaya", Float, Calculated},
            {&C::independentWork, u"Samost_rab", Integer, Stored, u"Самост. работа", 12},
            {&C::classroomTotal, u"AuditItogo", Float, Calculated},
            {&C::total, u"Itogo", Float, Calculated},
            {&C::assessmentForm, u"Forma_kontr", Text, Stored, u"Форма контроля", 26},
            {&C::hasCoursework, u"Kurs_rab", Boolean, Stored, u"Курсовая работа", 9, true,
             u"Да;Нет"},
            {&C::studyForm, u"Forma_obuch", Text, Stored, u"Форма обучения", 23},
            {&C::staffRates, u"KolvoStavok", Float, Calculated, nullptr, 4},
            {&C::yearId, u"ID_year", Integer, Stored, nullptr, 0, Hidden},
            {&C::yearName, u"Year", Text, Source(academicYears.dataset, u"ID_year", u"Name_year"),
             u"Учебный год", 10},
            {&C::needsReview, u"Needs_review", Boolean, Stored, u"Проверить", 9, true, u"Да;Нет"},
            // The stream, the subgroups and the further kinds of load: after the first fields,
            // so that lists and exports keep those columns first.
            {&C::streamGroups, u"Potok", Text, Calculated, u"Группы потока", 24},
            {&C::groupCount, u"Kolvo_grup", Integer, Calculated, u"Групп в потоке", 8},
            {&C::streamStudents, u"Studs_potoka", Integer, Calculated, u"Студентов в потоке", 8},
            {&C::subgroups, u"Podgrupp", Integer, Stored, u"Подгрупп (ведёт)", 8},
            {&C::streamSubgroups, u"Podgrupp_vsego", Integer, Stored, u"Подгрупп в потоке", 8},
            {&C::hasCourseProject, u"Kurs_proekt", Boolean, Stored, u"Курсовой проект", 9, true,
             u"Да;Нет"},
            {&C::hasControlWork, u"Kontr_rab", Boolean, Stored, u"Контрольная работа", 9, true,
             u"Да;Нет"},
            {&C::hasCalculationWork, u"RGR", Boolean, Stored, u"РГР", 9, true, u"Да;Нет"},
            {&C::thesisStudents, u"VKR_studs", Integer, Stored, u"Студентов ВКР", 8},
            {&C::examBoardStudents, u"GEK_studs", Integer, Stored, u"Студентов ГЭК", 8},
            {&C::postgraduates, u"Aspiranty", Integer, Stored, u"Аспирантов", 8},
            {&C::masters, u"Magistranty", Integer, Stored, u"Магистрантов", 8},
            {&C::teachingPractice, u"Uch_praktika", Integer, Stored, u"Учебная практика", 10},
            {&C::workPractice, u"Proizv_praktika", Integer, Stored, u"Производственная практика",
             10},
            {&C::consultationsByHand, u"Konsult_hand", Text, Stored, u"Консультации (вручную)", 10},
            {&C::examinationsByHand, u"Ekzamen_hand", Text, Stored, u"Экзамен (вручную)", 10},
            {&C::creditByHand, u"Zachet_hand", Text, Stored, u"Зачет (вручную)", 10},
            {&C::gradedCredit, u"ZachetOc", Float, Calculated, u"Зачет с оценкой", 10},
            {&C::courseProject, u"KursProekt", Float, Calculated, u"Курсовые проекты", 10},
            {&C::controlWork, u"KontrRabota", Float, Calculated, u"Контрольные работы", 10},
            {&C::calculationWork, u"Raschet", Float, Calculated, u"РГР, часов", 10},
            {&C::thesis, u"VKR", Float, Calculated, u"ВКР", 10},
            {&C::examBoard, u"GEK", Float, Calculated, u"ГЭК", 10},
            {&C::postgraduateSupervision, u"Aspirantura", Float, Calculated,
             u"Руководство аспирантами", 10},
            {&C::masterSupervision, u"Magistratura", Float, Calculated,
             u"Руководство магистрантами", 10},
            {&C::employmentId, u"ID_stavki", Integer, Stored, u"Ставка", 8, Hidden},
    };

    Dataset *dataset = curriculum.dataset;
    for (const CurriculumFieldDecl &decl : fields) {
        const QString name = QString::fromUtf16(decl.name);
        const bool text = decl.type == Text;
        const Source &source = decl.source;
        Field *field = nullptr;
        switch (source.kind) {
        case FieldKind::Data:
            field = dataset->addDataField(name, decl.type, text ? TextSize : 0);
            break;
        case FieldKind::Lookup: {
            // The key column has the same name in the curriculum and in the table looked into, so
            // it is passed for both sides.
            const QString key = QString::fromUtf16(source.key);
            field = dataset->addLookupField(name, decl.type, text ? LookupTextSize : 0, source.into,
                                            key, key, QString::fromUtf16(source.result));
            break;
        }
        case FieldKind::Calculated:
            field = dataset->addCalculatedField(name, decl.type);
            break;
        }
        if (decl.label)
            field->setDisplayLabel(QString::fromUtf16(decl.label));
        if (decl.width)
            field->setDisplayWidth(decl.width);
        if (!decl.visible)
            field->setVisible(false);
        if (decl.displayValues)
            field->setDisplayValues(QString::fromUtf16(decl.displayValues));
        // The rest of the class reaches the columns through these pointers, so a field missing
        // from the table above would leave its pointer unset.
        curriculum.*decl.member = field;
    }
    // Hours of a row are never negative, and more than 10,000 in one row is a slip or damage,
    // no plan: such a stored value is listed among the cells that cannot be read, and counts as
    // an empty one does, and the editors refuse it.
    constexpr qint64 MostHoursOfARow = 10000;
    // Both ends are allowed: 0 and 10,000 pass, 10,001 does not. CurriculumPaste.cpp holds pasted
    // hours to the same limits.
    for (Field *hours :
         {curriculum.lectures, curriculum.practicals, curriculum.labs, curriculum.independentWork})
        hours->setRange(0, MostHoursOfARow);
}

// Derives the calculated columns of one row in four steps: collect the stored values, put the
// stream's figures in place of the group's, choose the norms of the row's year, and write out what
// computeTeachingLoad returns. The caches are only read here, so whoever changes them must have
// the rows derived again.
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
    // A lookup from the row's own group; it stands unless the row has a stream, whose total
    // replaces it below.
    input.studentCount = int(in.asInteger(curriculum.studentCount));
    // A stream of several groups: their count and students; else the row's group alone.
    const Stream *stream = nullptr;
    // Most calls can skip the search: without any streams, or for a new row that has no key yet,
    // the group alone counts.
    if (!m_streams.isEmpty() && !in.isNull(curriculum.id)) {
        const auto found = m_streams.constFind(in.asInteger(curriculum.id));
        if (found != m_streams.cend()) {
            // The pointer is used again below for the names and the count; it stays valid because
            // the map is not changed during the calculation. For a row whose own group has 25
            // students and whose stream has 48, the load is derived from 48 students in 2 groups.
            stream = &found.value();
            input.groupCount = stream->groups;
            input.studentCount = int(stream->students);
        }
    }
    input.courseProject = in.asBoolean(curriculum.hasCourseProject);
    input.controlWork = in.asBoolean(curriculum.hasControlWork);
    input.calculationWork = in.asBoolean(curriculum.hasCalculationWork);
    input.thesisStudents = int(in.asInteger(curriculum.thesisStudents));
    input.examBoardStudents = int(in.asInteger(curriculum.examBoardStudents));
    input.postgraduates = int(in.asInteger(curriculum.postgraduates));
    input.masters = int(in.asInteger(curriculum.masters));
    input.teachingPractice = int(in.asInteger(curriculum.teachingPractice));
    input.workPractice = int(in.asInteger(curriculum.workPractice));
    // A correction that is not a number is no correction: the derived value stands.
    const auto byHand = [&in](const Field *field) -> std::optional<double> {
        // A blank text means that nothing was entered by hand, and it is settled here without
        // being parsed.
        const QString &text = in.text(field);
        return text.trimmed().isEmpty() ? std::nullopt : Norms::parseHours(text);
    };
    input.consultationsByHand = byHand(curriculum.consultationsByHand);
    input.examinationByHand = byHand(curriculum.examinationsByHand);
    input.creditByHand = byHand(curriculum.creditByHand);

    // The norms of the row's own year; a row of no stored year, or of a year without norms, has
    // the defaults. Most files have no norms of their own: no lookup then.
    static const LoadNorms defaults;
    // A pointer, so that a row does not copy a whole set of norms; the defaults are static and
    // outlive the call.
    const LoadNorms *norms = &defaults;
    if (!m_norms.isEmpty() && !in.isNull(curriculum.yearId)) {
        const auto found = m_norms.constFind(in.asInteger(curriculum.yearId));
        if (found != m_norms.cend())
            norms = &found.value();
    }
    const TeachingLoad load = computeTeachingLoad(input, *norms);
    // Every field declared as calculated in declareCurriculum gets its value from here on. A
    // column added there needs its line here as well.
    out.setAsFloat(curriculum.consultations, load.consultations);
    out.setAsFloat(curriculum.creditTests, load.creditTest);
    out.setAsFloat(curriculum.examinations, load.examination);
    out.setAsFloat(curriculum.coursework, load.coursework);
    out.setAsFloat(curriculum.classroomTotal, load.classroomTotal);
    out.setAsFloat(curriculum.total, load.total);
    out.setAsFloat(curriculum.staffRates, load.staffRates);
    // A row without a stream shows its own group's name and a count of 1, so these columns can be
    // read and sorted alike for all rows.
    out.setValue(curriculum.streamGroups,
                 stream ? QVariant(stream->names) : QVariant(in.text(curriculum.groupName)));
    out.setAsInteger(curriculum.groupCount, stream ? stream->groups : 1);
    // The number the load was derived from: the stream's total, or else the students of the row's
    // own group.
    out.setAsInteger(curriculum.streamStudents, input.studentCount);
    out.setAsFloat(curriculum.gradedCredit, load.gradedCredit);
    out.setAsFloat(curriculum.courseProject, load.courseProject);
    out.setAsFloat(curriculum.controlWork, load.controlWork);
    out.setAsFloat(curriculum.calculationWork, load.calculationWork);
    out.setAsFloat(curriculum.thesis, load.thesis);
    out.setAsFloat(curriculum.examBoard, load.examBoard);
    out.setAsFloat(curriculum.postgraduateSupervision, load.postgraduates);
    out.setAsFloat(curriculum.masterSupervision, load.masters);
}
