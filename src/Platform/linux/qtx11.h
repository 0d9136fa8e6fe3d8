#pragma once

#include <xcb/xcb.h>

// Qt's own connection to the X server, on which the program's windows live, and the small questions that the
// program's X11 pieces ask of it. Main thread.
namespace QtX11 {

// None where Qt does not run on X11 (Wayland, offscreen).
[[nodiscard]] xcb_connection_t *connection();
// The atom of `name`; XCB_ATOM_NONE where the server gives no answer.
[[nodiscard]] xcb_atom_t atom(xcb_connection_t *c, const char *name);
// The first screen's root window; none where the server lists no screen.
[[nodiscard]] xcb_window_t firstRoot(xcb_connection_t *c);

} // namespace QtX11
