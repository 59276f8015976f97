#include "common/Layouts.h"

#include <QLayout>
#include <QWidget>

void layOutNow(QWidget *window)
{
    // Parents before their children (findChildren lists them so): a layout places its widgets
    // within the rectangle its own widget was given a moment before. Windows of their own among
    // the children are left to their own showing.
    if (window->layout())
        window->layout()->activate();
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        if (widget->layout() && widget->window() == window)
            widget->layout()->activate();
    }
}
