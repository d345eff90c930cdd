#pragma once
// What only a Linux virtual console can do: say which modifier keys are held,
// and sound tones of a chosen pitch.

namespace tabulon {

// Whether standard output is a Linux virtual console.
bool OnVirtualConsole();

// The modifier bits (modifier::kShift, kAlt, kCtrl) of the keys held down
// now; 0 when the console cannot tell.
int HeldModifiers();

// Two tones, 400 Hz then 200 Hz, each about 55 ms; returns once the second
// has begun. False, with no sound, when the console refuses tones.
bool PlayAlertTones();

}  // namespace tabulon
