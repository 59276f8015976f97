/*
 * Shows the manual's resource pages in a text browser next to a contents tree built once, in the
 * constructor. Buttons, shortcuts, tree entries and showPage() all just move the browser; its
 * sourceChanged signal then leads to pageChanged(), which sets the title and marks the matching
 * entry. Pages are named throughout as file plus optional anchor: pageUrl() turns such a name into
 * a URL and pageOf() turns it back, and the tree keeps the same form in Qt::UserRole.
 */
#include "app/HelpWindow.h"
#include "ui_HelpWindow.h"

#include <QFile>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QShortcut>

namespace {

// The browser needs the qrc: URL form; QFile in fillContents() reaches the same resource folder as
// ":/manual/".
const QString ManualRoot = QStringLiteral("qrc:/manual/");
const QString FirstPage = QStringLiteral("index.html");

// The page part of a manual URL with its anchor: "teachers.html#card".
QString pageOf(const QUrl &url)
{
    // For "qrc:/manual/teachers.html#card" the path is "/manual/teachers.html"; the part after the
    // last slash is kept and "#card" is put back. Without a slash lastIndexOf() gives -1, and
    // mid(0) keeps the whole path.
    const QString path = url.path();
    QString page = path.mid(path.lastIndexOf(u'/') + 1);
    if (url.hasFragment())
        page += u'#' + url.fragment();
    return page;
}

} // namespace

HelpWindow::HelpWindow(QWidget *parent) : QWidget(parent, Qt::Window), ui(new Ui::HelpWindow)
{
    ui->setupUi(this);
    // Open beside the main window, it must not keep the program running once that is closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    ui->splitter->setStretchFactor(1, 1);
    ui->splitter->setSizes({250, 650});
    ui->backButton->setIcon(QIcon::fromTheme(QStringLiteral("go-previous")));
    ui->forwardButton->setIcon(QIcon::fromTheme(QStringLiteral("go-next")));
    ui->contentsButton->setIcon(QIcon::fromTheme(QStringLiteral("go-home")));
    ui->closeButton->setIcon(QIcon::fromTheme(QStringLiteral("window-close")));
    // No page has been visited yet; later the browser's availability signals set both buttons.
    ui->backButton->setEnabled(false);
    ui->forwardButton->setEnabled(false);

    connect(ui->backButton, &QToolButton::clicked, this, &HelpWindow::goBack);
    connect(ui->forwardButton, &QToolButton::clicked, this, &HelpWindow::goForward);
    connect(ui->contentsButton, &QToolButton::clicked, this, &HelpWindow::goToContents);
    connect(ui->closeButton, &QToolButton::clicked, this, &HelpWindow::close);
    connect(ui->pageView, &QTextBrowser::backwardAvailable, ui->backButton,
            &QToolButton::setEnabled);
    connect(ui->pageView, &QTextBrowser::forwardAvailable, ui->forwardButton,
            &QToolButton::setEnabled);
    connect(ui->pageView, &QTextBrowser::sourceChanged, this, &HelpWindow::pageChanged);
    // One user action can send both signals, for instance a double click. openContentsItem()
    // ignores an entry whose page is already shown, so the second does no harm.
    connect(ui->contentsTree, &QTreeWidget::itemActivated, this, &HelpWindow::openContentsItem);
    connect(ui->contentsTree, &QTreeWidget::itemClicked, this, &HelpWindow::openContentsItem);
    auto *back = new QShortcut(QKeySequence::Back, this);
    connect(back, &QShortcut::activated, this, &HelpWindow::goBack);
    auto *forward = new QShortcut(QKeySequence::Forward, this);
    connect(forward, &QShortcut::activated, this, &HelpWindow::goForward);

    fillContents();
}

HelpWindow::~HelpWindow() = default;

QUrl HelpWindow::pageUrl(const QString &page)
{
    return QUrl(ManualRoot + (page.isEmpty() ? FirstPage : page));
}

void HelpWindow::showPage(const QString &page)
{
    // show() alone would leave a minimized window minimized.
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
    // Shown first, so that the anchor is scrolled to in the window's real size; again for the
    // page already shown, where setSource() changes nothing.
    const QUrl url = pageUrl(page);
    ui->pageView->setSource(url);
    if (url.hasFragment())
        ui->pageView->scrollToAnchor(url.fragment());
}

QString HelpWindow::currentPage() const
{
    return ui->pageView->source().isEmpty() ? QString() : pageOf(ui->pageView->source());
}

void HelpWindow::goBack()
{
    ui->pageView->backward();
}

void HelpWindow::goForward()
{
    ui->pageView->forward();
}

void HelpWindow::goToContents()
{
    ui->pageView->setSource(pageUrl(FirstPage));
}

void HelpWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Closing hides the window without deleting it, as WA_DeleteOnClose is not set here; the
        // page and the history remain for the next showPage().
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The title follows the page; the contents mark the entry of the page and anchor shown, or of
// the page alone.
void HelpWindow::pageChanged(const QUrl &url)
{
    const QString title = ui->pageView->documentTitle();
    setWindowTitle(title.isEmpty() ? QStringLiteral("Руководство пользователя")
                                   : QStringLiteral("Руководство пользователя — ") + title);
    const QString page = pageOf(url);
    const QString pageOnly = pageOf(url.adjusted(QUrl::RemoveFragment));
    QTreeWidgetItem *match = nullptr;
    // For "teachers.html#card" an entry "teachers.html" is kept as a fallback while the search
    // goes on; an exact entry replaces it and ends the search. Among several fallbacks the first
    // stays.
    for (QTreeWidgetItemIterator it(ui->contentsTree); *it; ++it) {
        const QString local = (*it)->data(0, Qt::UserRole).toString();
        if (local == page) {
            match = *it;
            break;
        }
        if (!match && local == pageOnly)
            match = *it;
    }
    // A page without an entry leaves the earlier mark in place.
    if (match) {
        const QSignalBlocker blocker(ui->contentsTree);
        ui->contentsTree->setCurrentItem(match);
    }
}

void HelpWindow::openContentsItem(QTreeWidgetItem *item)
{
    const QString local = item->data(0, Qt::UserRole).toString();
    // An entry with no page, such as a bare heading, opens nothing.
    if (!local.isEmpty() && local != currentPage())
        ui->pageView->setSource(pageUrl(local));
}

// Manual.hhc: nested <UL> lists whose <OBJECT type="text/sitemap"> entries carry a "Name" and a
// "Local" (page and anchor) parameter.
void HelpWindow::fillContents()
{
    QFile file(QStringLiteral(":/manual/Manual.hhc"));
    // Without the contents file the tree stays empty, but pages can still be shown.
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QString text = QString::fromUtf8(file.readAll());
    // Tokens come in document order. Group 1 is "/" for a closing list tag, group 2 the body of an
    // entry; the lazy match ends at the nearest </OBJECT>, and the dot option lets a body span
    // several lines.
    static const QRegularExpression token(
            uR"re(<(/?)UL>|<OBJECT type="text/sitemap">(.*?)</OBJECT>)re"_qs,
            QRegularExpression::CaseInsensitiveOption
                    | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression name(uR"re(<param name="Name" value="([^"]*)">)re"_qs,
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression local(uR"re(<param name="Local" value="([^"]*)">)re"_qs,
                                          QRegularExpression::CaseInsensitiveOption);

    // Traced for <UL> A <UL> B </UL> C </UL>: the first list pushes nothing and A is top-level;
    // the second pushes A, so B becomes its child; its end pops A, and C is top-level again.
    QList<QTreeWidgetItem *> parents; // the last item of each open list above the current one
    QTreeWidgetItem *last = nullptr;
    int depth = 0;
    for (auto it = token.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // Group 2 is also empty for an entry with no body, so the tag text is checked as well.
        if (match.capturedLength(2) == 0
            && match.captured(0).contains(u"UL", Qt::CaseInsensitive)) {
            if (match.captured(1).isEmpty()) {
                ++depth;
                // A nested list that opens before any entry pushes null, which keeps push and pop
                // paired; its entries then go to the top level.
                if (depth > 1)
                    parents.append(last);
            } else {
                --depth;
                // Mirrors the push: a depth still at least 1 means that the list just closed was a
                // nested one.
                if (!parents.isEmpty() && depth >= 1)
                    parents.removeLast();
            }
            continue;
        }
        const QString body = match.captured(2);
        QTreeWidgetItem *parent = parents.isEmpty() ? nullptr : parents.constLast();
        auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(ui->contentsTree);
        // A missing parameter gives an empty string, not an error.
        item->setText(0, name.match(body).captured(1));
        item->setData(0, Qt::UserRole, local.match(body).captured(1));
        last = item;
    }
    ui->contentsTree->expandAll();
}
