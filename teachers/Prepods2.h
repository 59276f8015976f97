#pragma once

#include "controls/FormDialog.h"

#include <memory>

class DBGrid;
class DBLookupComboBox;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;

namespace Ui {
class TfrmPrepods2;
}

// The teachers list. Its grid shows the shared Prepods dataset, whose current row is the teacher
// that the card edits and prints.
//
// This window alone replaces the query text of Prepods (the name search, the counts) and sets its
// sort order, and it leaves both in force when it closes: every other user of Prepods (choosers,
// lookups, reports) sees the same teachers until the next search change or count. Closing runs
// nothing; the search text, the chosen department and the counts stay as they were.
class TfrmPrepods2 : public FormDialog
{
    Q_OBJECT

public:
    explicit TfrmPrepods2(QWidget *parent = nullptr);
    ~TfrmPrepods2() override;

    void AdvGlowButton1Click();
    void AdvGlowButton2Click();
    void AdvGlowButton3Click();
    void AdvGlowButton4Click();
    void AdvGlowButton5Click();
    void N1Click();
    void N2Click();
    void N3Click();
    void N4Click();
    void Edit1Change();
    void PngBitBtn2Click();
    void PngBitBtn1Click();

    QToolButton *AdvGlowButton1; // "Добавить"
    QToolButton *AdvGlowButton2; // "Редактировать"
    QToolButton *AdvGlowButton3; // "Удалить"
    QToolButton *AdvGlowButton4; // "Карточка"
    QToolButton *AdvGlowMenuButton1; // the sort menu
    QToolButton *AdvGlowButton5; // "Отчет"
    QMenu *AdvPopupMenu1;
    QAction *N1;
    QAction *N2;
    QAction *N3;
    QAction *N4;
    QLineEdit *Edit1;
    DBLookupComboBox *DBLookupComboBox1;
    QPushButton *PngBitBtn2; // "Вычислить"
    QLabel *Label6;
    QLabel *Label7;
    QLabel *Label8;
    DBGrid *DBAdvGrid1;
    QPushButton *PngBitBtn1; // "Закрыть"

private:
    void sortBy(const QString &order);

    std::unique_ptr<Ui::TfrmPrepods2> ui;
};

extern TfrmPrepods2 *frmPrepods2;
