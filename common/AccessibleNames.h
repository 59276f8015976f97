#pragma once

#include <QString>

class QWidget;

// A label's text as the name of what it labels: without the shortcut's ampersand ("&&" stays a
// literal one), the blanks around it and the closing colon ("&Семестр:" -> "Семестр").
QString nameOfLabel(QString text);

// A combo box tells a screen reader its current value as its name unless it has a name of its
// own. This names every combo box of the window that has none by the text of the label whose
// buddy it is, without the shortcut's ampersand and the closing colon ("Семестр:" -> "Семестр").
// Called once the window's widgets and their buddies are set up.
void nameChoosersByTheirLabels(QWidget *window);
