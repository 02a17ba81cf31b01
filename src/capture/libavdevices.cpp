#include "capture/libavdevices.h"

extern "C" {
#include <libavdevice/version_major.h>
}

#include <QLibrary>

#include <mutex>

bool RegisterLibavDevices()
{
    static std::once_flag once;
    static bool registered = false;
    std::call_once(once, [] {
        // The library of the FFmpeg we were built against: its major
        // version is in the file name (libavdevice.so.59, avdevice-59.dll).
#ifdef Q_OS_WIN
        QLibrary library(QStringLiteral("avdevice-%1").arg(LIBAVDEVICE_VERSION_MAJOR));
#else
        QLibrary library(QStringLiteral("avdevice"), LIBAVDEVICE_VERSION_MAJOR);
#endif
        // Kept loaded for the rest of the process: the layers it registers
        // live in it.
        using Register = void (*)();
        if (const auto registerAll = reinterpret_cast<Register>(library.resolve("avdevice_register_all"))) {
            registerAll();
            registered = true;
        }
    });
    return registered;
}
