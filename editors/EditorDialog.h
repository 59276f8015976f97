#pragma once

#include <QDialog>

#include <initializer_list>

class DBEdit;
class Dataset;
class QAbstractButton;

// What every reference-data window shares: a fixed client area in the program's background
// colour, a title bar with the close box only, no default button, Esc pressing the window's
// "Закрыть", and FormClose run exactly once for every way the window closes (the button, Esc,
// the close box). Closing only hides the window; its controls keep their state.
class TEditorDialog : public QDialog
{
    Q_OBJECT

public:
    // Runs as the window closes, by any means: drops what the window left pending.
    virtual void FormClose() = 0;

protected:
    explicit TEditorDialog(QWidget *parent);

    // Call once the layout is set up: fixes the client area at the current size and names the
    // button that Esc presses.
    void finishSetup(QAbstractButton *closeButton);

    // Asks "Удалить запись?" and deletes the current row of dataset on OK only.
    void confirmDelete(Dataset *dataset);
    // Writes the editors' typed text into their fields, in order. False when one refused its text
    // (the editor has reported it); the later editors are then left alone.
    static bool commitEditors(std::initializer_list<DBEdit *> editors);
    // Writes the editors' text, then posts dataset if that left it modified; else nothing.
    static void postIfModified(Dataset *dataset, std::initializer_list<DBEdit *> editors);
    // The warning of a failed required-field check.
    void warnNotFilled();

    void done(int result) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QAbstractButton *m_closeButton = nullptr;
};
