#pragma once

#include "editors/NameListWindow.h"

class DataModule;

// The faculties editor: the list that departments take their faculty from.
class FacultiesWindow : public NameListWindow
{
    Q_OBJECT

public:
    // Binds to the module's datasets; the module must outlive the window.
    FacultiesWindow(DataModule &module, QWidget *parent = nullptr);
    ~FacultiesWindow() override;
};
