#include "common/AccessibleNames.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace {

// Marks the combo boxes named here: only they get the interface below.
constexpr char NamedByLabel[] = "orventaNamedByLabel";

// Qt's own interface of a combo box gives its current text as its name on Linux, whatever the
// accessible name. This one gives the name, with the current text as its value, the popup list
// as its child and the actions to open and close it, as Qt's does.
class ChooserAccessible : public QAccessibleWidget
{
public:
    explicit ChooserAccessible(QComboBox *chooser)
        : QAccessibleWidget(chooser, QAccessible::ComboBox)
    { }

    QComboBox *chooser() const { return static_cast<QComboBox *>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && !chooser()->accessibleName().isEmpty())
            return chooser()->accessibleName();
        if (t == QAccessible::Value)
            return chooser()->isEditable() ? chooser()->lineEdit()->text()
                                           : chooser()->currentText();
        return QAccessibleWidget::text(t);
    }

    int childCount() const override { return chooser()->view() ? 1 : 0; }
    QAccessibleInterface *child(int index) const override
    {
        return index == 0 && chooser()->view()
                ? QAccessible::queryAccessibleInterface(chooser()->view())
                : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child && chooser()->view() && child->object() == chooser()->view() ? 0 : -1;
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        const bool open = chooser()->view() && chooser()->view()->isVisible();
        s.expandable = true;
        s.expanded = open;
        s.collapsed = !open;
        return s;
    }

    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    QString localizedActionDescription(const QString &action) const override
    {
        return action == showMenuAction() || action == pressAction()
                ? QStringLiteral("Открыть список")
                : QString();
    }
    void doAction(const QString &action) override
    {
        if (action != showMenuAction() && action != pressAction())
            return;
        if (chooser()->view() && chooser()->view()->isVisible())
            chooser()->hidePopup();
        else
            chooser()->showPopup();
    }
};

QAccessibleInterface *chooserFactory(const QString &, QObject *object)
{
    auto *chooser = qobject_cast<QComboBox *>(object);
    if (chooser && chooser->property(NamedByLabel).toBool())
        return new ChooserAccessible(chooser);
    return nullptr;
}

} // namespace

QString nameOfLabel(QString text)
{
    // "&&" is a literal ampersand; a single one marks the shortcut.
    text.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    text.remove(u'&');
    text.replace(u'\x01', u'&');
    text = text.trimmed();
    if (text.endsWith(u':'))
        text.chop(1);
    return text.trimmed();
}

void nameChoosersByTheirLabels(QWidget *window)
{
    static const bool installed = [] {
        QAccessible::installFactory(chooserFactory);
        return true;
    }();
    Q_UNUSED(installed);
    for (const QLabel *label : window->findChildren<QLabel *>()) {
        auto *chooser = qobject_cast<QComboBox *>(label->buddy());
        if (!chooser || !chooser->accessibleName().isEmpty())
            continue;
        chooser->setProperty(NamedByLabel, true);
        chooser->setAccessibleName(nameOfLabel(label->text()));
        // Qt made the combo box's interface as it was built (every change of it asks for one):
        // the one of Qt's is dropped for this one.
        QAccessibleInterface *made = QAccessible::queryAccessibleInterface(chooser);
        if (made && !dynamic_cast<ChooserAccessible *>(made))
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    }
}
