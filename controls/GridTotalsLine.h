#pragma once

#include <QStringList>
#include <QVariant>
#include <QWidget>

class DatasetGrid;

// The line under a grid: a text of the window's at its left ("Показано 12 из 180") and, under
// each summed column, the sum of that column's field over the grid's rows (a row being edited
// with its pending values), right-aligned in the column and shown as the field shows a value.
// It follows the columns' widths, their hiding and the horizontal scroll. The sums are made again
// when painted or asked for after the rows or a row's values changed, not at each change.
class GridTotalsLine : public QWidget
{
    Q_OBJECT

public:
    explicit GridTotalsLine(DatasetGrid *grid, QWidget *parent = nullptr);

    // Numeric fields of the grid's columns.
    void setSummedFields(const QStringList &fieldNames);
    void setText(const QString &text);
    QString text() const { return m_text; }
    // The sum under a field's column as the line shows it; empty for a field not summed.
    QString sumText(const QString &fieldName) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void makeSums() const;
    void invalidate();

    DatasetGrid *m_grid;
    QStringList m_summed;
    QString m_text;
    mutable bool m_dirty = true;
    mutable QList<QString> m_sums; // by grid column; empty for a column not summed
};
