#include "editors/EditorDialog.h"

#include "controls/DBEdit.h"
#include "controls/Guard.h"
#include "controls/Messages.h"
#include "data/Dataset.h"

#include <QAbstractButton>
#include <QKeyEvent>

TEditorDialog::TEditorDialog(QWidget *parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                      | Qt::WindowCloseButtonHint)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(244, 249, 253));
    setPalette(pal);
    setAutoFillBackground(true);
}

void TEditorDialog::finishSetup(QAbstractButton *closeButton)
{
    // The layouts were made for Tahoma 8 pt at 96 dpi, that is 11 px: in pixels the text keeps
    // its size whatever the screen's dpi.
    QFont windowFont = font();
    windowFont.setPixelSize(11);
    setFont(windowFont);
    setFixedSize(size());
    m_closeButton = closeButton;
}

void TEditorDialog::confirmDelete(Dataset *dataset)
{
    if (!Messages::confirm(this, QStringLiteral("Удалить запись?")))
        return;
    dataset->deleteRecord();
}

bool TEditorDialog::commitEditors(std::initializer_list<DBEdit *> editors)
{
    for (DBEdit *editor : editors) {
        if (!editor->commit())
            return false;
    }
    return true;
}

void TEditorDialog::postIfModified(Dataset *dataset, std::initializer_list<DBEdit *> editors)
{
    // A typed text reaches its field only when the editor writes it, and only then does the
    // dataset count as modified.
    if (!commitEditors(editors))
        return;
    if (dataset->isModified())
        dataset->post();
}

void TEditorDialog::warnNotFilled()
{
    Messages::warning(this, QStringLiteral("Необходимо заполнить все поля"));
}

void TEditorDialog::done(int result)
{
    // The button and Esc close through close(), the close box through closeEvent(): all of them
    // end here once, while the window is still visible.
    if (isVisible())
        runGuarded(this, [this] { FormClose(); });
    QDialog::done(result);
}

void TEditorDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && m_closeButton) {
        m_closeButton->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
