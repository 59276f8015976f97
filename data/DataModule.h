#pragma once

#include "data/Connection.h"
#include "data/DataSource.h"
#include "data/Dataset.h"

#include <QObject>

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
    Field *hasCoursework = nullptr;
    Field *studyForm = nullptr;
    Field *staffRates = nullptr; // calculated
};

// The one container of all data: the connection and the seven tables with their data sources and
// field objects. Every window and report works on these shared datasets; no window owns data.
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
    enum class Opening { Everything, AllButCurriculum };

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
    CurriculumTable curriculum;

private:
    void declareDisciplines();
    void declareGroups();
    void declareFaculties();
    void declareDepartments();
    void declareSpecialties();
    void declareTeachers();
    void declareCurriculum();
    // The calculated fields of a curriculum row: its teaching load.
    void calculateTeachingLoad(const RowValues &in, CalculatedValues &out);
    void openAll(Opening opening);
};
