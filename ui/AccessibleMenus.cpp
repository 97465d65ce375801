#include "AccessibleMenus.h"

#include <QAccessible>
#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStyle>
#include <QTimer>

#include <algorithm>

namespace Accessibility {
namespace {

// The name a menu item gives assistive technology in place of its text (nameMenuItem).
constexpr char MenuItemNameProperty[] = "tintwellAccessibleName";

// How long a menu's name has before the focus moves on to its first item: time for a reader to
// take it up and begin to say it.
constexpr int MenuNameMilliseconds = 300;

// An item of one of the program's menus. As Qt presents one, except that its name can differ
// from the text it shows (a Copy Colour As item names its format before the code), and that it
// tells its shortcut as a key binding in the form readers parse (access key, path, shortcut).
class MenuItemInterface : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    explicit MenuItemInterface(QAction* action) : action_(action) {}

    bool isValid() const override { return action_ && owner(); }
    QObject* object() const override { return action_; }
    QWindow* window() const override
    {
        QWidget* menu = owner();
        return menu ? menu->window()->windowHandle() : nullptr;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    QAccessibleInterface* parent() const override
    {
        return QAccessible::queryAccessibleInterface(owner());
    }
    QAccessibleInterface* child(int index) const override
    {
        return index == 0 && action_ && action_->menu()
                   ? QAccessible::queryAccessibleInterface(action_->menu())
                   : nullptr;
    }
    int childCount() const override { return action_ && action_->menu() ? 1 : 0; }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child && action_ && action_->menu() && child->object() == action_->menu() ? 0 : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        QAccessibleInterface* submenu = child(0);
        return submenu && submenu->rect().contains(x, y) ? submenu : nullptr;
    }

    QAccessible::Role role() const override
    {
        return action_ && action_->isSeparator() ? QAccessible::Separator : QAccessible::MenuItem;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        QWidget* menu = owner();
        if (!action_ || !menu)
            return state;
        state.invisible = !menu->isVisible() || !action_->isVisible();
        if (auto* popup = qobject_cast<QMenu*>(menu))
            state.focused = popup->activeAction() == action_;
        else if (auto* bar = qobject_cast<QMenuBar*>(menu))
            state.focused = bar->activeAction() == action_;
        state.hotTracked = menu->style()->styleHint(QStyle::SH_Menu_MouseTracking) != 0;
        state.disabled = action_->isSeparator() || !action_->isEnabled();
        state.checkable = action_->isCheckable();
        state.checked = action_->isChecked();
        state.hasPopup = action_->menu() != nullptr;
        state.focusable = !state.disabled;
        return state;
    }

    QString text(QAccessible::Text type) const override
    {
        if (!action_)
            return {};
        switch (type) {
        case QAccessible::Name: {
            const QString name = action_->property(MenuItemNameProperty).toString();
            return name.isEmpty() ? QString(action_->text()).remove(u'&') : name;
        }
        case QAccessible::Accelerator:
            return action_->shortcut().toString(QKeySequence::NativeText);
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override
    {
        QWidget* menu = owner();
        if (!action_ || !menu)
            return {};
        QRect local;
        if (auto* popup = qobject_cast<QMenu*>(menu))
            local = popup->actionGeometry(action_);
        else if (auto* bar = qobject_cast<QMenuBar*>(menu))
            local = bar->actionGeometry(action_);
        return local.translated(menu->mapToGlobal(QPoint(0, 0)));
    }

    QStringList actionNames() const override
    {
        if (!action_ || action_->isSeparator())
            return {};
        return {action_->menu() ? showMenuAction() : pressAction()};
    }
    void doAction(const QString& name) override
    {
        if (!action_ || !action_->isEnabled())
            return;
        if (name == pressAction()) {
            action_->trigger();
        } else if (name == showMenuAction() && action_->menu()) {
            if (action_->menu()->isVisible())
                action_->menu()->hide();
            else if (auto* popup = qobject_cast<QMenu*>(owner()))
                popup->setActiveAction(action_);
            else if (auto* bar = qobject_cast<QMenuBar*>(owner()))
                bar->setActiveAction(action_);
        }
    }
    QStringList keyBindingsForAction(const QString&) const override
    {
        if (!action_)
            return {};
        const QString accessKey = QKeySequence::mnemonic(action_->text()).toString();
        const QString shortcut = action_->shortcut().toString(QKeySequence::NativeText);
        if (accessKey.isEmpty() && shortcut.isEmpty())
            return {};
        // What a reader reads as the access key, the path to the item and its shortcut.
        return {accessKey + u';' + u';' + shortcut};
    }

private:
    // The menu or menu bar that shows the item: one that is open, else the first that holds it.
    QWidget* owner() const
    {
        if (!action_)
            return nullptr;
        QWidget* found = nullptr;
        for (QObject* holder : action_->associatedObjects()) {
            auto* menu = qobject_cast<QWidget*>(holder);
            if (!menu || !(qobject_cast<QMenu*>(menu) || qobject_cast<QMenuBar*>(menu)))
                continue;
            if (menu->isVisible())
                return menu;
            if (!found)
                found = menu;
        }
        return found;
    }

    QPointer<QAction> action_;
};
bool inMenu(const QAction* action)
{
    const QList<QObject*> holders = action->associatedObjects();
    return std::any_of(holders.cbegin(), holders.cend(), [](const QObject* holder) {
        return qobject_cast<const QMenu*>(holder) || qobject_cast<const QMenuBar*>(holder);
    });
}

} // namespace

QAccessibleInterface* menuItemInterface(QAction* action)
{
    return action && inMenu(action) ? new MenuItemInterface(action) : nullptr;
}

void nameMenuItem(QAction* item, const QString& name)
{
    item->setProperty(MenuItemNameProperty, name);
}

bool heldUntilMenuNamed(const QAccessibleEvent* event)
{
    // The menu bar whose item was told in this turn of the event loop.
    static QPointer<QMenuBar> named;
    if (event->type() != QAccessible::Focus)
        return false;
    if (auto* bar = qobject_cast<QMenuBar*>(event->object())) {
        if (!named)
            QTimer::singleShot(0, bar, [] { named = nullptr; });
        named = bar;
        return false;
    }
    auto* menu = qobject_cast<QMenu*>(event->object());
    if (!menu || !named || named->activeAction() != menu->menuAction())
        return false;
    const int child = event->child();
    QTimer::singleShot(MenuNameMilliseconds, menu, [menu, child] {
        if (!menu->isVisible() || menu->activeAction() != menu->actions().value(child))
            return;
        QAccessibleEvent focus(menu, QAccessible::Focus);
        focus.setChild(child);
        QAccessible::updateAccessibility(&focus);
    });
    return true;
}

void followSubmenuClosing(QMenu* submenu)
{
    QObject::connect(submenu, &QMenu::aboutToHide, submenu, [submenu] {
        // Once the menus that close with it have closed too: a chosen item closes them all.
        QTimer::singleShot(0, submenu, [submenu] {
            const QAction* opener = submenu->menuAction();
            for (QObject* holder : opener->associatedObjects()) {
                auto* menu = qobject_cast<QMenu*>(holder);
                if (!menu || !menu->isVisible() || menu->activeAction() != opener ||
                    submenu->isVisible())
                    continue;
                QAccessibleEvent focus(menu, QAccessible::Focus);
                focus.setChild(int(menu->actions().indexOf(opener)));
                QAccessible::updateAccessibility(&focus);
            }
        });
    });
}

} // namespace Accessibility
