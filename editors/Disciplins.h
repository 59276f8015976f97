#pragma once

#include "editors/NameList.h"

// The disciplines editor: the list that curriculum rows take their discipline from.
class TfrmDisciplins : public TNameListForm
{
    Q_OBJECT

public:
    // Binds to DataModule1, which must exist.
    explicit TfrmDisciplins(QWidget *parent = nullptr);
    ~TfrmDisciplins() override;
};

extern TfrmDisciplins *frmDisciplins;
