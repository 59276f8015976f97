#include "editors/DisciplinesWindow.h"

#include "data/DataModule.h"

namespace {

NameListShape disciplinesShape(DataModule &module)
{
    // The caption is spelled so on purpose: it is the one users know.
    return {QStringLiteral("DisciplinesWindow"),
            QStringLiteral("Дисципины"),
            QSize(329, 283),
            QStringLiteral("Название дисциплины:"),
            module.disciplines.source,
            QStringLiteral("Name_discip"),
            185,
            240};
}

} // namespace

DisciplinesWindow::DisciplinesWindow(DataModule &module, QWidget *parent)
    : NameListWindow(disciplinesShape(module), parent)
{ }

DisciplinesWindow::~DisciplinesWindow() = default;
