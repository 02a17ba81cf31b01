#pragma once

#include <atomic>

struct AVCodecContext;

// Whether a decoder has complained about its stream: an error, or a picture
// patched up where the stream was broken. Decoding side by side, the
// decoder may copy a picture out before the thread that patches it up has
// marked it so; its complaint, though, is made by the time a picture that
// follows it in decode order comes out, whatever the threads' timing.
//
// The watch hangs on the decoder's `opaque`, which every decoding thread
// copies; the station's decoders keep `opaque` for this. The watch must
// outlive the codec context it is attached to.
class DecoderComplaints {
public:
    void attach(AVCodecContext* codec);
    bool heard() const { return m_heard.load(std::memory_order_acquire); }
    void forget() { m_heard.store(false, std::memory_order_release); }

    // Called for every message FFmpeg logs, from any thread.
    static void note(void* context, int level, const char* format);

private:
    // Tells the station's watches from anything else a codec context's
    // `opaque` may hold.
    static constexpr unsigned kTag = 0x52414d50;
    unsigned m_tag = kTag;
    std::atomic<bool> m_heard{false};
};
