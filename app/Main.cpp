#include "app/Main.h"
#include "ui_Main.h"

#include "app/LinkLabel.h"
#include "common/Guard.h"
#include "controls/OfficeHint.h"
#include "controls/OfficeHintPopup.h" // OfficeHint::popup() needs the complete type
#include "curriculum/Uch_plan.h"
#include "data/DataModule.h"
#include "data/PlanQueries.h"
#include "editors/Disciplins.h"
#include "editors/Fakultets.h"
#include "editors/Kafedri.h"
#include "editors/Specials.h"
#include "reports/ReportPreview.h"
#include "teachers/Prepods2.h"

#include <QButtonGroup>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QRegularExpression>
#include <QScreen>
#include <QSvgRenderer>
#include <QUrl>

TfrmMain *frmMain = nullptr;

namespace {

constexpr int WindowFontPixels = 11;

// Qt Designer keeps point sizes only; the layout is in pixels, so the .ui gives each label that
// needs another size a "pixelSize" property.
void applyPixelSizes(QWidget *root)
{
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        const QVariant size = widget->property("pixelSize");
        if (!size.isValid())
            continue;
        QFont font = widget->font();
        font.setPixelSize(size.toInt());
        widget->setFont(font);
    }
}

QPixmap renderSvg(const QString &file, const QSize &size, qreal devicePixelRatio)
{
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(file);
    QPainter painter(&pixmap);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return pixmap;
}

QString picture(const char16_t *name)
{
    return u":/main/images/main/"_qs + QString::fromUtf16(name) + u".svg"_qs;
}

QIcon themedIcon(const QString &themeName, const char16_t *fallback)
{
    return QIcon::fromTheme(themeName, QIcon(picture(fallback)));
}

// A glyph only where it fits beside the caption: the substitute for Tahoma is wider, and a
// clipped caption is worse than a button without its picture.
void setGlyph(QPushButton *button, const QIcon &icon)
{
    button->setIcon(icon);
    if (button->sizeHint().width() > button->width())
        button->setIcon(QIcon());
}

} // namespace

TfrmMain::TfrmMain(QWidget *parent)
    : QMainWindow(parent,
                  Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                          | Qt::WindowCloseButtonHint),
      AdvOfficeHint1(new OfficeHint(this)), ui(new Ui::TfrmMain),
      m_pagerTabs(new QButtonGroup(this))
{
    ui->setupUi(this);
    setFixedSize(690, 465);

    // The pager's style sheet first: it repolishes the pages, and the labels below are sized
    // in their final fonts.
    setUpPager();

    QFont windowFont = font();
    windowFont.setPixelSize(WindowFontPixels);
    setFont(windowFont);
    applyPixelSizes(this);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(244, 249, 253));
    setPalette(pal);
    setAutoFillBackground(true);

    // Links and the short descriptions take the width of their text; the two long descriptions
    // wrap inside the box the layout gives them.
    for (LinkLabel *link : {ui->lblDisciplins, ui->lblFakultets, ui->lblKafedri, ui->lblSpecials,
                            ui->lblPrepods, ui->Label3}) {
        link->adjustSize();
        connect(link, &LinkLabel::mouseEntered, this, &TfrmMain::lblDisciplinsMouseEnter);
        connect(link, &LinkLabel::mouseLeft, this, &TfrmMain::lblDisciplinsMouseLeave);
    }
    for (QLabel *note : {ui->lblDisciplinsNote, ui->lblFakultetsNote, ui->lblKafedriNote})
        note->adjustSize();
    // The run of blanks in each long description breaks it after its first clause in Tahoma; the
    // substitute font is a few pixels wider, so the box grows to keep that break.
    for (QLabel *note : {ui->lblSpecialsNote, ui->lblPrepodsNote}) {
        const QString firstLine = note->text().split(QRegularExpression(u" {5,}"_qs)).constFirst();
        const int needed = note->fontMetrics().horizontalAdvance(firstLine) + 1;
        if (needed > note->width())
            note->resize(needed, note->height());
    }
    for (QLabel *line : {ui->Label1, ui->Label9, ui->Label10, ui->Label11, ui->Label14, ui->Label13,
                         ui->Label12}) {
        if (line->sizeHint().width() > line->width())
            line->resize(line->sizeHint().width(), line->height());
    }
    setUpPictures();

    connectHandler(ui->lblDisciplins, &LinkLabel::clicked, this, &TfrmMain::lblDisciplinsClick);
    connectHandler(ui->lblFakultets, &LinkLabel::clicked, this, &TfrmMain::lblFakultetsClick);
    connectHandler(ui->lblKafedri, &LinkLabel::clicked, this, &TfrmMain::lblKafedriClick);
    connectHandler(ui->lblSpecials, &LinkLabel::clicked, this, &TfrmMain::lblSpecialsClick);
    connectHandler(ui->lblPrepods, &LinkLabel::clicked, this, &TfrmMain::lblPrepodsClick);
    connectHandler(ui->Label3, &LinkLabel::clicked, this, &TfrmMain::Label3Click);
    connectHandler(ui->PngBitBtn1, &QPushButton::clicked, this, &TfrmMain::PngBitBtn1Click);
    connectHandler(ui->PngBitBtn2, &QPushButton::clicked, this, &TfrmMain::PngBitBtn2Click);
    connectHandler(ui->PngBitBtn3, &QPushButton::clicked, this, &TfrmMain::PngBitBtn3Click);

    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(0, 0), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

TfrmMain::~TfrmMain() = default;

void TfrmMain::setUpPictures()
{
    const qreal ratio = devicePixelRatioF();
    ui->Image1->setPixmap(renderSvg(picture(u"header"), ui->Image1->size(), ratio));
    ui->AdvOfficeImage2->setPixmap(renderSvg(picture(u"logo"), QSize(48, 48), ratio));
    ui->Image3->setPixmap(renderSvg(picture(u"about"), ui->Image3->size(), ratio));

    const struct
    {
        QLabel *label;
        const char16_t *theme;
        const char16_t *fallback;
    } icons[] = {
            {ui->imgDisciplins, u"accessories-dictionary", u"link_disciplins"},
            {ui->imgFakultets, u"go-home", u"link_fakultets"},
            {ui->imgKafedri, u"system-users", u"link_kafedri"},
            {ui->imgSpecials, u"applications-science", u"link_specials"},
            {ui->imgPrepods, u"avatar-default", u"link_prepods"},
            {ui->imgUch_plan, u"x-office-calendar", u"link_uch_plan"},
    };
    for (const auto &icon : icons) {
        icon.label->setPixmap(
                themedIcon(QString::fromUtf16(icon.theme), icon.fallback).pixmap(QSize(20, 20)));
    }

    const QIcon report = themedIcon(u"document-print-preview"_qs, u"report");
    setGlyph(ui->PngBitBtn1, report);
    setGlyph(ui->PngBitBtn2, report);
    setGlyph(ui->PngBitBtn3, themedIcon(u"help-contents"_qs, u"manual"));
}

// The page control: a strip of tabs, 130 pixels across, beside the stack of pages. Captions stay
// horizontal under their pictures, which QTabWidget's West position cannot do.
void TfrmMain::setUpPager()
{
    const struct
    {
        QToolButton *tab;
        const char16_t *picture;
    } tabs[] = {
            {ui->AdvOfficePager11Tab, u"tab_manage"},
            {ui->AdvOfficePager13Tab, u"tab_reports"},
            {ui->AdvOfficePager12Tab, u"tab_about"},
    };
    for (int page = 0; page < int(std::size(tabs)); ++page) {
        tabs[page].tab->setIcon(QIcon(picture(tabs[page].picture)));
        m_pagerTabs->addButton(tabs[page].tab, page);
    }
    m_pagerTabs->setExclusive(true);
    connect(m_pagerTabs, &QButtonGroup::idToggled, this, [this](int page, bool checked) {
        if (checked)
            ui->AdvOfficePager1Pages->setCurrentIndex(page);
    });

    ui->AdvOfficePager1->setStyleSheet(
            u"QFrame#AdvOfficePager1 { background: qlineargradient(x1:0, y1:0, x2:1, y2:0,"
            " stop:0 #dde9f6, stop:1 #cbdcf0); }"
            "QToolButton { border: 1px solid transparent; border-radius: 3px; padding: 2px;"
            " color: #1e395b; background: transparent; }"
            "QToolButton:hover { background: rgba(255, 255, 255, 120); border-color: #a9c4e4; }"
            "QToolButton:checked { background: rgb(233, 241, 250); border-color: #8db2e3; }"
            "QStackedWidget#AdvOfficePager1Pages { border: 1px solid #8db2e3; }"_qs);

    ui->AdvOfficePager11Tab->setChecked(true);
    ui->AdvOfficePager1Pages->setCurrentIndex(0);
}

void TfrmMain::bindData()
{
    TDataModule1 *dm = DataModule1;
    ui->DBLookupComboBox2->setListSource(dm->SpecialsSource);
    ui->DBLookupComboBox1->setListSource(dm->GrupsSource);
    ui->DBLookupComboBox3->setListSource(dm->PrepodsSource);
}

void TfrmMain::lblDisciplinsMouseEnter(LinkLabel *sender)
{
    QFont font = sender->font();
    font.setBold(true);
    font.setUnderline(true);
    sender->setFont(font);
}

void TfrmMain::lblDisciplinsMouseLeave(LinkLabel *sender)
{
    QFont font = sender->font();
    font.setBold(true);
    font.setUnderline(false);
    sender->setFont(font);
}

// The windows of the other units are opened from here once they exist.
void TfrmMain::lblDisciplinsClick()
{
    frmDisciplins->exec();
}

void TfrmMain::lblFakultetsClick()
{
    frmFakultets->exec();
}

void TfrmMain::lblKafedriClick()
{
    frmKafedri->exec();
}

void TfrmMain::lblSpecialsClick()
{
    frmSpecials->exec();
}

void TfrmMain::lblPrepodsClick()
{
    frmPrepods2->exec();
}

// A report request may have left Uch_plan on a few rows: the curriculum always starts on all.
// A failed reopen ends the handler before the window is shown.
void TfrmMain::Label3Click()
{
    Dataset *plan = DataModule1->Uch_plan;
    plan->close();
    plan->clearSql();
    plan->addSql(u"SELECT *"_qs);
    plan->addSql(u"FROM Uch_plan"_qs);
    plan->open();
    frmUch_plan->exec();
}

// The group alone decides the rows; the specialty must still be chosen. Checked in this order:
// semester, group, specialty.
void TfrmMain::PngBitBtn1Click()
{
    if (ui->ComboBox1->currentText().isEmpty() || !ui->DBLookupComboBox1->isChosen()
        || !ui->DBLookupComboBox2->isChosen()) {
        Messages::warning(this, u"Необходимо выбрать Семестр, Специальность и Группу"_qs);
        return;
    }
    Dataset *plan = DataModule1->Uch_plan;
    PlanQueries::openGroupSemester(plan, ui->ComboBox1->currentText().toInt(),
                                   ui->DBLookupComboBox1->keyValue());
    if (plan->isEmpty()) {
        Messages::information(this, u"Данные соответствующие запросу не найдены"_qs);
        return;
    }
    showReport(*DataModule1->frxUch_plan_sem, this);
}

// The chooser keeps its key when a later search leaves the teacher out of Prepods: the request
// still goes by that key.
void TfrmMain::PngBitBtn2Click()
{
    if (!ui->DBLookupComboBox3->isChosen()) {
        Messages::warning(this, u"Необходимо выбрать Преподавателя"_qs);
        return;
    }
    Dataset *plan = DataModule1->Uch_plan;
    PlanQueries::openTeacher(plan, ui->DBLookupComboBox3->keyValue());
    if (plan->isEmpty()) {
        Messages::information(this, u"Данные соответствующие запросу не найдены"_qs);
        return;
    }
    showReport(*DataModule1->frxIndivid_plan, this);
}

// The desktop opens the manual in its own viewer; a missing file or viewer is not reported.
void TfrmMain::PngBitBtn3Click()
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(QDir::current().filePath(u"Manual.chm"_qs)));
}
