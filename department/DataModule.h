#pragma once

#include "data/datasets/Connection.h"
#include "data/datasets/DataSource.h"
#include "data/datasets/Dataset.h"
#include "department/AcademicYears.h"
#include "department/Employments.h"
#include "department/LoadNorms.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QObject>

#include <optional>

// Each table of the database as the program holds it: its dataset, the data source that controls
// bind to, and the dataset's field objects. Member names say what a field is; the column names
// of the table are given where each field is declared (DataModule.cpp).

struct DisciplinesTable // Disciplins
{
    Dataset *dataset = nullptr;
    DataSource *source = nullptr;
    Field *id = nullptr;
    Field *name = nullptr;
};

struct GroupsTable // Grups: the detail of the current specialty
{
    Dataset *dataset = nullptr;
    DataSource *source = nullptr;
    Field *id = nullptr;
    Field *name = nullptr;
    Field *studentCount = nullptr;
    Field *specialtyId = nullptr;
};

struct FacultiesTable // Fakultets
{
    Dataset *dataset = nullptr;
    DataSource *source = nullptr;
    Field *id = nullptr;
    Field *name = nullptr;
};

struct DepartmentsTable // Kafedri
{
    Dataset *dataset = nullptr;
    DataSource *source = nullptr;
    Field *id = nullptr;
    Field *name = nullptr;
    Field *facultyId = nullptr;
    Field *facultyName = nullptr; // lookup
};

struct SpecialtiesTable // Specials
{
    Dataset *dataset = nullptr;
    DataSource *source = nullptr;
    Field *departmentId = nullptr;
    Field *id = nullptr;
    Field *code = nullptr;
    Field *name = nullptr;
    Field *departmentName = nullptr; // lookup
};

struct TeachersTable // Prepods: the personnel cards
{
    Dataset *dataset = nullptr;
    DataSource *source = nullptr;
    Field *id = nullptr;
    Field *fullName = nullptr;
    Field *birthDate = nullptr;
    Field *academicDegree = nullptr;
    Field *academicTitle = nullptr;
    Field *position = nullptr;
    Field *sex = nullptr;
    Field *citizenship = nullptr;
    Field *education = nullptr;
    Field *maritalStatus = nullptr;
    Field *homeAddress = nullptr;
    Field *phone = nullptr;
    Field *passportSeries = nullptr;
    Field *passportNumber = nullptr;
    Field *passportIssuedBy = nullptr;
    Field *passportIssueDate = nullptr;
    Field *pensionNumber = nullptr; // ГПС
    Field *taxNumber = nullptr; // ИНН
    Field *departmentId = nullptr;
    Field *departmentName = nullptr; // lookup
    // Calculated: the teacher's load in the module's year against the planned hours of their
    // employments (department/Employments.h); empty for a teacher with neither.
    Field *load = nullptr; // hours of the curriculum rows
    Field *plannedHours = nullptr; // empty without an employment
    Field *loadDifference = nullptr; // load - planned; empty without an employment
    Field *loadBalance = nullptr; // "перегрузка 12 ч", "в пределах нормы"... (Workload::describe)
    Field *loadStatus = nullptr; // int(LoadStatus)
};

// The teachers the choosers offer (the curriculum's teacher, the Reports page's): every row of
// Prepods, by key, whatever the teachers list searches or sorts. Read again whenever Prepods
// changes.
struct TeacherChoicesTable
{
    Dataset *dataset = nullptr;
    DataSource *source = nullptr;
    Field *id = nullptr;
    Field *fullName = nullptr;
};

struct AcademicYearsTable // AcademicYears: the years the curriculum is planned in
{
    Dataset *dataset = nullptr;
    DataSource *source = nullptr;
    Field *id = nullptr;
    Field *name = nullptr; // "2026/2027"
    Field *firstDay = nullptr;
};

struct LoadNormsTable // LoadNorms: the constants of the load calculation of each year
{
    Dataset *dataset = nullptr;
    DataSource *source = nullptr;
    Field *id = nullptr;
    Field *yearId = nullptr;
    Field *yearName = nullptr; // lookup
    QList<Field *> norms; // by Norms::declarations()
};

struct CurriculumTable // Uch_plan: one row per discipline taught to a group in a semester
{
    Dataset *dataset = nullptr;
    DataSource *source = nullptr;
    Field *id = nullptr;
    Field *semester = nullptr;
    Field *specialtyId = nullptr;
    Field *specialtyName = nullptr; // lookup
    Field *specialtyCode = nullptr; // lookup
    Field *groupId = nullptr;
    Field *groupName = nullptr; // lookup
    Field *studentCount = nullptr; // lookup
    Field *disciplineId = nullptr;
    Field *disciplineName = nullptr; // lookup
    Field *teacherId = nullptr;
    Field *teacherName = nullptr; // lookup
    Field *lectures = nullptr;
    Field *practicals = nullptr;
    Field *labs = nullptr;
    Field *consultations = nullptr; // calculated
    Field *creditTests = nullptr; // calculated
    Field *examinations = nullptr; // calculated
    Field *coursework = nullptr; // calculated
    Field *independentWork = nullptr;
    Field *classroomTotal = nullptr; // calculated
    Field *total = nullptr; // calculated
    Field *assessmentForm = nullptr;
    Field *hasCoursework = nullptr; // a new row starts with false
    Field *studyForm = nullptr;
    Field *staffRates = nullptr; // calculated
    Field *yearId = nullptr;
    Field *yearName = nullptr; // lookup
    Field *needsReview = nullptr; // copied into this year while its group or teacher was gone

    // The stream, the subgroups and the further kinds of load.
    Field *streamGroups = nullptr; // calculated: the names of the stream's groups, ", " between
    Field *groupCount = nullptr; // calculated: groups of the stream
    Field *streamStudents = nullptr; // calculated: students of the stream's groups
    Field *subgroups = nullptr; // taught by the row
    Field *streamSubgroups = nullptr; // of the stream
    Field *hasCourseProject = nullptr;
    Field *hasControlWork = nullptr;
    Field *hasCalculationWork = nullptr; // РГР
    Field *thesisStudents = nullptr; // ВКР
    Field *examBoardStudents = nullptr; // ГЭК
    Field *postgraduates = nullptr;
    Field *masters = nullptr;
    Field *teachingPractice = nullptr; // hours
    Field *workPractice = nullptr; // hours
    Field *consultationsByHand = nullptr; // a decimal text; empty: derived
    Field *examinationsByHand = nullptr;
    Field *creditByHand = nullptr;
    Field *gradedCredit = nullptr; // calculated, as the six below
    Field *courseProject = nullptr;
    Field *controlWork = nullptr;
    Field *calculationWork = nullptr;
    Field *thesis = nullptr;
    Field *examBoard = nullptr;
    Field *postgraduateSupervision = nullptr;
    Field *masterSupervision = nullptr;
    // The teacher's employment the row counts to; null: the teacher's first of the year.
    Field *employmentId = nullptr;
};

// The one container of all data: the connection and the seven tables with their data sources and
// field objects. Every window and report works on these shared datasets; no window owns data.
//
// The curriculum is that of one academic year at a time (setYear): its queries hold only that
// year's rows (department/PlanQueries.h), a row added takes that year, and each row's teaching load
// is calculated with the norms of its own year.
//
// Creating it connects to the database file and opens every dataset; any failure throws a
// DataError (start-up then ends). The program creates one at start-up and hands it to the windows;
// tests create their own. A caller that opens the curriculum rows it needs itself (orventa-cli
// printing one teacher's plan after another) can leave the curriculum closed, so that all of
// its rows are never held at once.
class DataModule : public QObject
{
    Q_OBJECT

public:
    // What the module opens as it is made. CurriculumLookups is for a reader of the whole
    // curriculum that writes it elsewhere (orventa-cli's export): the curriculum stays closed,
    // and of the other tables only those it looks into are opened, each with the columns its
    // lookups read (the key and the looked-up ones; the other fields are null), besides the
    // academic years and the norms. The norms and streams that the teaching load is calculated
    // from are read at the curriculum's first open and then only as this module changes them:
    // the reader's windows of rows (DatasetSheet::WindowedSheet) are all derived from the same.
    enum class Opening { Everything, AllButCurriculum, CurriculumLookups };

    // The curriculum starts on the current academic year (AcademicYears::current).
    // What the user opens: a database file, or a server database (DatabaseLocation::parse).
    explicit DataModule(const QString &database = QStringLiteral("DataBase.mdb"),
                        QObject *parent = nullptr, Opening opening = Opening::Everything);
    explicit DataModule(const DatabaseLocation &location, QObject *parent = nullptr,
                        Opening opening = Opening::Everything);
    // askPassword: see Connection::setPasswordProvider.
    DataModule(const DatabaseLocation &location, Connection::PasswordProvider askPassword,
               QObject *parent = nullptr, Opening opening = Opening::Everything);
    ~DataModule() override;

    Connection *connection = nullptr;

    DisciplinesTable disciplines;
    GroupsTable groups;
    FacultiesTable faculties;
    DepartmentsTable departments;
    SpecialtiesTable specialties;
    TeachersTable teachers;
    TeacherChoicesTable teacherChoices;
    AcademicYearsTable academicYears;
    LoadNormsTable loadNorms;
    CurriculumTable curriculum;

    // The year the curriculum works on: its key, null when the file has no year.
    QVariant year() const;
    // Makes a year (by key) the one the curriculum works on and reopens the curriculum dataset
    // on its rows when it is open (a pending row is cancelled); DataError for a key that is not
    // a stored year.
    void setYear(const QVariant &yearKey);
    // The same by name ("2026/2027"); DataError naming the stored years when it is not one.
    void setYear(const QString &yearName);
    QString yearName() const;

    // Copies the curriculum of one year into another (AcademicYears::copy) and announces the
    // change, so that the years, the lookups and the curriculum read it; the module stays on its
    // year.
    AcademicYears::CopyResult copyYear(const QString &from, const QString &to, bool addToRows);
    // The same, moving the rows on (AcademicYears::CopyOptions); groups it creates are announced
    // too.
    AcademicYears::CopyResult copyYear(const QString &from, const QString &to,
                                       const AcademicYears::CopyOptions &options);

    // The norms the calculation uses for a year (the defaults for a year without norms).
    LoadNorms normsOf(const QVariant &yearKey) const;
    // Stores a year's norms as texts (Norms::write: each checked first, nothing written when one
    // is refused) and calculates the curriculum rows anew.
    void setNorms(const QVariant &yearKey, const QStringList &texts);

    // Makes a teacher's employments of a year these (Employments::replace: each checked first,
    // nothing written when one is refused, in one transaction) and announces the change; the
    // curriculum rows that named a removed one count to the teacher's first. Returns them as
    // stored.
    QList<Employment> setEmployments(qint64 teacherId, const QVariant &yearKey,
                                     const QList<Employment> &employments);

    // The employments of every year as a dataset (Stavki, by key), made and opened at the first
    // call: the teacher's name and the year's looked up, for a list or an export.
    Dataset *employments();

    // A group a curriculum row's stream may take: those of the specialties of the department
    // of the row's specialty (every group when the specialty names no department), by name,
    // the row's own group first; inStream for the groups of the row's stream as stored (the
    // row's own group always).
    struct StreamChoice
    {
        qint64 id = 0;
        QString name;
        bool inStream = false;
    };
    QList<StreamChoice> streamChoices(qint64 planId, qint64 groupId, qint64 specialtyId);
    // Replaces the stream of a stored curriculum row by these groups, in one transaction: the
    // row's own group (its ID_grupi, which stays the stream's first) and the others, each once.
    // A stream of the row's group alone keeps no link rows. The rows are derived anew. Refused
    // (DataError, nothing written) when the row takes the assessment and another share of its
    // discipline and semester for that stream takes it already.
    void setStreamGroups(qint64 planId, qint64 groupId, const QList<qint64> &otherGroupIds);
    // The keys of the curriculum rows whose stored stream holds the group (of every year; a row
    // of its own group alone keeps no stream and is not among them).
    QList<qint64> streamRowsOfGroup(qint64 groupId);

    // Rows written straight through the connection (a plan imported, a row split) in these
    // tables: announces the change, so that lookups and streams follow, and reads the open
    // curriculum, years and disciplines anew, the curriculum staying on its current row when it
    // is still there.
    void rereadAfterWrite(const QStringList &tables);
    // Why the curriculum's current row may not be posted as it stands: it takes the assessment
    // while another share of its discipline, stream and semester takes it already
    // (PlanQueries::secondAssessmentRefusal); empty when it may. The curriculum's row check
    // until a window sets its own, which should call this too.
    QString secondAssessmentRefusal() const;

signals:
    // The curriculum works on another year (setYear), or the stored years changed (copyYear).
    void yearChanged();

private:
    void declareDisciplines();
    void declareGroups();
    void declareFaculties();
    void declareDepartments();
    void declareSpecialties();
    void declareTeachers();
    void declareTeacherChoices();
    void declareCurriculum();
    void declareAcademicYears();
    void declareLoadNorms();
    // Reads the norms of every year again; when they differ, every row is calculated anew.
    void refreshNorms();
    // Reads the streams of more than one group again, unless nothing they come from changed
    // since the last read; when they differ, every row is calculated anew.
    void refreshStreams();
    // The calculated fields of a curriculum row: its teaching load.
    void calculateTeachingLoad(const RowValues &in, CalculatedValues &out);
    // The calculated fields of a teacher: the year's load against the planned hours, read once
    // after each change of the tables they come from.
    void calculateTeacherLoad(const RowValues &in, CalculatedValues &out);
    void teacherLoadsChanged();
    void openAll(Opening opening, const QDate &today);
    // Opens a dataset the curriculum looks into with only the columns its lookups read.
    void openForCurriculumLookups(Dataset *dataset);

    const Opening m_opening;
    // Whether the norms and streams have been read at an open of the curriculum.
    bool m_derivationInputsRead = false;
    QHash<qint64, LoadNorms> m_norms; // by year key; a year not here has the defaults
    Dataset *m_employments = nullptr;
    QMap<qint64, TeacherLoad> m_teacherLoads; // of the module's year, by teacher
    bool m_teacherLoadsRead = false;

    struct Stream
    {
        int groups = 0;
        qint64 students = 0;
        QString names; // by name, ", " between

        bool operator==(const Stream &other) const = default;
    };
    // By curriculum row key, the streams of more than one group: a row not here is of its group
    // (ID_grupi) alone.
    QHash<qint64, Stream> m_streams;
    // When the streams were last read: the database's data version (commits of others), the
    // count of changes to the curriculum, its links and the groups announced through this
    // connection (a copy of a year announces only Uch_plan), and the connection's open.
    struct StreamsRead
    {
        qint64 dataVersion = 0;
        quint64 changes = 0;
        quint64 epoch = 0;

        bool operator==(const StreamsRead &other) const = default;
    };
    StreamsRead streamsReadAt();
    std::optional<StreamsRead> m_streamsRead;
};
