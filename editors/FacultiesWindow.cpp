/*
 * Describes the faculties list to NameListWindow, which does all the work of showing, adding,
 * saving and deleting rows.
 */
#include "editors/FacultiesWindow.h"

#include "department/DataModule.h"

namespace {

NameListShape facultiesShape(DataModule &module)
{
    // The order must follow NameListShape, since values are matched by position. The closing word
    // forms go with counts: 1 факультет, 2 факультета, 5 факультетов.
    return {QStringLiteral("FacultiesWindow"),
            QStringLiteral("Факультеты"),
            QMargins(16, 24, 17, 17),
            QStringLiteral("Название факультета:"),
            module.faculties.source,
            QStringLiteral("Name_fakulteta"),
            169,
            QStringLiteral("Таблица факультетов"),
            QStringLiteral("Удалить факультет «%1»?"),
            QStringLiteral("Удалить факультет без названия?"),
            {u"факультет", u"факультета", u"факультетов"}};
}

} // namespace

FacultiesWindow::FacultiesWindow(DataModule &module, QWidget *parent)
    : NameListWindow(facultiesShape(module), parent)
{ }

FacultiesWindow::~FacultiesWindow() = default;
