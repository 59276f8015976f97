#include "controls/SearchableComboBox.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QKeyEvent>
#include <QListView>
#include <QPointer>
#include <QProxyStyle>

namespace {

QString folded(const QString &text)
{
    QString result = text.toCaseFolded();
    result.replace(u'ё', u'е');
    return result;
}

// The next key comes soon enough after the last to be typed on to the same text.
bool typingOn(const QElapsedTimer &sinceTyped)
{
    return sinceTyped.isValid() && sinceTyped.elapsed() <= QApplication::keyboardInputInterval();
}

// The text typed so far, the key's text added; started anew after a pause.
QString typeOn(QString &typed, QElapsedTimer &sinceTyped, const QString &key)
{
    if (typingOn(sinceTyped))
        typed += key;
    else
        typed = key;
    sinceTyped.start();
    return typed;
}

// The list of the open box: typing moves its current item in the same way.
class TypeAheadListView : public QListView
{
public:
    using QListView::QListView;

    void keyboardSearch(const QString &search) override
    {
        const int row
                = SearchableComboBox::findTyped(model(), typeOn(m_typed, m_sinceTyped, search));
        if (row < 0)
            return;
        const QModelIndex index = model()->index(row, modelColumn(), rootIndex());
        setCurrentIndex(index);
        scrollTo(index);
    }

private:
    QString m_typed;
    QElapsedTimer m_sinceTyped;
};

// Styles that open a drop-down over its box (Fusion among them) show every item, as tall as the
// screen: the list is to scroll after MaxVisibleItems lines instead.
class ScrolledListStyle : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_ComboBox_Popup)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

SearchableComboBox::SearchableComboBox(QWidget *parent) : QComboBox(parent)
{
    // One for all boxes, kept as long as the application: a box's popup still asks its style
    // while the box is being destroyed.
    static QPointer<ScrolledListStyle> scrolledList;
    if (!scrolledList) {
        scrolledList = new ScrolledListStyle;
        scrolledList->setParent(qApp);
    }
    setStyle(scrolledList);
    auto *list = new TypeAheadListView(this);
    // Lists of thousands of teachers: one row height for all items.
    list->setUniformItemSizes(true);
    setView(list);
    setMaxVisibleItems(MaxVisibleItems);
}

int SearchableComboBox::findTyped(const QAbstractItemModel *model, const QString &typed)
{
    const QString needle = folded(typed);
    if (!model || needle.isEmpty())
        return -1;
    int holding = -1;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QString text = folded(model->index(row, 0).data(Qt::DisplayRole).toString());
        if (text.startsWith(needle))
            return row;
        if (holding < 0 && text.contains(needle))
            holding = row;
    }
    return holding;
}

void SearchableComboBox::keyPressEvent(QKeyEvent *event)
{
    const QString key = event->text();
    const bool continuing = typingOn(m_sinceTyped);
    const bool typing = !isEditable() && !key.isEmpty() && key.at(0).isPrint()
            && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            // A space starts no name: it opens the list, as in every drop-down.
            && (continuing || !key.at(0).isSpace());
    if (!typing) {
        QComboBox::keyPressEvent(event);
        return;
    }
    event->accept();
    const int row = findTyped(model(), typeOn(m_typed, m_sinceTyped, key));
    if (row < 0 || row == currentIndex())
        return;
    setCurrentIndex(row);
    emit activated(row);
}
