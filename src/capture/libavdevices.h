#pragma once

extern "C" {
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
}

#include <mutex>

// FFmpeg's device layers (Video4Linux2, ALSA, lavfi), registered once.
inline void RegisterLibavDevices()
{
    static std::once_flag once;
    std::call_once(once, [] { avdevice_register_all(); });
}
