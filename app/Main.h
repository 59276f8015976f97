#pragma once

#include <QMainWindow>

#include <memory>

class LinkLabel;
class OfficeHint;
class QButtonGroup;

namespace Ui {
class TfrmMain;
}

// The main window: the first window created at start-up and the one whose closing ends the
// program. A page control with its tabs on the left holds the links to the editing windows, the
// report requests and the About page. Every window opened from here runs modally.
//
// It is created before DataModule1: the choosers of the Reports page are bound by bindData(),
// which start-up calls as soon as DataModule1 exists.
class TfrmMain : public QMainWindow
{
    Q_OBJECT

public:
    explicit TfrmMain(QWidget *parent = nullptr);
    ~TfrmMain() override;

    void bindData();

    // Handlers, as the window names them. The hover pair serves all six links and acts only on
    // the link that sent the event.
    void lblDisciplinsMouseEnter(LinkLabel *sender);
    void lblDisciplinsMouseLeave(LinkLabel *sender);
    void lblDisciplinsClick();
    void lblFakultetsClick();
    void lblKafedriClick();
    void lblSpecialsClick();
    void lblPrepodsClick();
    void Label3Click();
    void PngBitBtn1Click();
    void PngBitBtn2Click();
    void PngBitBtn3Click();

    // The application-wide office-style hint display.
    OfficeHint *AdvOfficeHint1;

private:
    void setUpPictures();
    void setUpPager();

    std::unique_ptr<Ui::TfrmMain> ui;
    QButtonGroup *m_pagerTabs;
};

extern TfrmMain *frmMain;
