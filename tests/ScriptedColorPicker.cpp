/*
 * Plays back a preset answer: answerPick, answerCancel or answerFail sets the outcome each later
 * start() reports, and start() emits it from the event loop through a zero-delay timer.
 */
#include "ScriptedColorPicker.h"

#include <QTimer>

namespace ScreenPicking {

void ScriptedColorPicker::answerPick(QRgb colour)
{
    outcome_ = Outcome::Pick;
    colour_ = colour;
}

void ScriptedColorPicker::answerCancel()
{
    outcome_ = Outcome::Cancel;
}

void ScriptedColorPicker::answerFail(PickFailure why)
{
    outcome_ = Outcome::Fail;
    failure_ = why;
}

void ScriptedColorPicker::start()
{
    // A start() while an answer is still queued is ignored and not counted.
    if (busy_)
        return;
    busy_ = true;
    ++starts_;
    QTimer::singleShot(0, this, [this] {
        // Cleared before emitting, so a slot can start another pick.
        busy_ = false;
        switch (outcome_) {
        case Outcome::Pick:
            emit picked(colour_);
            break;
        case Outcome::Cancel:
            emit cancelled();
            break;
        case Outcome::Fail:
            emit failed(failure_);
            break;
        }
    });
}

} // namespace ScreenPicking
