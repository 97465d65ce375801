#pragma once
// The main window's key preview. An application event filter shows the window every key pressed
// in it before the control with the focus gets it, once per key, and the key then goes on to
// that control. It also gives the hex box its typed characters (Enter as character 13) before
// the box handles them, and settles the access keys that a label and the menu bar both claim.
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QEvent;
class QLabel;
class QMenuBar;
class QWidget;

class KeyPreview : public QObject
{
    Q_OBJECT

public:
    // Called with a key that goes down in the window, before its control sees it.
    using KeyDown = std::function<void(int key, Qt::KeyboardModifiers modifiers)>;
    // Called with the character a key types in the edit box (Enter either key is 13); setting
    // it to the null character consumes the key, so the box never sees it.
    using KeyPress = std::function<void(QChar& key)>;

    // Watches every key of the application from now on, and keeps those of `window`. Keys sent
    // to `menuBar` (its keyboard mode after Alt or a closed menu) belong to the menus and are
    // not previewed.
    KeyPreview(QWidget* window, QMenuBar* menuBar, KeyDown keyDown);
    ~KeyPreview() override;

    void setKeyPress(QWidget* edit, KeyPress keyPress);

    // Labels whose access key (the letter after "&") wins over a menu of the menu bar with the
    // same letter. Left to Qt, an ambiguous access key alternates between its owners.
    void setLabels(const QList<QLabel*>& labels);

    // The character a key-down types, as the key-press handler sees it: Enter (either key) is
    // 13; keys that type nothing give the null character.
    [[nodiscard]] static QChar typedCharacter(const QEvent* keyPress);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // True when `event` reaches the window for the first time, not while it climbs from a child
    // that ignored it to its parents.
    bool isFirstDelivery(QObject* watched, const QEvent* event);
    [[nodiscard]] bool belongsToWindow(QObject* watched) const;
    [[nodiscard]] static bool isAlt(const QEvent* keyEvent);

    QPointer<QWidget> window_;
    QPointer<QMenuBar> menuBar_;
    KeyDown keyDown_;
    QPointer<QWidget> edit_;
    KeyPress keyPress_;
    QList<QPointer<QLabel>> labels_;
    const QEvent* previewedKey_ = nullptr;
    QPointer<QWidget> previewedKeyReceiver_;
    // An Alt press has reached the window and its key event is still to come: with a screen
    // reader, the accessibility bridge holds each key until the reader has seen it and then
    // sends a copy, which Qt offers to the shortcuts, and so to the menu bar, a second time.
    bool altOnItsWay_ = false;
    // The time the X server gave that Alt, which the copy does not carry.
    quint64 altTime_ = 0;
};
