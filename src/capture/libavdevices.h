#pragma once

// FFmpeg's device layers (Video4Linux2, ALSA, lavfi), registered once.
//
// The device library is loaded here, when a camera or sound input is first
// opened, not when the program starts: with what it brings along (sound
// servers, display layers, some hundred libraries) it doubles the start of
// a command that only reads a recording. False when it cannot be loaded;
// the device layers are then missing and opening a device says so.
bool RegisterLibavDevices();
