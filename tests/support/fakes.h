// Recording fakes of the platform services, for window and run tests.
#pragma once

#include <QCoreApplication>
#include <QDialog>
#include <deque>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "gui/prompts.h"
#include "macro/keysink_recording.h"
#include "platform/platform.h"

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
    void Open(const std::string& url) override { Opened.push_back(url); }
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

// Answers boxes from a script and records what was shown.
class TFakePrompts : public IPrompts {
public:
    struct Shown {
        std::string kind; // "confirm", "inform", "error", "dialog"
        std::string text; // box text, or the dialog's object name
    };
    std::vector<Shown> Log;
    std::deque<bool> ConfirmAnswers; // Yes when empty
    // Runs the dialog while it is "modal" and returns its result; by default
    // the dialog is just rejected.
    std::function<int(QDialog&)> OnExec;

    bool Confirm(QWidget*, const std::string& text) override {
        Log.push_back({"confirm", text});
        if (ConfirmAnswers.empty())
            return true;
        const bool answer = ConfirmAnswers.front();
        ConfirmAnswers.pop_front();
        return answer;
    }
    // Answers No unless a test queued Yes in ConfirmAnswers.
    bool ConfirmNo(QWidget*, const std::string& text) override {
        Log.push_back({"confirm-no", text});
        if (ConfirmAnswers.empty())
            return false;
        const bool answer = ConfirmAnswers.front();
        ConfirmAnswers.pop_front();
        return answer;
    }
    void Inform(QWidget*, const std::string& text) override { Log.push_back({"inform", text}); }
    // Runs while an error box is "open", as the box's own message loop would.
    std::function<void()> OnError;
    void Error(QWidget*, const std::string& text) override {
        Log.push_back({"error", ErrorBoxText(text)});
        if (OnError)
            OnError();
    }
    int Exec(QDialog& dialog) override {
        Log.push_back({"dialog", dialog.objectName().toStdString()});
        return OnExec ? OnExec(dialog) : QDialog::Rejected;
    }
};

// A platform made of the fakes above; the pointers stay owned by `Platform`.
// Time moves only when the keys wait; each wait still runs Qt's events.
struct TFakePlatform {
    TPlatform Platform;
    TFakeClipboard* Clipboard;
    TFakeUrlOpener* Urls;
    TFakeSound* Sound;
    TFakeKeyClock* Clock;
    TCountingEventPump* Pump;
    TRecordingKeySink* Keys;
    TFakeHttp* Http;
    TFakePlatform() {
        auto clipboard = std::make_unique<TFakeClipboard>();
        auto urls = std::make_unique<TFakeUrlOpener>();
        auto sound = std::make_unique<TFakeSound>();
        auto clock = std::make_unique<TFakeKeyClock>();
        auto pump = std::make_unique<TCountingEventPump>();
        pump->OnProcess = [] { QCoreApplication::processEvents(); };
        auto keys = std::make_unique<TRecordingKeySink>(*clock);
        auto http = std::make_unique<TFakeHttp>();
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
