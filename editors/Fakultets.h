#pragma once

#include "editors/NameList.h"

// The faculties editor: the list that departments take their faculty from.
class TfrmFakultets : public TNameListForm
{
    Q_OBJECT

public:
    // Binds to DataModule1, which must exist.
    explicit TfrmFakultets(QWidget *parent = nullptr);
    ~TfrmFakultets() override;
};

extern TfrmFakultets *frmFakultets;
