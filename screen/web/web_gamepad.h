// Gamepads on the page: while one is connected the page reads every pad
// once an animation frame and sends the game the keys a keyboard player
// would press; with none, nothing is read and the page rests.
#pragma once

namespace web_gamepad {

// Listens for pads coming and going.
void start();

}  // namespace web_gamepad
