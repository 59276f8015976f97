#pragma once

#include <QDialog>
#include <QList>

class FieldEdit;
class Dataset;
class QAbstractButton;

// What every editing window of the program shares: a fixed client area in the program's
// background colour, a title bar with the close box only, no default button, Esc pressing the
// window's "Закрыть", and aboutToClose run exactly once for every way the window closes (the
// button, Esc, the close box, a close() from a handler). Closing only hides the window; its
// controls keep their state for the next time it is shown.
//
// A window lays itself out (setupUi) in its constructor and then calls finishSetup().
class EditingWindow : public QDialog
{
    Q_OBJECT

public:
    // Runs as the window closes, by any means, while it is still visible; a data-layer error it
    // raises is shown and the window closes all the same. Nothing by default.
    virtual void aboutToClose();

protected:
    explicit EditingWindow(QWidget *parent);

    // Call once the layout is set up: fixes the client area at the current size, sets the
    // window's font, turns off every push button's autoDefault and names the button that Esc
    // presses.
    void finishSetup(QAbstractButton *closeButton);

    // Asks "Удалить запись?" and deletes the current row of dataset on OK only.
    void confirmDelete(Dataset *dataset);
    // Writes the editors' typed text into their fields, in order. False when one refused its text
    // (the editor has reported it); the later editors are then left alone.
    static bool commitEditors(const QList<FieldEdit *> &editors);
    // Writes the editors' text, then posts dataset if that left it modified. False when an editor
    // refused its text; a refused post throws.
    static bool postIfModified(Dataset *dataset, const QList<FieldEdit *> &editors);
    // The warning of a failed required-field check.
    void warnNotFilled();

    void done(int result) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QAbstractButton *m_closeButton = nullptr;
};
