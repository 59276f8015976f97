/*
 * Keeps a drop-down and the data module's current year in step, in both directions. A choice by
 * the user goes through chooseYear() to the module; yearChanged from the module refills the list
 * through showYears().
 */
#include "controls/YearChooser.h"

#include "controls/Guard.h"
#include "department/AcademicYears.h"
#include "department/DataModule.h"

#include <QComboBox>

YearChooser::YearChooser(QComboBox *box, DataModule &module, QObject *parent)
    : QObject(parent), m_box(box), m_module(module)
{
    m_box->setEditable(false);
    // The box already shows the new item by now, so a failed choice needs showYears() to put the
    // module's year back.
    connect(m_box, &QComboBox::activated, this, [this](int index) {
        if (!runGuarded(m_box->window(), [&] { chooseYear(index); }))
            runGuarded(m_box->window(), [this] { showYears(); });
    });
    connect(&m_module, &DataModule::yearChanged, this,
            [this] { runGuarded(m_box->window(), [this] { showYears(); }); });
    showYears();
}

void YearChooser::chooseYear(int index)
{
    const QVariant key = m_box->itemData(index);
    // activated() also fires when the current item is picked again; that must not set the year
    // anew.
    if (key.isValid() && key != m_module.year())
        m_module.setYear(key);
}

void YearChooser::showYears()
{
    const QSignalBlocker blocker(m_box);
    m_box->clear();
    const QVariant current = m_module.year();
    for (const AcademicYear &year : AcademicYears::list(m_module.connection->database())) {
        m_box->addItem(year.name, QVariant(year.id));
        if (current.isValid() && current.toLongLong() == year.id)
            m_box->setCurrentIndex(m_box->count() - 1);
    }
    // Adding the first item to an empty box selects it, so having no year needs an explicit -1.
    if (!current.isValid())
        m_box->setCurrentIndex(-1);
}
