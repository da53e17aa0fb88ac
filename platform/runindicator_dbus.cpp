// The run indicator of a Linux desktop, on the session bus: progress and a
// count on the program's launcher entry (the LauncherEntry signal that docks
// and task managers read for a desktop entry), and the desktop notification
// at a run's end. Without a session bus, or without a notification service,
// nothing is shown and nothing is reported: the window still says it all.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <memory>
#include <optional>

#include "platform/platform_qt.h"
#include "platform/text.h"

namespace {

const char* const EntryUri = "application://quillane.desktop";
const char* const EntryPath = "/com/canonical/unity/launcherentry/quillane";
const char* const NotifyService = "org.freedesktop.Notifications";
const char* const NotifyPath = "/org/freedesktop/Notifications";
// A notification service that does not answer by then is taken as absent.
constexpr int CallTimeoutMs = 3000;

class TDBusRunIndicator : public IRunIndicator {
public:
    TDBusRunIndicator() : Bus(QDBusConnection::sessionBus()) {}
    ~TDBusRunIndicator() override {
        if (!Bus.isConnected() || !Sent)
            return;
        // Nobody can come back to a program that has ended: a dock keeps the
        // entry's last state, so it must not go on asking for attention. The
        // notification stays, to be read.
        if (Urgent) {
            Urgent = false;
            SetUrgent();
        }
        // An "autoclose" run ends the program right after its notification:
        // it must have reached the service, and the entry its last state.
        Settle();
        QDBusMessage ping = QDBusMessage::createMethodCall(
            "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus.Peer", "Ping");
        Bus.call(ping, QDBus::Block, CallTimeoutMs);
    }

    void AttachWindow(TWindowId) override {}

    void SetState(TState state, int done, int total) override {
        const bool shown = state != TState::None && total > 0;
        QVariantMap properties;
        properties["progress"] = shown ? static_cast<double>(done) / total : 0.0;
        properties["progress-visible"] = shown;
        // The names still to type.
        properties["count"] = static_cast<qint64>(shown ? total - done : 0);
        properties["count-visible"] = shown && done < total;
        properties["urgent"] = Urgent;
        Update(properties);
    }

    void NotifyEnd(const std::string& text) override {
        Urgent = true;
        SetUrgent();
        if (!Bus.isConnected())
            return;
        Settle();
        QDBusMessage call =
            QDBusMessage::createMethodCall(NotifyService, NotifyPath, NotifyService, "Notify");
        QVariantMap hints;
        hints["desktop-entry"] = QString("quillane");
        // Replaces the last run's notification rather than stacking another.
        call << QString("Quillane") << static_cast<uint>(Shown) << QString("quillane")
             << QString("Quillane") << ToQ(text) << QStringList() << hints << -1;
        Pending = std::make_unique<QDBusPendingCall>(Bus.asyncCall(call, CallTimeoutMs));
        Sent = true;
        // Gone with the indicator, so no answer arrives after it.
        auto* watcher = new QDBusPendingCallWatcher(*Pending, &Watchers);
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                         [this](QDBusPendingCallWatcher* finished) {
                             Settle();
                             finished->deleteLater();
                         });
    }

    void Withdraw() override {
        if (Urgent) {
            Urgent = false;
            SetUrgent();
        }
        if (!Bus.isConnected())
            return;
        Settle();
        if (Shown == 0)
            return;
        QDBusMessage call = QDBusMessage::createMethodCall(NotifyService, NotifyPath, NotifyService,
                                                           "CloseNotification");
        call << static_cast<uint>(Shown);
        Bus.asyncCall(call, CallTimeoutMs);
        Shown = 0;
    }

private:
    // The notification's id comes with the service's answer: waited for
    // here, at most the call's time limit.
    void Settle() {
        if (!Pending)
            return;
        Pending->waitForFinished();
        const QDBusPendingReply<uint> reply = *Pending;
        if (reply.isValid())
            Shown = reply.value();
        Pending.reset();
    }
    void SetUrgent() {
        QVariantMap properties;
        properties["urgent"] = Urgent;
        Update(properties);
    }
    void Update(const QVariantMap& properties) {
        if (!Bus.isConnected() || properties == Last)
            return;
        Last = properties;
        QDBusMessage signal =
            QDBusMessage::createSignal(EntryPath, "com.canonical.Unity.LauncherEntry", "Update");
        signal << QString(EntryUri) << properties;
        Sent = Bus.send(signal) || Sent;
    }

    QDBusConnection Bus;
    QVariantMap Last;
    bool Urgent = false;
    bool Sent = false; // anything went out on the bus
    uint Shown = 0;    // the notification on screen, 0 for none
    std::unique_ptr<QDBusPendingCall> Pending;
    QObject Watchers;
};

} // namespace

std::unique_ptr<IRunIndicator> CreateDBusRunIndicator() {
    return std::make_unique<TDBusRunIndicator>();
}
