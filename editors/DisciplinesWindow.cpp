/*
 * Supplies the texts, sizes, field and source that turn the general NameListWindow into the
 * disciplines editor; all of its behaviour comes from that base.
 */
#include "editors/DisciplinesWindow.h"

#include "department/DataModule.h"

namespace {

NameListShape disciplinesShape(DataModule &module)
{
    // Values are matched by position, so their order must follow NameListShape. The last three are
    // counting forms: 1 дисциплину, 2 дисциплины, 5 дисциплин.
    return {QStringLiteral("DisciplinesWindow"),
            QStringLiteral("Дисциплины"),
            QMargins(16, 24, 16, 18),
            QStringLiteral("Название дисциплины:"),
            module.disciplines.source,
            QStringLiteral("Name_discip"),
            185,
            QStringLiteral("Таблица дисциплин"),
            QStringLiteral("Удалить дисциплину «%1»?"),
            QStringLiteral("Удалить дисциплину без названия?"),
            {u"дисциплину", u"дисциплины", u"дисциплин"}};
}

} // namespace

DisciplinesWindow::DisciplinesWindow(DataModule &module, QWidget *parent)
    : NameListWindow(disciplinesShape(module), parent)
{ }

DisciplinesWindow::~DisciplinesWindow() = default;
