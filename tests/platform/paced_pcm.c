/* A software sound card for the playback tests, loaded by ALSA as a PCM plugin.
 *
 * ALSA's "null" device takes any amount of sound at once and its drain
 * returns immediately, so it cannot show that a player waits for the end of
 * a sound. This device consumes frames at the stream's sample rate by the
 * monotonic clock, as a card clocked by its converter does, and discards them:
 * writes block while its buffer is full, drain returns when the last frame has
 * been consumed, and closing it early drops what was still buffered. On close
 * it writes "<frames received> <frames consumed>" to the file named by its
 * "report" setting, so a test can tell a sound played to its end from one cut
 * short.
 *
 *   pcm_type.quillane_paced { lib "/path/to/libasound_module_pcm_quillane_paced.so" }
 *   pcm.paced { type quillane_paced report "/tmp/report.txt" }
 */
#include <alsa/asoundlib.h>
#include <alsa/pcm_external.h>
#include <errno.h>
#include <poll.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

typedef struct {
    snd_pcm_ioplug_t io;
    int timer; /* wakes poll() every 2 ms so waiting writers look again */
    char* report;
    uint64_t received; /* frames handed over since prepare */
    double consumed;   /* frames taken by the clock since prepare */
    double last;       /* clock reading of the last advance, while running */
    int running;
} paced_t;

static double Now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

static void Advance(paced_t* p) {
    if (!p->running)
        return;
    const double t = Now();
    p->consumed += (t - p->last) * p->io.rate;
    p->last = t;
    /* Out of frames the clock stalls, as on an underrun. */
    if (p->consumed > (double)p->received)
        p->consumed = (double)p->received;
}

static int PacedStart(snd_pcm_ioplug_t* io) {
    paced_t* p = io->private_data;
    p->running = 1;
    p->last = Now();
    return 0;
}

static int PacedStop(snd_pcm_ioplug_t* io) {
    paced_t* p = io->private_data;
    Advance(p);
    p->running = 0;
    return 0;
}

static snd_pcm_sframes_t PacedPointer(snd_pcm_ioplug_t* io) {
    paced_t* p = io->private_data;
    Advance(p);
    return (snd_pcm_sframes_t)((uint64_t)p->consumed % io->buffer_size);
}

static snd_pcm_sframes_t PacedTransfer(snd_pcm_ioplug_t* io, const snd_pcm_channel_area_t* areas,
                                       snd_pcm_uframes_t offset, snd_pcm_uframes_t size) {
    paced_t* p = io->private_data;
    (void)areas;
    (void)offset;
    p->received += size;
    return (snd_pcm_sframes_t)size;
}

static int PacedPrepare(snd_pcm_ioplug_t* io) {
    paced_t* p = io->private_data;
    p->received = 0;
    p->consumed = 0;
    p->running = 0;
    return 0;
}

static int PacedPollRevents(snd_pcm_ioplug_t* io, struct pollfd* pfd, unsigned int nfds,
                            unsigned short* revents) {
    paced_t* p = io->private_data;
    uint64_t ticks;
    (void)nfds;
    *revents = 0;
    if (pfd[0].revents & POLLIN) {
        /* Clear the tick; the caller checks the room in the buffer itself. */
        if (read(p->timer, &ticks, sizeof ticks) < 0 && errno != EAGAIN)
            return -errno;
        *revents = io->stream == SND_PCM_STREAM_PLAYBACK ? POLLOUT : POLLIN;
    }
    return 0;
}

static int PacedClose(snd_pcm_ioplug_t* io) {
    paced_t* p = io->private_data;
    if (p->report) {
        FILE* f = fopen(p->report, "w");
        if (f) {
            fprintf(f, "%llu %llu\n", (unsigned long long)p->received,
                    (unsigned long long)p->consumed);
            fclose(f);
        }
        free(p->report);
    }
    close(p->timer);
    free(p);
    return 0;
}

static const snd_pcm_ioplug_callback_t PacedCallbacks = {
    .start = PacedStart,
    .stop = PacedStop,
    .pointer = PacedPointer,
    .transfer = PacedTransfer,
    .close = PacedClose,
    .prepare = PacedPrepare,
    .poll_revents = PacedPollRevents,
};

SND_PCM_PLUGIN_DEFINE_FUNC(quillane_paced) {
    snd_config_iterator_t i, next;
    const char* report = NULL;
    paced_t* p;
    int err;
    static const unsigned int access[] = {SND_PCM_ACCESS_RW_INTERLEAVED};
    static const unsigned int formats[] = {SND_PCM_FORMAT_U8, SND_PCM_FORMAT_S16_LE,
                                           SND_PCM_FORMAT_S24_3LE, SND_PCM_FORMAT_S32_LE};
    const struct itimerspec tick = {{0, 2000000}, {0, 2000000}};
    (void)root;

    snd_config_for_each(i, next, conf) {
        snd_config_t* n = snd_config_iterator_entry(i);
        const char* id;
        if (snd_config_get_id(n, &id) < 0)
            continue;
        if (strcmp(id, "comment") == 0 || strcmp(id, "type") == 0 || strcmp(id, "hint") == 0)
            continue;
        if (strcmp(id, "report") == 0 && snd_config_get_string(n, &report) == 0)
            continue;
        SNDERR("Unknown field %s", id);
        return -EINVAL;
    }
    if (stream != SND_PCM_STREAM_PLAYBACK)
        return -EINVAL;

    p = calloc(1, sizeof *p);
    if (!p)
        return -ENOMEM;
    p->timer = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (p->timer < 0 || timerfd_settime(p->timer, 0, &tick, NULL) < 0) {
        err = -errno;
        if (p->timer >= 0)
            close(p->timer);
        free(p);
        return err;
    }
    p->report = report ? strdup(report) : NULL;
    p->io.version = SND_PCM_IOPLUG_VERSION;
    p->io.name = "Quillane paced test device";
    p->io.callback = &PacedCallbacks;
    p->io.private_data = p;
    p->io.poll_fd = p->timer;
    p->io.poll_events = POLLIN;

    err = snd_pcm_ioplug_create(&p->io, name, stream, mode);
    if (err < 0) {
        close(p->timer);
        free(p->report);
        free(p);
        return err;
    }
    if ((err = snd_pcm_ioplug_set_param_list(&p->io, SND_PCM_IOPLUG_HW_ACCESS, 1, access)) < 0 ||
        (err = snd_pcm_ioplug_set_param_list(&p->io, SND_PCM_IOPLUG_HW_FORMAT, 4, formats)) < 0 ||
        (err = snd_pcm_ioplug_set_param_minmax(&p->io, SND_PCM_IOPLUG_HW_CHANNELS, 1, 8)) < 0 ||
        (err = snd_pcm_ioplug_set_param_minmax(&p->io, SND_PCM_IOPLUG_HW_RATE, 1000, 384000)) < 0 ||
        (err = snd_pcm_ioplug_set_param_minmax(&p->io, SND_PCM_IOPLUG_HW_PERIOD_BYTES, 64,
                                               1 << 20)) < 0 ||
        (err = snd_pcm_ioplug_set_param_minmax(&p->io, SND_PCM_IOPLUG_HW_PERIODS, 2, 64)) < 0) {
        snd_pcm_ioplug_delete(&p->io); /* calls PacedClose */
        return err;
    }
    *pcmp = p->io.pcm;
    return 0;
}

SND_PCM_PLUGIN_SYMBOL(quillane_paced);
