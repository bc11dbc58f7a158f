// Gamepads and the touch D-pad on the page. Merely listening for pads makes
// the browser poll them, so the page listens only when asked: while it
// listens and a pad is connected, and while a touch holds a direction, the
// page reads them once an animation frame and sends the game the keys a
// keyboard player would press (a held direction repeats as a held key
// does); otherwise nothing is read and the page rests.
#pragma once

namespace web_gamepad {

// Listens for pads from the start when the page's player last played with
// one; otherwise only once the page asks.
void start();

}  // namespace web_gamepad

// Called by the page: listen for pads (1) or stop (0), letting go of any
// connected.
extern "C" void web_gamepad_listen(int listen);

// Called by the page: the touch D-pad holds a direction, by the standard
// pad layout's D-pad buttons (12 up, 13 down, 14 left, 15 right), or -1
// when let go.
extern "C" void web_touch_direction(int button);
