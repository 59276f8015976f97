/*
 * Shows a load chart in a scrolled view and sums it up in words. LoadChart supplies the geometry,
 * the judgement of each entry and the drawing; the view keeps its own chart and passes it on with
 * its current rectangle. LoadChartWindow::setChart() is the entry point: it fills the view, then
 * sizes it, then counts the entries for the summary.
 */
#include "teachers/LoadChartWindow.h"

#include "reports/ValueFormat.h"
#include "ui_LoadChartWindow.h"

#include <QPainter>

using namespace Qt::Literals::StringLiterals;

LoadChartView::LoadChartView(QWidget *parent) : QWidget(parent)
{
    setBackgroundRole(QPalette::Base);
    // The ground is filled with the base colour before paintEvent(), which draws only the chart.
    setAutoFillBackground(true);
    setAccessibleName(u"Диаграмма нагрузки"_s);
}

void LoadChartView::setChart(LoadChart::Chart chart)
{
    m_chart = std::move(chart);
    QStringList lines;
    for (const LoadChart::Entry &entry : m_chart.entries) {
        QString standing;
        switch (LoadChart::standing(entry, m_chart)) {
        case LoadChart::Standing::Within:
            standing = u"в пределах"_s;
            break;
        case LoadChart::Standing::NoPlan:
            standing = u"ставка не задана"_s;
            break;
        case LoadChart::Standing::Over:
            standing = u"перегрузка"_s;
            break;
        case LoadChart::Standing::Under:
            standing = u"недогрузка"_s;
            break;
        }
        lines << u"%1: %2 ч из %3, %4"_s.arg(entry.name, Reports::plainText(entry.load),
                                             Reports::plainText(entry.planned), standing);
    }
    setAccessibleDescription(lines.join(u"; "_s));
    // The preferred size depends on the number of entries, so the layout has to ask for it again;
    // the repaint is requested separately.
    updateGeometry();
    update();
}

int LoadChartView::heightForWidth(int width) const
{
    const QSizeF natural = LoadChart::naturalSize(int(m_chart.entries.size()));
    // Scales the height with the width, but never below half. For a natural size of 800 by 300, a
    // width of 1200 gives 450, while 200 gives 150 and not 75.
    return int(natural.height() * std::max(0.5, width / natural.width()));
}

QSize LoadChartView::sizeHint() const
{
    const QSizeF natural = LoadChart::naturalSize(int(m_chart.entries.size()));
    return natural.toSize();
}

LoadChart::Layout LoadChartView::chartLayout() const
{
    // Takes the same chart and rectangle as paintEvent(), so the parts match what is drawn.
    return LoadChart::layout(m_chart, QRectF(rect()));
}

void LoadChartView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    LoadChart::paint(painter, m_chart, QRectF(rect()));
}

LoadChartWindow::LoadChartWindow(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::LoadChartWindow>())
{
    ui->setupUi(this);
    connect(ui->buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Defined here, where Ui::LoadChartWindow is a complete type, as the unique_ptr needs to delete
// it.
LoadChartWindow::~LoadChartWindow() = default;

LoadChartView *LoadChartWindow::view() const
{
    return ui->chartView;
}

void LoadChartWindow::setChart(const LoadChart::Chart &chart)
{
    setWindowTitle(chart.title);
    ui->chartView->setChart(chart);
    // Must follow the view's setChart(), since heightForWidth() counts the entries the view holds.
    ui->chartView->setMinimumHeight(ui->chartView->heightForWidth(ui->chartScroll->width()));
    // Entries within limits or without a plan count only in the total: of 10 teachers with 2 over
    // and 3 under, the other 5 are not mentioned.
    int over = 0, under = 0;
    for (const LoadChart::Entry &entry : chart.entries) {
        const LoadChart::Standing standing = LoadChart::standing(entry, chart);
        over += standing == LoadChart::Standing::Over ? 1 : 0;
        under += standing == LoadChart::Standing::Under ? 1 : 0;
    }
    ui->summaryLabel->setText(
            u"Преподавателей: %1; с перегрузкой: %2; с недогрузкой: %3."_s.arg(chart.entries.size())
                    .arg(over)
                    .arg(under));
}
