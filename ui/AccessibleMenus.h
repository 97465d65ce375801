#pragma once
// The program's menus for assistive technology: the items of the menu bar and of every menu,
// each named by its text or by a name of its own, and a submenu that closes handing the focus
// back to the item that opened it.
#include <QString>

class QAccessibleEvent;
class QAccessibleInterface;
class QAction;
class QMenu;

namespace Accessibility {

// An interface for `action` when it is an item of a menu or of the menu bar, else nullptr.
[[nodiscard]] QAccessibleInterface* menuItemInterface(QAction* action);

// The name a screen reader gives a menu item in place of its text: "hsl: hsl(210, 50%, 40%)"
// for an item that shows the code alone.
void nameMenuItem(QAction* item, const QString& name);

// Whether the filter is to hold `event` back for now: the focus of a menu's first item as the
// menu opens from the menu bar (F10, Left, Right). The item that opens the menu has just been
// told, with the menu's name; a reader drops a focus event that a newer one follows at once, so
// the item's focus follows a moment later, if the item is still active then.
[[nodiscard]] bool heldUntilMenuNamed(const QAccessibleEvent* event);

// When `submenu` closes and the menu that opened it stays (Esc, Left), a reader is told that the
// focus is on the item that opened it: Qt leaves that item active without saying so.
void followSubmenuClosing(QMenu* submenu);

} // namespace Accessibility
