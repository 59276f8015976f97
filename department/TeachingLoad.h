#pragma once

#include "department/LoadNorms.h"

#include <QStringView>

// The teaching load derived from one curriculum row. A pure function of the row's values: no
// state, no I/O, usable without a dataset.
//
// Each expression is evaluated with a 64-bit significand and rounded once to binary64 when its
// result is stored, in this grouping:
//   Konsult     = (Lekcii * rate) + extra          rate 0.05 full-time, else 0.15; extra 0 for a
//                                                   test, else 2
//   Zachet      = students * 0.25 for a test, else 0
//   Ekzamen     = students * 0.5 unless a test, else 0
//   Kursovaya   = students with coursework, else 0
//   AuditItogo  = ((Praktika + Lekcii) + Lab_rab) + Konsult
//   Itogo       = ((((Ekzamen + Zachet) + Kursovaya) + Samost_rab) + AuditItogo)
//   KolvoStavok = Itogo / 900
// The three conditions compare whole texts exactly: "Очная", "Зачет", "Да".
//
// The constants are a year's norms (department/LoadNorms.h); the defaults are those above, and
// Kursovaya is then the student count itself. A norm enters as its binary64 value: the rate
// directly, the others converted exactly to the extended format, with the same grouping, so
// the default norms give every value bit for bit as the constants always did:
//   Konsult   = (Lekcii * rate) + examConsultation
//   Zachet    = students * testPerStudent,  Ekzamen = students * examPerStudent
//   Kursovaya = students * courseworkPerStudent
//   KolvoStavok = Itogo / hoursPerRate

struct TeachingLoadInput
{
    QStringView studyForm; // form of study
    QStringView assessmentForm; // form of assessment
    QStringView hasCoursework; // coursework flag as text: "Да", "Нет" or empty
    int lectures = 0;
    int practicals = 0;
    int labs = 0;
    int independentWork = 0;
    int studentCount = 0; // students of the row's group, 0 when the group is not found
};

struct TeachingLoad
{
    double consultations = 0;
    double creditTest = 0;
    double examination = 0;
    double coursework = 0; // whole hours with the default norm
    double classroomTotal = 0;
    double total = 0;
    double staffRates = 0;
};

TeachingLoad computeTeachingLoad(const TeachingLoadInput &input, const LoadNorms &norms = {});
