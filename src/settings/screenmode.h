#pragma once

// Why a screen is being shown: the navigation reasons the screens' behaviour
// depends on. The application object keeps the one current value and hands
// each screen what follows from it through typed calls; no screen reads or
// writes another screen's reason.
enum class ScreenMode {
    none,
    Capture,          // a recording has just ended (or the capture screen went back to the main screen)
    CaptureGoToTimer, // the capture screen went to the frame selection screen without recording
    Setup,            // the main screen opened the capture or frame selection screen
    View,             // the video log viewer handed over a recorded video
    SelectFrame,      // a frame was accepted on the frame selection screen
    Timer,            // the frame selection screen handed back to the capture or main screen
    Measure,          // the measurement screen went on to capture the next jump
    PictureLog,       // the picture log viewer put a picture on the measurement screen
    PictureLoadMenu,  // the measurement screen loaded a picture file
};
