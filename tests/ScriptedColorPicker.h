#pragma once
// A picker that answers what it was told to, for tests: like the real ones it answers from the
// event loop, after start() has returned.
#include "ScreenColorPicker.h"

namespace ScreenPicking {

class ScriptedColorPicker : public ScreenColorPicker
{
    Q_OBJECT

public:
    enum class Outcome { Pick, Cancel, Fail };

    using ScreenColorPicker::ScreenColorPicker;

    void answerPick(QRgb colour);
    void answerCancel();
    void answerFail(PickFailure why);

    void start() override;

    // How many picks were started.
    [[nodiscard]] int starts() const { return starts_; }

private:
    Outcome outcome_ = Outcome::Cancel;
    QRgb colour_ = 0;
    PickFailure failure_ = PickFailure::NoPortal;
    int starts_ = 0;
    bool busy_ = false;
};

} // namespace ScreenPicking
