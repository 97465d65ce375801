#pragma once
// Records the mouse events that reach the pickable controls while no action sends one (from the
// platform, a timer or a synthetic move), so that the history shows them beside a failure.
#include <QObject>
#include <QStringList>

#include <functional>

class StrayMouseWatch : public QObject
{
public:
    std::function<bool(QObject*)> isPickable;
    // Set while an action sends a mouse event of its own.
    bool sending = false;
    QStringList seen;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
