#include "app/ContextHelp.h"

#include "app/HelpWindow.h"

#include <QApplication>
#include <QKeyEvent>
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
    m_window.showPage(page);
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
