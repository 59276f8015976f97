#pragma once

#include "reporting/LoadChart.h"

#include <QDialog>
#include <QWidget>

#include <memory>

namespace Ui {
class LoadChartWindow;
}

// The chart of the teachers' load against their planned hours (reporting/LoadChart), drawn to
// the view's width; as tall as its rows need, scrolled when taller than the window.
class LoadChartView : public QWidget
{
    Q_OBJECT

public:
    explicit LoadChartView(QWidget *parent = nullptr);

    void setChart(LoadChart::Chart chart);
    const LoadChart::Chart &chart() const { return m_chart; }
    // Where the chart's parts lie in the view as it is now.
    LoadChart::Layout chartLayout() const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    LoadChart::Chart m_chart;
};

// The window of the chart, opened from the Reports page. Beside the drawing it says in words how
// many teachers are over- and under-loaded, and the view's accessible description lists each
// teacher's hours, for screen readers.
class LoadChartWindow : public QDialog
{
    Q_OBJECT

public:
    explicit LoadChartWindow(QWidget *parent = nullptr);
    ~LoadChartWindow() override;

    void setChart(const LoadChart::Chart &chart);
    LoadChartView *view() const;

private:
    std::unique_ptr<Ui::LoadChartWindow> ui;
};
