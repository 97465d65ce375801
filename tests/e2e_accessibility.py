#!/usr/bin/env python3
"""The real tintwell binary as a screen reader sees it: under its own Xvfb, a private D-Bus
session and the AT-SPI accessibility bus, its accessible tree is walked with pyatspi in both
languages.

Usage: e2e_accessibility.py TINTWELL [CASE...]

Checks that every control is named (no nameless leaf, no bare filler where a control stands),
the roles and value ranges of the scroll bars and channel bars, the label relations, the
swatch's name following a colour change with its name-change event, the value-change event
of a scroll bar moved by the keyboard, the notification that follows each command with the new
colour in the run's language, the hex box's text read through the text interface and its caret
followed while text is selected, the colour said once after F9 and Enter with the hex box
focused, the menus named and the focus told as a submenu closes, and the colour dialog's title,
Cancel button and fields (each read once on Tab) in the run's language. pyatspi comes from a Debian
package, so the script must run under the system's python3; it starts itself again on a private
session bus that meets nothing installed (private_bus.py).
"""
import atexit
import os
import signal
import subprocess
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e_screenpick as screenpick  # noqa: E402
import e2e_support as support  # noqa: E402
from e2e_commands import MainWindow  # noqa: E402
from e2e_support import check, run_cases, tool  # noqa: E402

INNER = "TINTWELL_A11Y_SESSION"
BUS = None
BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"

LANGUAGES = {
    "english": {
        "args": ["/ENGLISH"],
        "title": "Orvo-Tintwell 1.20",
        "channels": ["Red", "Green", "Blue"],
        "bars": ["Red channel", "Green channel", "Blue channel"],
        "colour": "Colour",
        "not_a_code": "not a colour code",
        "hex_key": "alt+h",
        "lighter_key": "alt+l",
        "darker_key": "alt+d",
        "hex": "Hex Value:",
        "buttons": ["Web-Safe", "Color Picker", "Lighter", "Darker"],
        "web_safe_key": "alt+w",
        "dialog_key": "alt+c",
        "dialog": "Select Color",
        "cancel": "Cancel",
        "view_on": "Web-safe view on",
        "view_off": "Web-safe view off",
        "file_menu": "File",
        "help_menu": "Help",
        "first_file_item": "Pick from Screen",
        "about": "About...",
        "copy_as": "Copy Colour As, submenu",
        "css_name": "CSS name",
        "no_pick": "no colour picked",
    },
    "swedish": {
        "args": ["/SWEDISH"],
        "title": "Tintwell 1.20",
        "channels": ["Röd", "Grön", "Blå"],
        "bars": ["Röd kanal", "Grön kanal", "Blå kanal"],
        "colour": "Färg",
        "not_a_code": "inte en färgkod",
        "hex_key": "alt+h",
        "lighter_key": "alt+l",
        "darker_key": "alt+m",
        "hex": "Hex-värde:",
        "buttons": ["Webbsäker", "Färgväljaren", "Ljusare", "Mörkare"],
        "web_safe_key": "alt+w",
        "dialog_key": "alt+f",
        "dialog": "Välj färg",
        "cancel": "Avbryt",
        "view_on": "Webbsäker vy på",
        "view_off": "Webbsäker vy av",
        "file_menu": "Arkiv",
        "help_menu": "Hjälp",
        "first_file_item": "Hämta från skärmen",
        "about": "Om...",
        "copy_as": "Kopiera färgen som, undermeny",
        "css_name": "CSS-namn",
        "no_pick": "ingen färg hämtad",
    },
}


class AccessibilityBus:
    """at-spi-bus-launcher on the private session bus, in a process group of its own so that the
    bus daemon and registry it starts end with it."""

    def __init__(self, display):
        env = support.x_env(display)
        self.proc = subprocess.Popen([BUS_LAUNCHER, "--launch-immediately"], env=env,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                     start_new_session=True)

    def stop(self):
        try:
            os.killpg(self.proc.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        try:
            self.proc.wait(5)
        except subprocess.TimeoutExpired:
            os.killpg(self.proc.pid, signal.SIGKILL)
            self.proc.wait()


def pump():
    from gi.repository import GLib
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


def eventually(condition, message, timeout=support.TIMEOUT):
    """Waits for `condition()` to hold, dispatching AT-SPI events meanwhile."""
    deadline = time.monotonic() + timeout
    while True:
        pump()
        result = condition()
        if result:
            return result
        check(time.monotonic() < deadline, message)
        time.sleep(0.05)


def nodes(root):
    """Every accessible object below `root`, with its path of roles for messages."""
    found = []

    def walk(node, path):
        found.append((node, path))
        for i in range(node.childCount):
            child = node.getChildAtIndex(i)
            if child is not None:
                walk(child, f"{path}/{child.getRoleName()}[{child.name}]")

    walk(root, root.getRoleName())
    return found


def find_application(pid):
    import pyatspi
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        try:
            if app is not None and app.get_process_id() == pid and app.childCount > 0:
                return app
        except Exception:
            continue
    return None


def dialog_shown(accessible, name):
    import pyatspi
    return any(n.getRoleName() == "dialog" and n.name == name
               and n.getState().contains(pyatspi.STATE_SHOWING) for n, _ in nodes(accessible))


def relation_targets(node, relation):
    targets = []
    for r in node.getRelationSet():
        if r.getRelationType() == relation:
            targets += [r.getTarget(i) for i in range(r.getNTargets())]
    return targets


def value_range(node):
    value = node.queryValue()
    return value.minimumValue, value.maximumValue, value.currentValue


def bus_running():
    from gi.repository import Gio, GLib
    session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    reply = session.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus",
                              "org.freedesktop.DBus", "NameHasOwner",
                              GLib.Variant("(s)", ("org.a11y.Bus",)), None,
                              Gio.DBusCallFlags.NONE, -1, None)
    return reply.unpack()[0]


def accessibility_bus(display):
    """The one accessibility bus of the run: Qt finds it through the display and pyatspi keeps
    its first connection, so every case shares it."""
    global BUS
    if BUS is None:
        BUS = AccessibilityBus(display)
        atexit.register(BUS.stop)
        eventually(bus_running, "at-spi-bus-launcher did not take its name on the session bus")
    return BUS


NOTIFICATIONS = None


def notifications():
    """The names of the notifications shown since the list was last cleared. One listener for
    the whole run: a program started after a listener was removed and another added for the
    same event may never learn of the new one."""
    global NOTIFICATIONS
    if NOTIFICATIONS is None:
        import pyatspi
        NOTIFICATIONS = []

        def noted(event):
            try:
                if event.detail1 == 1 and event.source.getRoleName() == "notification":
                    NOTIFICATIONS.append(event.source.name)
            except Exception as e:
                print(f"a notification could not be read: {e!r}", file=sys.stderr)

        pyatspi.Registry.registerEventListener(noted, "object:state-changed:showing")
    return NOTIFICATIONS


def call_with_timeout(what, function, seconds=5):
    """Calls `function` in a thread: a program that never answers fails the check instead of
    hanging the test (pyatspi's own timeout is 25 s and then it retries)."""
    import threading
    result = {}

    def run():
        try:
            result["value"] = function()
        except Exception as e:
            result["error"] = e

    thread = threading.Thread(target=run, daemon=True)
    thread.start()
    thread.join(seconds)
    check(not thread.is_alive(), f"no answer within {seconds} s to {what}")
    if "error" in result:
        raise result["error"]
    return result["value"]


def check_text_walk(text, expected):
    """Every boundary type answers at every offset, as a reader asks on Ctrl+Left/Right."""
    import pyatspi
    boundaries = {
        "CHAR": pyatspi.TEXT_BOUNDARY_CHAR,
        "WORD_START": pyatspi.TEXT_BOUNDARY_WORD_START,
        "WORD_END": pyatspi.TEXT_BOUNDARY_WORD_END,
        "SENTENCE_START": pyatspi.TEXT_BOUNDARY_SENTENCE_START,
        "SENTENCE_END": pyatspi.TEXT_BOUNDARY_SENTENCE_END,
        "LINE_START": pyatspi.TEXT_BOUNDARY_LINE_START,
        "LINE_END": pyatspi.TEXT_BOUNDARY_LINE_END,
    }
    for name, boundary in boundaries.items():
        for offset in range(len(expected) + 1):
            piece, start, end = call_with_timeout(
                f"getTextAtOffset({offset}, {name})",
                lambda: text.getTextAtOffset(offset, boundary))
            check(piece == expected[start:end] and (offset == len(expected)
                                                      or start <= offset < end),
                  f"getTextAtOffset({offset}, {name}) gives {piece!r} {start}..{end}")
    piece, start, end = text.getTextAtOffset(0, pyatspi.TEXT_BOUNDARY_WORD_START)
    check((piece, start, end) == (expected[:1], 0, 1), f"the first word is {piece!r}")
    piece, start, end = text.getTextAtOffset(3, pyatspi.TEXT_BOUNDARY_WORD_START)
    check((piece, start, end) == (expected[1:], 1, len(expected)),
          f"the word at 3 is {piece!r}")


def check_caret_follows(display, box):
    """Ctrl+Left, Shift+End, End, Ctrl+Left, Ctrl+Left in the hex box ("#3366CC", all selected):
    after each key a reader has been told the caret is where the box has it, also while the
    caret moves with a selection (Qt tells of the selection alone then), so that it reads the
    word the caret reaches."""
    import pyatspi
    carets = []

    def moved(event):
        if event.source == box:
            carets.append(event.detail1)

    pyatspi.Registry.registerEventListener(moved, "object:text-caret-moved")
    try:
        for key, offset in (("ctrl+Left", 1), ("shift+End", 7), ("End", 7), ("ctrl+Left", 1),
                            ("ctrl+Left", 0)):
            tool(display, "xdotool", "key", key)
            eventually(lambda: box.queryText().caretOffset == offset and carets[-1:] == [offset],
                       f"after {key} the box has its caret at {box.queryText().caretOffset}, "
                       f"a reader was told {carets}")
    finally:
        pyatspi.Registry.deregisterEventListener(moved, "object:text-caret-moved")


def check_dialog_tab(display, dialog):
    """Tab through the colour dialog: each spin box and the HTML field reach a reader once, with
    the focus, and not first by the selection Qt makes as the focus arrives."""
    import pyatspi
    focused, selections = [], []

    def focus_moved(event):
        if event.detail1 == 1:
            focused.append(event.source.getRoleName())

    def selected(event):
        selections.append(f"{event.source.getRoleName()} {event.source.name!r}")

    pyatspi.Registry.registerEventListener(focus_moved, "object:state-changed:focused")
    pyatspi.Registry.registerEventListener(selected, "object:text-selection-changed")
    try:
        for _ in range(10):
            count = len(focused)
            tool(display, "xdotool", "key", "Tab")
            eventually(lambda: len(focused) > count, f"Tab moved no focus: {focused}")
        check(sum(role in ("spin button", "text") for role in focused) >= 3,
              f"Tab never reached the fields: {focused}")
        pump()
        check(selections == [], f"Tab through {focused} also sent selections: {selections}")
    finally:
        pyatspi.Registry.deregisterEventListener(focus_moved, "object:state-changed:focused")
        pyatspi.Registry.deregisterEventListener(selected, "object:text-selection-changed")


def check_menus(display, accessible, frame, texts):
    """F10 opens File as its access key does: Right and Left walk to Help and back, each menu
    showing with its first item focused. The items carry their shortcuts as key bindings, the
    submenu says it is one, and each code of Copy Colour As is named with its format."""
    import pyatspi
    # Black, which has a CSS name.
    tool(display, "xdotool", "key", "Escape")
    menu_bar = next(n for n, _ in nodes(frame) if n.getRoleName() == "menu bar")
    titles = [menu_bar.getChildAtIndex(i).name for i in range(menu_bar.childCount)]
    check(titles == [texts["file_menu"], texts["help_menu"]], f"the menus are {titles}")
    file_item, help_item = (menu_bar.getChildAtIndex(i) for i in range(2))

    def popup_of(item):
        return item.getChildAtIndex(0) if item.childCount else None

    # A reader says a menu's name as it opens or is reached; it takes a nameless one for layout.
    popups = [popup_of(item) for item in (file_item, help_item)]
    check([p.name if p is not None else None for p in popups]
          == [texts["file_menu"], texts["help_menu"]],
          f"the popup menus are named {[p.name if p is not None else None for p in popups]}")

    def showing_with_focus(item, focused_name):
        popup = popup_of(item)
        if popup is None or not popup.getState().contains(pyatspi.STATE_SHOWING):
            return False
        names = [popup.getChildAtIndex(i).name for i in range(popup.childCount)
                 if popup.getChildAtIndex(i).getState().contains(pyatspi.STATE_FOCUSED)]
        return names == [focused_name]

    focus = []

    def focused(event):
        if event.detail1 == 1:
            focus.append((event.source.getRoleName(), event.source.name))

    pyatspi.Registry.registerEventListener(focused, "object:state-changed:focused")
    try:
        tool(display, "xdotool", "key", "F10")
        eventually(lambda: showing_with_focus(file_item, texts["first_file_item"]),
                   "F10 did not show the File menu with its first item focused")
        file_popup = popup_of(file_item)
        items = {file_popup.getChildAtIndex(i).name: file_popup.getChildAtIndex(i)
                 for i in range(file_popup.childCount)}
        check(texts["copy_as"] in items, f"no submenu item named {texts['copy_as']!r}: "
              f"{sorted(items)}")
        bindings = {}
        for name, node in items.items():
            try:
                bindings[name] = node.queryAction().getKeyBinding(0)
            except NotImplementedError:
                bindings[name] = None
        # As readers parse it: access key, path, shortcut; the shortcut is what they say.
        for shortcut in ("F9", "Ctrl+Shift+V", "Ctrl+Q"):
            check(any(b and len(b.split(";")) == 3 and b.split(";")[2] == shortcut
                      for b in bindings.values()),
                  f"no File item has the key binding {shortcut}: {bindings}")
        focus.clear()
        tool(display, "xdotool", "key", "Right")
        eventually(lambda: showing_with_focus(help_item, texts["about"]),
                   "Right did not show the Help menu with About focused")
        eventually(lambda: ("menu item", texts["about"]) in focus,
                   f"About never took the focus: {focus}")
        check(all(role in ("menu item", "menu bar", "popup menu", "menu") for role, _ in focus),
              f"the focus left the menus on the way to Help: {focus}")
        focus.clear()
        tool(display, "xdotool", "key", "Left")
        eventually(lambda: showing_with_focus(file_item, texts["first_file_item"]),
                   "Left did not show the File menu again with its first item focused")
        check(all(role in ("menu item", "menu bar", "popup menu", "menu") for role, _ in focus),
              f"the focus left the menus on the way back to File: {focus}")

        # The Copy Colour As submenu: each code with the name of its format.
        tool(display, "xdotool", "key", "Down", "Right")
        copy_item = items[texts["copy_as"]]
        eventually(lambda: popup_of(copy_item) is not None and popup_of(copy_item).childCount > 7
                   and popup_of(copy_item).getState().contains(pyatspi.STATE_SHOWING),
                   "the Copy Colour As submenu did not open")
        popup = popup_of(copy_item)
        names = [popup.getChildAtIndex(i).name for i in range(popup.childCount)]
        check(names[:2] == ["hex: #000000", "hex-bare: 000000"] and names[3].startswith("hsl: hsl(")
              and names[-1] == f"{texts['css_name']}: black",
              f"the Copy Colour As items are named {names}")
        # Esc closes the submenu alone: the reader is told the focus is back on its item.
        focus.clear()
        tool(display, "xdotool", "key", "Escape")
        eventually(lambda: ("menu item", texts["copy_as"]) in focus,
                   f"Esc out of the submenu left the focus unsaid: {focus}")
        tool(display, "xdotool", "key", "Escape", "Escape")
        eventually(lambda: not any(popup_of(i) is not None
                                   and popup_of(i).getState().contains(pyatspi.STATE_SHOWING)
                                   for i in (file_item, help_item)),
                   "the menus did not close on Esc")
    finally:
        pyatspi.Registry.deregisterEventListener(focused, "object:state-changed:focused")


def check_announcements(display, app, texts, by_role):
    """After each command a notification appears, named by the colour the command left (or by
    "not a colour code"), while the focus stays where it was."""
    import pyatspi
    heard = notifications()
    heard.clear()
    window = MainWindow(display, app, texts["title"])

    def says(expected, what):
        eventually(lambda: heard, f"nothing announced after {what}")
        check(heard == [expected], f"after {what} a reader hears {heard}, not {[expected]}")
        heard.clear()

    # Qt learns of the listener over the bus: F8 until the first notification arrives (each F8
    # switches the web-safe view; it shows the colour either way).
    def primed():
        tool(display, "xdotool", "key", "F8")
        deadline = time.monotonic() + 1.0
        while time.monotonic() < deadline:
            pump()
            if heard:
                return True
            time.sleep(0.05)
        return False

    eventually(primed, "no notification after F8")
    eventually(lambda: heard[-1:] in ([f"{texts['view_on']}, {texts['colour']} #000000"],
                                      [f"{texts['view_off']}, {texts['colour']} #000000"]),
               f"F8 announced {heard}")
    # F8 says the view's new state with the colour, once each press.
    state = "view_off" if texts["view_on"] in heard[-1] else "view_on"
    heard.clear()
    tool(display, "xdotool", "key", "F8")
    says(f"{texts[state]}, {texts['colour']} #000000", "F8")

    box = next(n for n in by_role["text"] if n.name == texts["hex"])
    # The box's selection and text changes: a reader reads them out on top of the focus and
    # the notification that already say the code.
    box_events = []

    def box_changed(event):
        if event.source == box:
            box_events.append(event.type)

    box_event_types = ("object:text-selection-changed", "object:text-changed")
    pyatspi.Registry.registerEventListener(box_changed, *box_event_types)
    tool(display, "xdotool", "key", texts["hex_key"])
    eventually(lambda: box.getState().contains(pyatspi.STATE_FOCUSED), "the hex box took no focus")
    pump()
    check(not any("selection" in e for e in box_events),
          f"the hex box taking up the focus also sent {box_events}")
    tool(display, "xdotool", "key", "ctrl+a", "numbersign", "3", "3", "6", "6", "c", "c")
    eventually(lambda: box.queryText().getText(0, -1) == "#3366cc", "typing did not reach the box")
    pump()
    box_events.clear()
    tool(display, "xdotool", "key", "Return")
    says(f"{texts['colour']} #3366CC", "Enter in the hex box")
    pump()
    check(box_events == [], f"after Enter the hex box also sent {box_events}")
    pyatspi.Registry.deregisterEventListener(box_changed, *box_event_types)
    # The whole code through the text interface, one attribute run over all seven characters.
    text = box.queryText()
    check(text.getText(0, -1) == "#3366CC", f"the hex box's text reads {text.getText(0, -1)!r}")
    for offset in (0, 3, 6):
        run = tuple(text.getAttributeRun(offset, False)[1:])
        check(run == (0, 7), f"the attribute run at {offset} is {run}, not (0, 7)")
    check_text_walk(text, "#3366CC")
    check(heard == [], f"reading the hex box's text announced {heard}")
    check_caret_follows(display, box)

    tool(display, "xdotool", "key", "ctrl+a", "numbersign", "1", "2", "Return")
    says(texts["not_a_code"], "Enter on #12")
    check(box.getState().contains(pyatspi.STATE_FOCUSED), "the hex box lost the focus")

    tool(display, "xdotool", "key", texts["lighter_key"])
    says(f"{texts['colour']} #6699FF", "Lighter")
    tool(display, "xdotool", "key", texts["darker_key"])
    says(f"{texts['colour']} #3366CC", "Darker")
    tool(display, "xdotool", "key", "Escape")
    says(f"{texts['colour']} #000000", "Esc with Darker focused")

    # A click at the right end of the red bar: full red.
    left, top, right, bottom = window.control_rect(support.control("pbR"))
    window.move(right - 1, (top + bottom) // 2)
    window.xdotool("click", 1)
    says(f"{texts['colour']} #FF0000", "a click on the red bar")
    tool(display, "xdotool", "key", "Escape")
    says(f"{texts['colour']} #000000", "Esc after the click")

    # The red scroll bar has the focus: its value at each step, the colour once the keys rest.
    tool(display, "xdotool", "key", "Right", "Right", "Prior")
    says(f"{texts['colour']} #350000", "Right, Right and Page Up on the red scroll bar")

    # F9: the colour under the pointer (still at the red bar's right end) once the overlay is
    # up; Esc: "no colour picked" once the window is back.
    main = support.wait_for_window(display, app.proc.pid, "^" + texts["title"] + "$")
    tool(display, "xdotool", "key", "F9")
    eventually(lambda: heard, "nothing announced after F9")
    check(len(heard) == 1 and heard[0].startswith(f"{texts['colour']} #")
          and heard[0][-4:] == "0000", f"after F9 a reader hears {heard}")
    heard.clear()
    # The overlay (one a screen), named in the run's language: the windows shown beside the
    # main one.
    overlays = screenpick.visible_windows(display, app.proc.pid) - {str(main)}
    check(overlays, "no overlay after F9")
    tool(display, "xdotool", "key", "Escape")
    # Without a window manager nobody hands the focus back: the test does, as one would, once
    # the overlay that held it is gone.
    for overlay in overlays:
        support.wait_while_shown(display, overlay, "the overlay stayed after Esc")
    tool(display, "xdotool", "windowfocus", "--sync", str(main))
    says(texts["no_pick"], "Esc in the screen picker")

    # F9 and Enter with the hex box focused: the picked colour once, read with the box as the
    # window comes back, not again as a notification. F8 after it: only its own message.
    tool(display, "xdotool", "key", texts["hex_key"])
    eventually(lambda: box.getState().contains(pyatspi.STATE_FOCUSED), "the hex box took no focus")
    before = box.queryText().getText(0, -1)
    tool(display, "xdotool", "key", "F9")
    eventually(lambda: heard, "nothing announced after F9")
    heard.clear()
    tool(display, "xdotool", "key", "Return")
    eventually(lambda: box.queryText().getText(0, -1) != before, "Enter in the picker picked nothing")
    tool(display, "xdotool", "windowfocus", "--sync", str(main))
    eventually(lambda: box.getState().contains(pyatspi.STATE_FOCUSED),
               "the hex box did not take the focus back")
    tool(display, "xdotool", "key", "F8")
    eventually(lambda: heard, "nothing announced after F8")
    check(len(heard) == 1 and heard[0].startswith((texts["view_on"], texts["view_off"])),
          f"after F9, Enter and F8 with the hex box focused a reader hears {heard}")
    heard.clear()
    tool(display, "xdotool", "key", "F8")
    eventually(lambda: heard, "nothing announced after F8")
    heard.clear()


def check_language(binary, display, language):
    texts = LANGUAGES[language]
    accessibility_bus(display)
    import pyatspi
    app = None
    try:
        env = {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"}
        app = support.App(binary, display, texts["args"], extra_env=env)
        accessible = eventually(lambda: find_application(app.proc.pid),
                                "the program did not appear on the accessibility bus")
        frame = eventually(
            lambda: next((n for n, _ in nodes(accessible) if n.getRoleName() == "frame"
                          and n.name == texts["title"]), None),
            f"no frame named {texts['title']!r} on the accessibility bus")
        tree = nodes(frame)
        by_role = {}
        for node, path in tree:
            by_role.setdefault(node.getRoleName(), []).append(node)

        # Every control named; a filler only as a container, never for a control of its own.
        for node, path in tree:
            role = node.getRoleName()
            if role in ("menu bar", "popup menu", "filler", "panel") and node.childCount > 0:
                continue
            if role == "separator":
                continue
            # The announcer is named by what it last said: nothing yet.
            if role == "notification":
                continue
            check(node.name, f"nameless {role}: {path}")
            check(role != "filler", f"a control reaches AT-SPI as a bare filler: {path}")

        # The scroll bars: the channel word alone, 0..255, labelled by their labels.
        scroll_bars = {n.name: n for n in by_role.get("scroll bar", [])}
        check(sorted(scroll_bars) == sorted(texts["channels"]),
              f"scroll bars named {sorted(scroll_bars)}, not {texts['channels']}")
        for word in texts["channels"]:
            bar = scroll_bars[word]
            check(value_range(bar) == (0, 255, 0), f"scroll bar {word}: {value_range(bar)}")
            labels = relation_targets(bar, pyatspi.RELATION_LABELLED_BY)
            # Named by the word alone, so a reader does not say the number before the value too.
            expected = word
            check([label.name for label in labels] == [expected],
                  f"scroll bar {word} labelled by {[label.name for label in labels]}")
            check(relation_targets(labels[0], pyatspi.RELATION_LABEL_FOR) == [bar],
                  f"label {expected} is not the label for its scroll bar")

        # The channel bars: sliders 0..255 named by their channel.
        sliders = {n.name: n for n in by_role.get("slider", [])}
        check(sorted(sliders) == sorted(texts["bars"]),
              f"sliders named {sorted(sliders)}, not {texts['bars']}")
        for name in texts["bars"]:
            check(value_range(sliders[name]) == (0, 255, 0),
                  f"slider {name}: {value_range(sliders[name])}")
            check(sliders[name].description, f"slider {name} has no description")

        # The spectra and the swatch: pictures, named and described.
        images = by_role.get("image", [])
        check(len(images) == 3, f"{len(images)} images, not the two spectra and the swatch")
        for image in images:
            check(image.description, f"image {image.name!r} has no description")
        swatch_name = f"{texts['colour']} #000000"
        swatches = [n for n in images if n.name == swatch_name]
        check(len(swatches) == 1, f"no image named {swatch_name!r}: {[n.name for n in images]}")
        swatch = swatches[0]

        buttons = sorted(n.name for n in by_role.get("push button", []))
        check(buttons == sorted(texts["buttons"]), f"push buttons {buttons}")
        check(any(n.name == texts["hex"] for n in by_role.get("text", [])),
              f"no edit box named {texts['hex']!r}")

        # Events: the swatch's name changes and the scroll bars' values as the keyboard moves.
        events = []
        pyatspi.Registry.registerEventListener(
            events.append, "object:property-change:accessible-name",
            "object:property-change:accessible-value", "object:value-changed")
        window = support.wait_for_window(display, app.proc.pid, "^" + texts["title"] + "$")
        tool(display, "xdotool", "windowfocus", "--sync", str(window))
        red = scroll_bars[texts["channels"][0]]

        # The focus starts on the red scroll bar; Right raises red by one. Qt learns of the
        # listener over the bus, so press until the first event arrives.
        def moved():
            tool(display, "xdotool", "key", "Right")
            deadline = time.monotonic() + 1.0
            while time.monotonic() < deadline:
                pump()
                if any(e.type.startswith("object:") and e.source == red and "value" in e.type
                       for e in events):
                    return True
                time.sleep(0.05)
            return False

        eventually(moved, "no value-change event from the red scroll bar moved by Right")
        level = int(value_range(red)[2])
        check(level >= 1, f"the red scroll bar holds {level} after Right")
        code = f"#{level:02X}0000"
        eventually(lambda: swatch.name == f"{texts['colour']} {code}",
                   f"the swatch is named {swatch.name!r}, not for {code}")
        check(any(e.type == "object:property-change:accessible-name" and e.source == swatch
                  for e in events), "no name-change event from the swatch")
        check(value_range(sliders[texts["bars"][0]])[2] == level,
              "the red channel bar does not show the red value")

        # Web-Safe by its access key: the colour becomes black again, and the swatch says so.
        events.clear()
        tool(display, "xdotool", "key", texts["web_safe_key"])
        eventually(lambda: swatch.name == swatch_name,
                   f"after Web-Safe the swatch is named {swatch.name!r}")
        eventually(lambda: any(e.type == "object:property-change:accessible-name"
                               and e.source == swatch for e in events),
                   "no name-change event from the swatch after Web-Safe")

        check_announcements(display, app, texts, by_role)
        check_menus(display, accessible, frame, texts)

        # The colour dialog, Qt's own, speaks the run's language: its title and its buttons.
        tool(display, "xdotool", "key", texts["dialog_key"])
        dialog = eventually(
            lambda: next((n for n, _ in nodes(accessible) if n.getRoleName() == "dialog"
                          and n.name == texts["dialog"]), None),
            f"no colour dialog named {texts['dialog']!r}")
        check(any(n.getRoleName() == "push button" and n.name == texts["cancel"]
                  for n, _ in nodes(dialog)), f"the colour dialog has no {texts['cancel']!r} button")
        # Its HTML field, Qt's own line edit, reads whole: the code in one attribute run.
        html = next((n for n, _ in nodes(dialog) if n.getRoleName() == "text"
                     and n.queryText().getText(0, -1).startswith("#")), None)
        check(html is not None, "the colour dialog has no text field holding a code")
        field = html.queryText()
        code = field.getText(0, -1)
        check(len(code) == 7, f"the HTML field reads {code!r}")
        for offset in (0, 3, 6):
            run = tuple(field.getAttributeRun(offset, False)[1:])
            check(run == (0, 7), f"the HTML field's attribute run at {offset} is {run}")
        check_text_walk(field, code)
        check_dialog_tab(display, dialog)
        tool(display, "xdotool", "key", "Escape")
        eventually(lambda: not dialog_shown(accessible, texts["dialog"]),
                   "the colour dialog did not close on Esc")
        pyatspi.Registry.deregisterEventListener(
            events.append, "object:property-change:accessible-name",
            "object:property-change:accessible-value", "object:value-changed")
    finally:
        if app is not None:
            out, err = app.stop()
            if err.strip():
                print(err.decode(errors="replace"), file=sys.stderr)


CASES = {
    "english": lambda binary, display: check_language(binary, display, "english"),
    "swedish": lambda binary, display: check_language(binary, display, "swedish"),
}

if __name__ == "__main__":
    if os.environ.get(INNER) != "1":
        # A private session bus for this run alone, ended with it.
        import private_bus
        env = dict(os.environ)
        env[INNER] = "1"
        sys.exit(private_bus.run([sys.executable, os.path.abspath(__file__), *sys.argv[1:]],
                                 env=env))
    sys.exit(run_cases(__doc__.strip().splitlines()[2], CASES))
