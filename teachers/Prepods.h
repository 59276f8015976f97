#pragma once

#include "controls/FormDialog.h"

#include <QList>

#include <memory>

class DBComboBox;
class DBEdit;
class DBLookupComboBox;
class DBMaskEdit;
class QPushButton;

namespace Ui {
class TfrmPrepods;
}

// The teacher card: every editor shows and writes the current record of the shared Prepods
// dataset, so the card always shows the teacher the list has selected, and stepping through
// teachers here moves the list's selection too.
//
// The teachers list puts the card into a mode (enterAddMode(), enterEditMode(), enterViewMode())
// and then runs it with exec(). Every way of closing it runs FormClose once, which drops whatever
// change of Prepods is still pending. The card is created once and only hidden when it closes.
class TfrmPrepods : public FormDialog
{
    Q_OBJECT

public:
    explicit TfrmPrepods(QWidget *parent = nullptr);
    ~TfrmPrepods() override;

    // Mode entry: the step on Prepods first (it may throw DataError, and then nothing else
    // changes), then the caption, then the buttons.
    void enterAddMode();
    void enterEditMode();
    void enterViewMode();

    void PngBitBtn4Click();
    void PngBitBtn3Click();
    void PngBitBtn1Click();
    void PngBitBtn2Click();
    void PngBitBtn5Click();
    void FormClose() override;

    DBEdit *DBEdit1;
    DBMaskEdit *DBEdit4;
    DBComboBox *DBComboBox4;
    DBEdit *DBEdit17;
    DBEdit *DBEdit8;
    DBComboBox *DBComboBox6;
    DBComboBox *DBComboBox5;
    DBComboBox *DBComboBox1;
    DBComboBox *DBComboBox3;
    DBComboBox *DBComboBox2;
    DBLookupComboBox *DBLookupComboBox1;
    DBEdit *DBEdit10;
    DBEdit *DBEdit11;
    DBEdit *DBEdit12;
    DBMaskEdit *DBEdit13;
    DBMaskEdit *DBEdit14;
    DBMaskEdit *DBEdit15;
    DBEdit *DBEdit2;

    QPushButton *PngBitBtn4; // "Применить"
    QPushButton *PngBitBtn3; // "Закрыть"
    QPushButton *PngBitBtn1; // previous teacher
    QPushButton *PngBitBtn2; // next teacher
    QPushButton *PngBitBtn5; // "Распечатать информацию"

private:
    bool allFieldsFilled() const;

    std::unique_ptr<Ui::TfrmPrepods> ui;
    // Written into their fields before a save or a step, so that a value its field refuses stops
    // it here (its editor shows the error and keeps the focus) instead of being dropped while the
    // rest of the record is posted.
    QList<DBEdit *> m_textEditors;
    QList<DBComboBox *> m_lists;
};

extern TfrmPrepods *frmPrepods;
