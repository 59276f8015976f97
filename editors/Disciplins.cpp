#include "editors/Disciplins.h"

#include "data/DataModule.h"

TfrmDisciplins *frmDisciplins = nullptr;

namespace {

NameListShape disciplinsShape()
{
    // The caption is spelled so on purpose: it is the one users know.
    return {QStringLiteral("frmDisciplins"),
            QStringLiteral("Дисципины"),
            QSize(329, 283),
            QStringLiteral("Название дисциплины:"),
            DataModule1->DisciplinsSource,
            QStringLiteral("Name_discip"),
            185,
            240};
}

} // namespace

TfrmDisciplins::TfrmDisciplins(QWidget *parent) : TNameListForm(disciplinsShape(), parent) { }

TfrmDisciplins::~TfrmDisciplins()
{
    if (frmDisciplins == this)
        frmDisciplins = nullptr;
}
