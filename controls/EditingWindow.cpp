#include "controls/EditingWindow.h"

#include "common/Guard.h"
#include "common/Messages.h"
#include "controls/FieldEdit.h"
#include "data/Dataset.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPushButton>

EditingWindow::EditingWindow(QWidget *parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                      | Qt::WindowCloseButtonHint)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(244, 249, 253));
    setPalette(pal);
    setAutoFillBackground(true);
}

void EditingWindow::aboutToClose() { }

void EditingWindow::finishSetup(QAbstractButton *closeButton)
{
    // The layouts were made for Tahoma 8 pt at 96 dpi, that is 11 px: in pixels the text keeps
    // its size whatever the screen's dpi.
    QFont windowFont = font();
    windowFont.setPixelSize(11);
    setFont(windowFont);
    setFixedSize(size());
    // Enter belongs to the focused control: no button of these windows presses itself on it.
    const QList<QPushButton *> buttons = findChildren<QPushButton *>();
    for (QPushButton *button : buttons)
        button->setAutoDefault(false);
    m_closeButton = closeButton;
}

void EditingWindow::confirmDelete(Dataset *dataset)
{
    if (!Messages::confirm(this, QStringLiteral("Удалить запись?")))
        return;
    dataset->deleteRecord();
}

bool EditingWindow::commitEditors(const QList<FieldEdit *> &editors)
{
    for (FieldEdit *editor : editors) {
        if (!editor->commit())
            return false;
    }
    return true;
}

bool EditingWindow::postIfModified(Dataset *dataset, const QList<FieldEdit *> &editors)
{
    // A typed text reaches its field only when the editor writes it, and only then does the
    // dataset count as modified.
    if (!commitEditors(editors))
        return false;
    if (dataset->isModified())
        dataset->post();
    return true;
}

void EditingWindow::warnNotFilled()
{
    Messages::warning(this, QStringLiteral("Необходимо заполнить все поля"));
}

void EditingWindow::done(int result)
{
    // Every way of closing ends here once, while the window is still visible. A done() on a
    // window already hidden (a reject() from code) closes nothing and so runs nothing.
    if (isVisible())
        runGuarded(this, [this] { aboutToClose(); });
    QDialog::done(result);
}

void EditingWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Cancel) && m_closeButton) {
        m_closeButton->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
