#pragma once
// Keeps the pointer inside one control while a drag on it lasts. Where the platform lets a
// program move the pointer (X11), a move that lands outside the control puts the pointer back
// at the nearest pixel inside it at once. Elsewhere (Wayland, offscreen) the pointer cannot be
// held, so callers always clamp their coordinates with clampToControl as well.
#include <QPoint>
#include <QPointer>
#include <QWidget>

class PointerConfinement
{
public:
    // Makes `control` the one the pointer is held in. Nothing moves yet: each move during the
    // drag goes through keepInside, which puts the pointer back where it can.
    void confine(QWidget* control);
    // Frees the pointer; harmless when it is not confined.
    void free();

    [[nodiscard]] QWidget* control() const { return control_; }

    // Called with a move's position in `control`'s coordinates: while the pointer is confined
    // to it and the position lies outside, the pointer goes back inside.
    void keepInside(QWidget* control, QPoint position);

    // The nearest point of `control`'s own pixels.
    [[nodiscard]] static QPoint clampToControl(const QWidget* control, QPoint position);

    [[nodiscard]] static bool canMovePointer();

private:
    QPointer<QWidget> control_;
};
