#pragma once

#include "editors/NameListWindow.h"

class DataModule;

// The disciplines editor: the list that curriculum rows take their discipline from.
class DisciplinesWindow : public NameListWindow
{
    Q_OBJECT

public:
    // Binds to the module's datasets; the module must outlive the window.
    DisciplinesWindow(DataModule &module, QWidget *parent = nullptr);
    ~DisciplinesWindow() override;
};
