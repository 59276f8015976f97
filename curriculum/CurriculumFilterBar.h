#pragma once

#include "department/CurriculumFilter.h"

#include <QWidget>

class Database;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

// The curriculum window's filter bar: drop-downs of the semester, specialty, group, teacher and
// discipline, each under its label (each first "все …", the others by name), a search box,
// "без преподавателя" and "Сбросить". It only shows and collects a CurriculumFilter: each change
// the user makes emits filterEdited(), and the window applies it. The year is chosen in the
// window's year chooser.
class CurriculumFilterBar : public QWidget
{
    Q_OBJECT

public:
    explicit CurriculumFilterBar(QWidget *parent = nullptr);

    CurriculumFilter filter() const;
    // Shows a filter without emitting; a key the lists do not hold is kept as chosen (the box
    // then shows the key's item missing: "—").
    void setFilter(const CurriculumFilter &filter);
    QLineEdit *searchBox() const { return m_text; }
    // Its editors in the order Tab goes through them.
    QList<QWidget *> editors() const;
    // Reads the drop-downs' lists from the database again, keeping what is chosen.
    void readChoices(Database &db);

signals:
    void filterEdited();

private:
    QComboBox *addChooser(const QString &objectName, const QString &label, const QString &allText,
                          int width);
    static void choose(QComboBox *box, const QVariant &key);

    class QGridLayout *m_choosers;
    QComboBox *m_semester;
    QComboBox *m_specialty;
    QComboBox *m_group;
    QComboBox *m_teacher;
    QComboBox *m_discipline;
    QCheckBox *m_withoutTeacher;
    QCheckBox *m_needsReview;
    QLineEdit *m_text;
    QPushButton *m_reset;
};
