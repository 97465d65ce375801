#pragma once
// The kind of desktop the application runs on: the one place in the program that asks.
namespace platform {

enum class DisplayServer {
    X11,
    Wayland,
    Offscreen, // no windows of its own: the offscreen and minimal platforms of tests and renders
    Other,
};
[[nodiscard]] DisplayServer displayServer();

} // namespace platform
