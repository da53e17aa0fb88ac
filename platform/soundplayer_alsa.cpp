// Synchronous playback through ALSA.
#include <alsa/asoundlib.h>
#include <cerrno>
#include <mutex>

#include "core/wavefile.h"
#include "platform/soundplayer.h"

namespace {

// ALSA prints every failed device lookup to stderr; on a machine without a
// sound card that would be a screenful per alert, and a missing device is
// not worth a word.
void QuietAlsaError(const char*, int, const char*, int, const char*, ...) {}

void SilenceAlsa() {
    static std::once_flag once;
    std::call_once(once, [] { snd_lib_error_set_handler(QuietAlsaError); });
}

snd_pcm_format_t PcmFormat(uint16_t bitsPerSample) {
    switch (bitsPerSample) {
    case 8:
        return SND_PCM_FORMAT_U8;
    case 16:
        return SND_PCM_FORMAT_S16_LE;
    case 24:
        return SND_PCM_FORMAT_S24_3LE;
    case 32:
        return SND_PCM_FORMAT_S32_LE;
    default:
        return SND_PCM_FORMAT_UNKNOWN;
    }
}

struct TPcmCloser {
    void operator()(snd_pcm_t* pcm) const { snd_pcm_close(pcm); }
};

// Enough buffering that a busy machine does not underrun, short enough that
// the sound starts promptly.
constexpr unsigned BufferMicroseconds = 200000;

} // namespace

TPlayResult PlayWaveSync(const void* bytes, size_t size, const std::string& device) {
    TWaveSound sound;
    std::string error;
    if (!ParseWave(bytes, size, sound, error))
        return TPlayResult::NotPlayable;
    SilenceAlsa();

    // Opened non-blocking so that a device held by another program gives an
    // error instead of hanging the window until it is released; the writes
    // below then block as usual.
    snd_pcm_t* raw = nullptr;
    if (snd_pcm_open(&raw, device.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0)
        return TPlayResult::NoDevice;
    std::unique_ptr<snd_pcm_t, TPcmCloser> pcm(raw);
    if (snd_pcm_nonblock(pcm.get(), 0) < 0)
        return TPlayResult::DeviceError;

    const TWaveFormat& f = sound.Format;
    if (snd_pcm_set_params(pcm.get(), PcmFormat(f.BitsPerSample), SND_PCM_ACCESS_RW_INTERLEAVED,
                           f.Channels, f.SampleRate, 1, BufferMicroseconds) < 0)
        return TPlayResult::DeviceError;

    const uint8_t* next = sound.Data;
    snd_pcm_uframes_t left = sound.FrameCount();
    while (left > 0) {
        snd_pcm_sframes_t written = snd_pcm_writei(pcm.get(), next, left);
        if (written == -EAGAIN || written == -EINTR)
            continue;
        if (written < 0) {
            // An underrun or a suspend: prepare again and go on where we were.
            if (snd_pcm_recover(pcm.get(), int(written), 1) < 0)
                return TPlayResult::DeviceError;
            continue;
        }
        next += size_t(written) * f.BlockAlign;
        left -= snd_pcm_uframes_t(written);
    }
    // Closing would drop whatever is still buffered: wait for it to play.
    if (snd_pcm_drain(pcm.get()) < 0)
        return TPlayResult::DeviceError;
    return TPlayResult::Played;
}
