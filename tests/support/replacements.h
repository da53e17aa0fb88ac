// Counts how often a file is replaced by a rename into its folder (inotify),
// so a test can tell one replacement from several.
#pragma once

#include <cstring>
#include <string>
#include <sys/inotify.h>
#include <unistd.h>

class TReplacementCounter {
public:
    TReplacementCounter(const std::string& folder, std::string name) : Name(std::move(name)) {
        Fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (Fd >= 0)
            // Moves out are watched too: two identical events in a row would
            // be merged into one.
            inotify_add_watch(Fd, folder.c_str(), IN_MOVED_TO | IN_MOVED_FROM);
    }
    ~TReplacementCounter() {
        if (Fd >= 0)
            close(Fd);
    }
    TReplacementCounter(const TReplacementCounter&) = delete;
    TReplacementCounter& operator=(const TReplacementCounter&) = delete;

    bool Watching() const { return Fd >= 0; }

    // Renames onto the file since the last call.
    int Count() {
        int count = 0;
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t n = read(Fd, buffer, sizeof buffer);
            if (n <= 0)
                return count;
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if ((event->mask & IN_MOVED_TO) && event->len > 0 && Name == event->name)
                    ++count;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

private:
    int Fd = -1;
    std::string Name;
};
