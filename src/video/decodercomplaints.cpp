#include "video/decodercomplaints.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
}

#include <cstring>
#include <mutex>

namespace {

void forwardingHook(void* context, int level, const char* format, va_list arguments)
{
    DecoderComplaints::note(context, level, format);
    av_log_default_callback(context, level, format, arguments);
}

} // namespace

void DecoderComplaints::note(void* context, int level, const char* format)
{
    if (!context)
        return;
    const AVClass* kind = *static_cast<const AVClass* const*>(context);
    if (!kind || std::strcmp(kind->class_name, "AVCodecContext") != 0)
        return;
    auto* watch = static_cast<DecoderComplaints*>(static_cast<AVCodecContext*>(context)->opaque);
    if (!watch || watch->m_tag != kTag)
        return;
    // A run that starts at a recovery point is told to forget reference
    // pictures from before it, which it never had: no fault of the stream,
    // and what follows is decoded alike whatever the threads do (a
    // reference truly missing is complained of when it is used).
    if (format && std::strncmp(format, "mmco: unref short failure", 25) == 0)
        return;
    // Errors, and the note that broken areas were concealed (told as
    // information, not as an error).
    if (level <= AV_LOG_ERROR || (format && std::strncmp(format, "concealing", 10) == 0))
        watch->m_heard.store(true, std::memory_order_release);
}

void DecoderComplaints::attach(AVCodecContext* codec)
{
    // One hook for the process, installed the first time a decoder is
    // watched; it passes every message on to FFmpeg's own printing.
    static std::once_flag hooked;
    std::call_once(hooked, [] { av_log_set_callback(forwardingHook); });
    codec->opaque = this;
}
