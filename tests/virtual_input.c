/* A pointer and a keyboard for the end-to-end tests on a wlroots compositor that has no input
 * devices (a headless sway). It holds one zwlr_virtual_pointer_v1 and one
 * zwp_virtual_keyboard_v1 for as long as it runs: a device that comes and goes with every move
 * is never seen by the clients under it. Commands come one a line on standard input; each is
 * answered "ok" once a roundtrip has passed (the compositor has handled it) or "error: ..."
 * when it cannot be sent. "ready" comes first, once both devices exist.
 *
 *   move X Y W H        the pointer to X/W, Y/H of the layout's bounding box (whole numbers:
 *                       W and H set the precision, e.g. 256 times the layout's logical size)
 *   press B, release B, click B      button B: left, right, middle or a code
 *   wheel N             N wheel steps, down when positive, as a mouse wheel gives them
 *   key NAME            a press and a release; NAME may carry modifiers: shift+Right, ctrl+q
 *   keydown NAME, keyup NAME
 *
 * Key names: Escape, Return, space, Tab, BackSpace, Left, Right, Up, Down, F1-F12, a-z, 0-9.
 * The keymap is the "us" layout of xkeyboard-config, compiled here with libxkbcommon. */
#define _GNU_SOURCE
#include <errno.h>
#include <linux/input-event-codes.h>
#include <stdbool.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

static struct wl_seat *seat;
static struct zwlr_virtual_pointer_manager_v1 *pointer_manager;
static struct zwp_virtual_keyboard_manager_v1 *keyboard_manager;

static void global(void *data, struct wl_registry *registry, uint32_t name, const char *interface,
                   uint32_t version)
{
    (void)data;
    if (!seat && strcmp(interface, wl_seat_interface.name) == 0)
        seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
    else if (strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
        pointer_manager = wl_registry_bind(registry, name,
                                           &zwlr_virtual_pointer_manager_v1_interface,
                                           version < 2 ? version : 2);
    else if (strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0)
        keyboard_manager =
            wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1);
}

static void global_remove(void *data, struct wl_registry *registry, uint32_t name)
{
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener registry_listener = {global, global_remove};

static uint32_t now_ms(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (uint32_t)(ts.tv_sec * 1000 + ts.tv_nsec / 1000000);
}

struct named_code {
    const char *name;
    uint32_t code;
};

static const struct named_code keys[] = {
    {"Escape", KEY_ESC},   {"Return", KEY_ENTER},     {"space", KEY_SPACE},   {"Tab", KEY_TAB},
    {"BackSpace", KEY_BACKSPACE}, {"Left", KEY_LEFT}, {"Right", KEY_RIGHT},  {"Up", KEY_UP},
    {"Down", KEY_DOWN},    {"F1", KEY_F1},            {"F2", KEY_F2},         {"F3", KEY_F3},
    {"F4", KEY_F4},        {"F5", KEY_F5},            {"F6", KEY_F6},         {"F7", KEY_F7},
    {"F8", KEY_F8},        {"F9", KEY_F9},            {"F10", KEY_F10},       {"F11", KEY_F11},
    {"F12", KEY_F12},      {"a", KEY_A},  {"b", KEY_B}, {"c", KEY_C}, {"d", KEY_D}, {"e", KEY_E},
    {"f", KEY_F},  {"g", KEY_G}, {"h", KEY_H}, {"i", KEY_I}, {"j", KEY_J}, {"k", KEY_K},
    {"l", KEY_L},  {"m", KEY_M}, {"n", KEY_N}, {"o", KEY_O}, {"p", KEY_P}, {"q", KEY_Q},
    {"r", KEY_R},  {"s", KEY_S}, {"t", KEY_T}, {"u", KEY_U}, {"v", KEY_V}, {"w", KEY_W},
    {"x", KEY_X},  {"y", KEY_Y}, {"z", KEY_Z}, {"0", KEY_0}, {"1", KEY_1}, {"2", KEY_2},
    {"3", KEY_3},  {"4", KEY_4}, {"5", KEY_5}, {"6", KEY_6}, {"7", KEY_7}, {"8", KEY_8},
    {"9", KEY_9},
};

static const struct named_code buttons[] = {
    {"left", BTN_LEFT}, {"right", BTN_RIGHT}, {"middle", BTN_MIDDLE},
    {"1", BTN_LEFT},    {"3", BTN_RIGHT},     {"2", BTN_MIDDLE},
};

static bool find_code(const struct named_code *table, size_t count, const char *name,
                      uint32_t *code)
{
    for (size_t i = 0; i < count; ++i) {
        if (strcmp(table[i].name, name) == 0) {
            *code = table[i].code;
            return true;
        }
    }
    return false;
}

/* The modifier masks of the compiled keymap, by the modifiers' names in a key name. */
static struct xkb_keymap *keymap;

static bool modifier_mask(const char *name, uint32_t *mask)
{
    const char *xkb_name = NULL;
    if (strcmp(name, "shift") == 0)
        xkb_name = XKB_MOD_NAME_SHIFT;
    else if (strcmp(name, "ctrl") == 0)
        xkb_name = XKB_MOD_NAME_CTRL;
    else if (strcmp(name, "alt") == 0)
        xkb_name = XKB_MOD_NAME_ALT;
    if (!xkb_name)
        return false;
    xkb_mod_index_t index = xkb_keymap_mod_get_index(keymap, xkb_name);
    if (index == XKB_MOD_INVALID)
        return false;
    *mask |= 1u << index;
    return true;
}

/* Splits "shift+ctrl+Right" into the modifiers' mask and the key's code. */
static bool parse_key(char *combo, uint32_t *mask, uint32_t *code)
{
    *mask = 0;
    char *plus;
    while ((plus = strchr(combo, '+')) != NULL && plus[1] != '\0') {
        *plus = '\0';
        if (!modifier_mask(combo, mask))
            return false;
        combo = plus + 1;
    }
    return find_code(keys, sizeof keys / sizeof keys[0], combo, code);
}

static bool send_keymap(struct zwp_virtual_keyboard_v1 *keyboard)
{
    struct xkb_context *context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (!context)
        return false;
    const struct xkb_rule_names names = {.rules = "evdev", .model = "pc105", .layout = "us"};
    keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    xkb_context_unref(context);
    if (!keymap)
        return false;
    char *text = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
    if (!text)
        return false;
    size_t size = strlen(text) + 1;
    int fd = memfd_create("tintwell-test-keymap", MFD_CLOEXEC);
    bool written = fd >= 0 && write(fd, text, size) == (ssize_t)size;
    free(text);
    if (written)
        zwp_virtual_keyboard_v1_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd,
                                       (uint32_t)size);
    if (fd >= 0)
        close(fd);
    return written;
}

static void key(struct zwp_virtual_keyboard_v1 *keyboard, uint32_t mask, uint32_t code,
                bool down, bool up)
{
    if (mask)
        zwp_virtual_keyboard_v1_modifiers(keyboard, mask, 0, 0, 0);
    if (down)
        zwp_virtual_keyboard_v1_key(keyboard, now_ms(), code, WL_KEYBOARD_KEY_STATE_PRESSED);
    if (up)
        zwp_virtual_keyboard_v1_key(keyboard, now_ms(), code, WL_KEYBOARD_KEY_STATE_RELEASED);
    if (mask)
        zwp_virtual_keyboard_v1_modifiers(keyboard, 0, 0, 0, 0);
}

static void button(struct zwlr_virtual_pointer_v1 *pointer, uint32_t code, bool down, bool up)
{
    if (down) {
        zwlr_virtual_pointer_v1_button(pointer, now_ms(), code, WL_POINTER_BUTTON_STATE_PRESSED);
        zwlr_virtual_pointer_v1_frame(pointer);
    }
    if (up) {
        zwlr_virtual_pointer_v1_button(pointer, now_ms(), code, WL_POINTER_BUTTON_STATE_RELEASED);
        zwlr_virtual_pointer_v1_frame(pointer);
    }
}

/* One command line; returns an error text, or NULL once the requests are queued. */
static const char *run(char *line, struct zwlr_virtual_pointer_v1 *pointer,
                       struct zwp_virtual_keyboard_v1 *keyboard)
{
    char command[16];
    char argument[64];
    unsigned x, y, width, height;
    int steps;
    uint32_t code, mask;
    if (sscanf(line, "move %u %u %u %u", &x, &y, &width, &height) == 4) {
        if (width == 0 || height == 0 || x > width || y > height)
            return "move: the position must lie within the extents";
        zwlr_virtual_pointer_v1_motion_absolute(pointer, now_ms(), x, y, width, height);
        zwlr_virtual_pointer_v1_frame(pointer);
    } else if (sscanf(line, "wheel %d", &steps) == 1) {
        if (steps < -100 || steps > 100)
            return "wheel: at most 100 steps";
        uint32_t t = now_ms();
        zwlr_virtual_pointer_v1_axis_source(pointer, WL_POINTER_AXIS_SOURCE_WHEEL);
        zwlr_virtual_pointer_v1_axis_discrete(pointer, t, WL_POINTER_AXIS_VERTICAL_SCROLL,
                                              wl_fixed_from_int(15 * steps), steps);
        zwlr_virtual_pointer_v1_frame(pointer);
    } else if (sscanf(line, "%15s %63s", command, argument) == 2) {
        bool is_key = strncmp(command, "key", 3) == 0;
        bool down = strcmp(command, "key") == 0 || strcmp(command, "keydown") == 0 ||
                    strcmp(command, "click") == 0 || strcmp(command, "press") == 0;
        bool up = strcmp(command, "key") == 0 || strcmp(command, "keyup") == 0 ||
                  strcmp(command, "click") == 0 || strcmp(command, "release") == 0;
        if (!down && !up)
            return "unknown command";
        if (is_key) {
            if (!parse_key(argument, &mask, &code))
                return "unknown key";
            key(keyboard, mask, code, down, up);
        } else {
            char *end;
            unsigned long number = strtoul(argument, &end, 0);
            if (!find_code(buttons, sizeof buttons / sizeof buttons[0], argument, &code)) {
                if (*end != '\0' || end == argument || number > UINT32_MAX)
                    return "unknown button";
                code = (uint32_t)number;
            }
            button(pointer, code, down, up);
        }
    } else {
        return "unknown command";
    }
    return NULL;
}

int main(void)
{
    setvbuf(stdout, NULL, _IOLBF, 0);
    struct wl_display *display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "virtual_input: cannot connect to the Wayland compositor\n");
        return 1;
    }
    struct wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, NULL);
    wl_display_roundtrip(display);
    if (!seat || !pointer_manager || !keyboard_manager) {
        fprintf(stderr, "virtual_input: the compositor offers no %s\n",
                !seat ? "seat" : !pointer_manager ? "zwlr_virtual_pointer_manager_v1"
                                                  : "zwp_virtual_keyboard_manager_v1");
        return 1;
    }
    struct zwlr_virtual_pointer_v1 *pointer =
        zwlr_virtual_pointer_manager_v1_create_virtual_pointer(pointer_manager, seat);
    struct zwp_virtual_keyboard_v1 *keyboard =
        zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(keyboard_manager, seat);
    if (!send_keymap(keyboard)) {
        fprintf(stderr, "virtual_input: cannot compile the keymap\n");
        return 1;
    }
    if (wl_display_roundtrip(display) < 0) {
        fprintf(stderr, "virtual_input: the compositor refused the devices\n");
        return 1;
    }
    printf("ready\n");

    char *line = NULL;
    size_t capacity = 0;
    int status = 0;
    while (getline(&line, &capacity, stdin) >= 0) {
        const char *error = run(line, pointer, keyboard);
        if (error) {
            printf("error: %s\n", error);
            continue;
        }
        if (wl_display_roundtrip(display) < 0) {
            fprintf(stderr, "virtual_input: the connection ended: %s\n", strerror(errno));
            status = 1;
            break;
        }
        printf("ok\n");
    }
    free(line);
    zwlr_virtual_pointer_v1_destroy(pointer);
    zwp_virtual_keyboard_v1_destroy(keyboard);
    wl_display_roundtrip(display);
    xkb_keymap_unref(keymap);
    wl_display_disconnect(display);
    return status;
}
