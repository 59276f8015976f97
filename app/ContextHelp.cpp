#include "app/ContextHelp.h"

#include "app/HelpWindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QStackedWidget>
#include <QWindow>

namespace {

// Which page explains which window: by object name (the main window's pages) or by class; the
// nearest ancestor of the focus widget that is named here decides.
struct Topic
{
    const char *name; // object name or class name
    const char16_t *page;
};

constexpr Topic Topics[] = {
        {"managePage", u"main.html#control"},
        {"reportsPage", u"main.html#reports"},
        {"aboutPage", u"main.html#about"},
        {"MainWindow", u"main.html"},
        {"StartDialog", u"start.html#database"},
        {"DisciplinesWindow", u"reference.html#names"},
        {"FacultiesWindow", u"reference.html#names"},
        {"DepartmentsWindow", u"reference.html#departments"},
        {"SpecialtiesWindow", u"reference.html#specialties"},
        {"AddGroupsDialog", u"reference.html#groups"},
        {"TeacherListWindow", u"teachers.html"},
        {"TeacherCardDialog", u"teachers.html#card"},
        {"LoadNormsDialog", u"curriculum.html#norms"},
        {"PlanImportDialog", u"curriculum.html#import"},
        {"SplitRowDialog", u"curriculum.html#split"},
        {"CurriculumWindow", u"curriculum.html"},
        {"ReportPreview", u"reports.html#preview"},
};

QString topicOf(const QObject *object)
{
    for (const Topic &topic : Topics) {
        if (object->objectName() == QLatin1String(topic.name) || object->inherits(topic.name))
            return QString::fromUtf16(topic.page);
    }
    return {};
}

} // namespace

ContextHelp::ContextHelp(HelpWindow &window, QObject *parent)
    : QObject(parent), m_window(window) { }

QString ContextHelp::pageFor(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        // Focus on the main window's tabs: the page they show.
        if (w->isWindow()) {
            if (const auto *pages = w->findChild<QStackedWidget *>(QStringLiteral("pageStack"))) {
                if (pages->currentWidget() && !pages->isAncestorOf(widget)) {
                    const QString page = topicOf(pages->currentWidget());
                    if (!page.isEmpty())
                        return page;
                }
            }
        }
        const QString page = topicOf(w);
        if (!page.isEmpty())
            return page;
    }
    return QStringLiteral("index.html");
}

void ContextHelp::showHelpFor(QWidget *widget)
{
    if (!widget)
        widget = QApplication::focusWidget();
    if (!widget)
        widget = QApplication::activeWindow();
    showPageAbove(pageFor(widget));
}

void ContextHelp::showContents()
{
    showPageAbove(QStringLiteral("index.html"));
}

// A modal window blocks every window but its own and those it is the transient parent of: the
// help window becomes one of those while it is open, so that it can be read and used there.
void ContextHelp::showPageAbove(const QString &page)
{
    QWidget *modal = QApplication::activeModalWidget();
    if (modal == &m_window)
        modal = nullptr;
    m_window.winId(); // its QWindow exists from here on
    if (modal)
        modal->winId();
    m_window.windowHandle()->setTransientParent(modal ? modal->windowHandle() : nullptr);
    if (modal)
        placeBeside(*modal);
    m_window.showPage(page);
}

QRect ContextHelp::placeFor(const QRect &help, const QRect &dialog, const QRect &screen)
{
    const int left = dialog.left() - screen.left();
    const int right = screen.right() - dialog.right();
    const int room = std::max(left, right);
    const int width = std::min(help.width(), std::max(room, MinimumWidth));
    const int height = std::min(help.height(), screen.height());
    QRect place(0, 0, width, height);
    // Beside the dialog where there is room; else as close to it as the screen allows.
    if (right >= left)
        place.moveLeft(std::min(dialog.right() + 1, screen.right() + 1 - width));
    else
        place.moveRight(std::max(dialog.left() - 1, screen.left() + width - 1));
    place.moveTop(std::clamp(dialog.top(), screen.top(), screen.bottom() + 1 - height));
    return place;
}

void ContextHelp::placeBeside(const QWidget &dialog)
{
    const QRect frame = m_window.frameGeometry();
    const QRect dialogFrame = dialog.frameGeometry();
    // Where the user put it, out of the dialog's way, it stays.
    if (m_window.isVisible() && !frame.intersects(dialogFrame))
        return;
    const QScreen *screen = dialog.screen();
    if (!screen)
        return;
    const QRect place = placeFor(frame, dialogFrame, screen->availableGeometry());
    // The frame around the window is as wide as it was.
    const QMargins margins(m_window.geometry().left() - frame.left(),
                           m_window.geometry().top() - frame.top(),
                           frame.right() - m_window.geometry().right(),
                           frame.bottom() - m_window.geometry().bottom());
    m_window.setGeometry(place - margins);
}

bool ContextHelp::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier) {
            auto *widget = qobject_cast<QWidget *>(watched);
            if (widget && widget->window() == &m_window)
                return true; // F1 in the help window: it is there already
            showHelpFor(widget);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
