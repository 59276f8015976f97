#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class Database;

// The constants of the teaching-load calculation (department/TeachingLoad.h), approved by each
// university for each academic year. The first seven are the values the program has always used;
// the norms of the kinds added with the streams follow, each default the usual one of a
// department (a department sets its own).
struct LoadNorms
{
    double consultationFullTime = 0.05; // consultation hours per lecture hour, full-time study
    double consultationOther = 0.15; // the same, extramural and any unknown form of study
    double examConsultation = 2; // extra consultation hours when the assessment is an examination
    double testPerStudent = 0.25; // hours per student for a test
    double examPerStudent = 0.5; // hours per student for an examination
    double courseworkPerStudent = 1; // hours per student for a coursework
    double hoursPerRate = 900; // hours per staff rate
    // The same as consultationOther, which such rows took before they had a norm of their own.
    double consultationPartTime = 0.15; // consultation hours per lecture hour, очно-заочная
    double gradedTestPerStudent = 0.25; // hours per student for a graded test
    double courseProjectPerStudent = 1; // hours per student for a course project
    double controlWorkPerStudent = 0.25; // hours per student for a контрольная работа
    double calculationWorkPerStudent = 0.25; // hours per student for a РГР
    double thesisPerStudent = 20; // hours per final thesis supervised (ВКР)
    double examBoardPerStudent = 0.5; // hours per student examined by the state board (ГЭК)
    double perPostgraduate = 50; // hours per postgraduate supervised
    double perMaster = 20; // hours per master's student supervised
    // Hours of a whole rate by position (department/Employments.h): 900 each, as hoursPerRate,
    // which stays that of any other position and of a row's "Кол-во ставок".
    double hoursPerRateAssistant = 900;
    double hoursPerRateLecturer = 900;
    double hoursPerRateSeniorLecturer = 900;
    double hoursPerRateDocent = 900;
    double hoursPerRateProfessor = 900;
    // The load a teacher may have above and below the planned hours, in per cent of them.
    double overloadPercent = 10;
    double underloadPercent = 10;

    bool operator==(const LoadNorms &other) const = default;
};

// One norm as the table LoadNorms stores it and the norms window shows it.
struct NormDecl
{
    QString column; // of LoadNorms
    QString title; // "Часов консультаций на час лекций (очная форма)"
    QString defaultText; // "0,05"
    double LoadNorms::*value;
    bool zeroAllowed = false; // a margin may be 0 %; every other norm is above 0
};

// A year's norms as stored: each the decimal text the user typed, with a comma ("0,05"). The
// calculation takes the nearest binary64 value of that decimal. An empty or missing norm is its
// default; a year without a row of norms has the default norms.
namespace Norms {

// The norms in the order the window lists them: the seven first stored norms, then those of
// the later kinds, then the hours of a rate by position and the margins.
const QList<NormDecl> &declarations();

// A positive decimal number: digits with at most one decimal comma (a point is taken as well),
// blanks around it ignored; no sign, no exponent. Returns its nearest binary64 value, or nothing
// with *error saying why in Russian.
std::optional<double> parse(const QString &text, QString *error = nullptr);
// The same for hours set by hand in place of a derived value: zero is taken as well.
std::optional<double> parseHours(const QString &text, QString *error = nullptr);

// The same for one norm as its declaration takes it: a margin from 0, any other above 0.
std::optional<double> parse(const NormDecl &norm, const QString &text, QString *error = nullptr);

// The norms of these texts (by declarations(); an empty text is the default). A text that is not
// a positive number gives its default, named in *unreadable (the norm's title) when given.
LoadNorms fromTexts(const QStringList &texts, QStringList *unreadable = nullptr);

// The texts of every year that has a row of norms, by the year's key. Stored texts as they are;
// an empty or missing norm is its default text.
QHash<qint64, QStringList> readAll(Database &db);
QStringList textsOf(Database &db, qint64 year); // the defaults without a row

// Checks every text (DataError naming the first that is not a positive number, or not a number
// from 0 for a margin, nothing written)
// and stores them as the year's norms, trimmed, in one statement.
void write(Database &db, qint64 year, const QStringList &texts);

// The defaults as stored texts, by declarations().
QStringList defaultTexts();

} // namespace Norms
