/*
 * Feeds the faculties' texts, sizes and data source to the shared name-list form.
 */
#include "editors/Fakultets.h"

#include "data/DataModule.h"

TfrmFakultets *frmFakultets = nullptr;

namespace {

NameListShape fakultetsShape()
{
    return {QStringLiteral("frmFakultets"),
            QStringLiteral("Факультеты"),
            QSize(330, 266),
            QStringLiteral("Название факультета:"),
            DataModule1->FakultetsSource,
            QStringLiteral("Name_fakulteta"),
            169,
            224};
}

} // namespace

TfrmFakultets::TfrmFakultets(QWidget *parent) : TNameListForm(fakultetsShape(), parent) { }

TfrmFakultets::~TfrmFakultets()
{
    // Another instance may be the registered one, so the global is cleared only when it points to
    // this form.
    if (frmFakultets == this)
        frmFakultets = nullptr;
}
