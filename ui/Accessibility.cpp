#include "Accessibility.h"

#include "AccessibleLineEdit.h"
#include "AccessibleMenus.h"
#include "AccessibleRangeControls.h"
#include "AccessibleSimpleWidgets.h"
#include "ImageControl.h"
#include "Main.h"
#include "PaintBox.h"
#include "Texts.h"
#include "Toolz.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>

namespace Accessibility {
namespace {

// A control registered with the factory, and how it reaches assistive technology.
struct Registered
{
    QAccessible::Role role = QAccessible::Graphic;
    QPointer<QScrollBar> channel; // for a slider
    int announcedValue = -1;
};

QHash<const QObject*, Registered>& registry()
{
    static QHash<const QObject*, Registered> controls;
    return controls;
}

QAccessibleInterface* factory(const QString&, QObject* object)
{
    const auto found = registry().constFind(object);
    if (found == registry().constEnd()) {
        // Every other line edit the program shows, Qt's dialogs' included.
        if (auto* edit = qobject_cast<QLineEdit*>(object))
            return lineEditInterface(edit);
        if (auto* item = qobject_cast<QAction*>(object))
            return menuItemInterface(item);
        return nullptr;
    }
    auto* widget = static_cast<QWidget*>(object);
    switch (found->role) {
    case QAccessible::Slider:
        return channelBarInterface(widget, found->channel);
    case QAccessible::Graphic:
        return pictureInterface(widget);
    case QAccessible::EditableText:
        return lineEditInterface(static_cast<QLineEdit*>(widget));
    case QAccessible::ScrollBar:
        return scrollBarInterface(static_cast<QScrollBar*>(widget));
    default:
        return new QAccessibleWidget(widget, found->role);
    }
}

// Before anything asks for the control's interface: Qt keeps the first one it made.
void enrol(QWidget* control, QAccessible::Role role, QScrollBar* channel = nullptr)
{
    static const bool installed = [] {
        QAccessible::installFactory(&factory);
        installEventFilter();
        return true;
    }();
    Q_UNUSED(installed);

    registry().insert(control, Registered{role, channel, -1});
    QObject::connect(control, &QObject::destroyed, [](QObject* gone) { registry().remove(gone); });
}

} // namespace

void describeMainWindow(TfrmMain& w, bool swedish)
{
    enrol(w.pbR, QAccessible::Slider, w.sbR);
    enrol(w.pbG, QAccessible::Slider, w.sbG);
    enrol(w.pbB, QAccessible::Slider, w.sbB);
    enrol(w.pbColor, QAccessible::Graphic);
    enrol(w.ImageSpectrum1, QAccessible::Graphic);
    enrol(w.ImageSpectrum2, QAccessible::Graphic);

    const auto text = [swedish](Texts::Id id) { return Texts::text(id, swedish); };
    // The tooltip is what a reader says after the name and role, too.
    const auto describe = [&text](QWidget* control, Texts::Id description) {
        control->setToolTip(text(description));
        control->setAccessibleDescription(text(description));
    };

    // A scroll bar's name is its channel alone: the number is its value. Left to Qt, the name
    // would be the label's whole caption, number and all, renamed at every step without notice.
    w.sbR->setAccessibleName(text(Texts::RedWord));
    w.sbG->setAccessibleName(text(Texts::GreenWord));
    w.sbB->setAccessibleName(text(Texts::BlueWord));
    // A reader names a control by its label, when it has one: the word alone there too, so
    // the name is not followed by the number again before the value.
    w.lblR->setAccessibleName(text(Texts::RedWord));
    w.lblG->setAccessibleName(text(Texts::GreenWord));
    w.lblB->setAccessibleName(text(Texts::BlueWord));

    w.pbR->setAccessibleName(text(Texts::RedBarName));
    w.pbG->setAccessibleName(text(Texts::GreenBarName));
    w.pbB->setAccessibleName(text(Texts::BlueBarName));
    w.ImageSpectrum1->setAccessibleName(text(Texts::HorizontalSpectrumName));
    w.ImageSpectrum2->setAccessibleName(text(Texts::VerticalSpectrumName));
    describe(w.pbR, Texts::RedBarDescription);
    describe(w.pbG, Texts::GreenBarDescription);
    describe(w.pbB, Texts::BlueBarDescription);
    describe(w.pbColor, Texts::SwatchDescription);
    describe(w.ImageSpectrum1, Texts::SpectrumDescription);
    describe(w.ImageSpectrum2, Texts::SpectrumDescription);
    describe(w.sbR, Texts::ChannelScrollBarTip);
    describe(w.sbG, Texts::ChannelScrollBarTip);
    describe(w.sbB, Texts::ChannelScrollBarTip);
    describe(w.txtHexValue, Texts::HexValueTip);
    describe(w.btnWebSafe, Texts::WebSafeTip);
    describe(w.btnColorPicker, Texts::ColorPickerTip);
    describe(w.btnDarker, Texts::DarkerTip);
    describe(w.btnLighter, Texts::LighterTip);

    // A menu is named by its title: a reader says the name as the menu opens or is reached, and
    // takes a nameless menu for mere layout.
    w.mnuMainFile->setAccessibleName(text(Texts::MenuFile).remove(u'&'));
    w.mnuMainHelp->setAccessibleName(text(Texts::MenuHelp).remove(u'&'));
    w.mnuMainFileCopyAs->setAccessibleName(text(Texts::MenuFileCopyAs).remove(u'&'));
    followSubmenuClosing(w.mnuMainFileCopyAs);
    // Qt gives an item that opens a submenu the role of any other item: the name says it.
    nameMenuItem(w.mnuMainFileCopyAs->menuAction(),
                 Texts::submenuItemName(text(Texts::MenuFileCopyAs), text(Texts::SubmenuWord)));
}

void colourShown(TfrmMain& w, const QString& hexCode)
{
    const QString word = Toolz::IfThenStr(Toolz::UseSwedish(), Texts::text(Texts::SwatchWord, true),
                                          Texts::text(Texts::SwatchWord, false));
    // Renaming a widget tells the clients (a name-change event) when one listens.
    const QString name = Texts::swatchName(word, hexCode);
    if (w.pbColor->accessibleName() != name)
        w.pbColor->setAccessibleName(name);

    for (QWidget* bar : {static_cast<QWidget*>(w.pbR), static_cast<QWidget*>(w.pbG),
                         static_cast<QWidget*>(w.pbB)}) {
        const auto found = registry().find(bar);
        if (found == registry().end() || !found->channel)
            continue;
        const int value = found->channel->value();
        if (value == found->announcedValue)
            continue;
        found->announcedValue = value;
        QAccessibleValueChangeEvent event(bar, value);
        QAccessible::updateAccessibility(&event);
    }
}

void enrolHexBox(QLineEdit* hexBox)
{
    enrol(hexBox, QAccessible::EditableText);
}

void enrolScrollBar(QScrollBar* bar)
{
    enrol(bar, QAccessible::ScrollBar);
}

void enrolNotification(QWidget* announcer)
{
    enrol(announcer, QAccessible::Notification);
}

void describePreview(QWidget& preview, const QString& hexCode)
{
    const bool swedish = Toolz::UseSwedish();
    preview.setAccessibleName(
        Texts::previewName(Texts::text(Texts::PreviewName, swedish),
                           Texts::swatchName(Texts::text(Texts::SwatchWord, swedish), hexCode)));
    preview.setAccessibleDescription(Texts::text(Texts::PreviewDescription, swedish));
}

} // namespace Accessibility