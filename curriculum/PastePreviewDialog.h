#pragma once

#include "department/CurriculumPaste.h"

#include <QDialog>
#include <QStringList>

class QTableWidget;

// What pasting rows from a spreadsheet would do, before anything is written: the rows to be
// added, in the grid's columns, and the cells refused (sheet row, column, why). «Добавить» is
// there only when a row can be added; «Отмена» adds nothing.
class PastePreviewDialog : public QDialog
{
    Q_OBJECT

public:
    PastePreviewDialog(const CurriculumPaste::Result &result, const QStringList &titles,
                       QWidget *parent = nullptr);
};
