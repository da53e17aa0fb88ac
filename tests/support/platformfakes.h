// Recording fakes of the platform services, free of any toolkit, for the
// window logic's and the run's tests.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "services/platform.h"
#include "support/keysink_recording.h"

class TFakeClipboard : public IClipboard {
public:
    std::string Text;
    bool Fail = false; // as if another program held the clipboard
    int Reads = 0;
    std::vector<std::string> Written;
    std::string GetText() override {
        ++Reads;
        if (Fail)
            throw std::runtime_error("Cannot open clipboard");
        return Text;
    }
    void SetText(const std::string& text) override {
        if (Fail)
            throw std::runtime_error("Cannot open clipboard");
        Text = text;
        Written.push_back(text);
    }
};

class TFakeUrlOpener : public IUrlOpener {
public:
    std::vector<std::string> Opened;
    bool NoBrowser = false; // every address is refused, as with no browser installed
    bool Open(const std::string& url) override {
        Opened.push_back(url);
        return !NoBrowser;
    }
};

class TFakeSound : public ISoundPlayer {
public:
    std::vector<std::string> Played;
    std::function<void()> OnPlay; // runs while "playing", to check ordering
    void PlayResource(const std::string& name) override {
        Played.push_back(name);
        if (OnPlay)
            OnPlay();
    }
};

// Answers every request with `Reply`, or throws `Failure` when it is set.
class TFakeHttp : public IHttpClient {
public:
    struct Request {
        std::string url;
        std::vector<std::string> headers;
    };
    std::vector<Request> Requests;
    std::string Reply;
    std::string Failure;
    std::string Get(const std::string& url, const std::vector<std::string>& headers) override {
        Requests.push_back({url, headers});
        if (!Failure.empty())
            throw std::runtime_error(Failure);
        return Reply;
    }
};

// The session's run lock; `Elsewhere` stands for another Quillane holding it.
class TFakeRunLock : public IRunLock {
public:
    bool Elsewhere = false;
    bool Held = false;
    int Taken = 0;
    bool TryLock() override {
        if (Elsewhere)
            return false;
        Held = true;
        ++Taken;
        return true;
    }
    void Unlock() override { Held = false; }
};

// Records the indicator's calls as texts: "normal 3/10", "paused 0/10",
// "error 3/10", "none", "notify TEXT", "withdraw", "attach".
class TFakeIndicator : public IRunIndicator {
public:
    std::vector<std::string> Calls;
    void AttachWindow(TWindowId) override { Calls.push_back("attach"); }
    void SetState(TState state, int done, int total) override {
        static const char* const names[] = {"none", "normal", "paused", "error"};
        std::string call = names[static_cast<int>(state)];
        if (state != TState::None)
            call += " " + std::to_string(done) + "/" + std::to_string(total);
        // Repeats say nothing new to the user.
        if (Calls.empty() || Calls.back() != call)
            Calls.push_back(call);
    }
    void NotifyEnd(const std::string& text) override { Calls.push_back("notify " + text); }
    void Withdraw() override { Calls.push_back("withdraw"); }
};

// A platform made of the fakes above; the pointers stay owned by `Platform`.
// Time moves only when the keys wait.
struct TFakeServices {
    TPlatform Platform;
    TFakeClipboard* Clipboard;
    TFakeUrlOpener* Urls;
    TFakeSound* Sound;
    TFakeKeyClock* Clock;
    TCountingEventPump* Pump;
    TRecordingKeySink* Keys;
    TFakeHttp* Http;
    TFakeRunLock* RunLock;
    TFakeIndicator* Indicator;
    TFakeServices() {
        auto clipboard = std::make_unique<TFakeClipboard>();
        auto urls = std::make_unique<TFakeUrlOpener>();
        auto sound = std::make_unique<TFakeSound>();
        auto clock = std::make_unique<TFakeKeyClock>();
        auto pump = std::make_unique<TCountingEventPump>();
        auto keys = std::make_unique<TRecordingKeySink>(*clock);
        auto http = std::make_unique<TFakeHttp>();
        auto runLock = std::make_unique<TFakeRunLock>();
        RunLock = runLock.get();
        Platform.RunLock = std::move(runLock);
        auto indicator = std::make_unique<TFakeIndicator>();
        Indicator = indicator.get();
        Platform.Indicator = std::move(indicator);
        Clipboard = clipboard.get();
        Urls = urls.get();
        Sound = sound.get();
        Clock = clock.get();
        Pump = pump.get();
        Keys = keys.get();
        Http = http.get();
        Platform.Clock = std::move(clock);
        Platform.Pump = std::move(pump);
        Platform.Clipboard = std::move(clipboard);
        Platform.UrlOpener = std::move(urls);
        Platform.Sound = std::move(sound);
        Platform.Keys = std::move(keys);
        Platform.Http = std::move(http);
    }
};
