#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>

#include <memory>

class QTreeWidgetItem;

namespace Ui {
class HelpWindow;
}

// The user manual inside the program: its HTML pages (the same that Manual.chm is compiled from,
// built into the program as resources under :/manual) in a browser beside their table of
// contents, which is read from the manual's contents file Manual.hhc. Links between pages,
// Back/Forward (Alt+Left/Right) and "Содержание" (the first page) work as in a web browser; Esc
// closes the window.
//
// A top-level window of its own, not modal: the user reads it beside the window it explains.
class HelpWindow : public QWidget
{
    Q_OBJECT

public:
    explicit HelpWindow(QWidget *parent = nullptr);
    ~HelpWindow() override;

    // "teachers.html#card": a page of the manual with an optional anchor.
    static QUrl pageUrl(const QString &page);

    // Shows the page (and anchor) in the browser, and the window, raised and active.
    void showPage(const QString &page);
    // The page shown, as "teachers.html#card"; empty before the first.
    QString currentPage() const;

    void goBack();
    void goForward();
    void goToContents();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void fillContents();
    void pageChanged(const QUrl &url);
    void openContentsItem(QTreeWidgetItem *item);

    std::unique_ptr<Ui::HelpWindow> ui;
};
