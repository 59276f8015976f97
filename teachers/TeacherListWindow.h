#pragma once

#include "controls/EditingWindow.h"

#include <memory>

class DatasetGrid;
class LookupComboBox;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class ReportSet;
class TeacherCardDialog;
class DataModule;

namespace Ui {
class TeacherListWindow;
}

// The teachers list. Its grid shows the shared Prepods dataset, whose current row is the teacher
// that the card edits and prints.
//
// This window alone replaces the query text of Prepods (the name search, the counts) and sets its
// sort order, and it leaves both in force when it closes: every other user of Prepods (choosers,
// lookups, reports) sees the same teachers until the next search change or count. Closing runs
// nothing; the search text, the chosen department and the counts stay as they were.
class TeacherListWindow : public EditingWindow
{
    Q_OBJECT

public:
    TeacherListWindow(DataModule &module, ReportSet &reports, TeacherCardDialog &card,
                      QWidget *parent = nullptr);
    ~TeacherListWindow() override;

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
    LookupComboBox *DBLookupComboBox1;
    QPushButton *PngBitBtn2; // "Вычислить"
    QLabel *Label6;
    QLabel *Label7;
    QLabel *Label8;
    DatasetGrid *DBAdvGrid1;
    QPushButton *PngBitBtn1; // "Закрыть"

private:
    void sortBy(const QString &order);

    std::unique_ptr<Ui::TeacherListWindow> ui;
    DataModule &m_module;
    ReportSet &m_reports;
    TeacherCardDialog &m_card;
};
