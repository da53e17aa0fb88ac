#include "platform/eventpump_qt.h"

#include <QCoreApplication>

namespace {

class TQtEventPump : public IEventPump {
public:
    // Handles what is pending and returns; it never waits for new events.
    void ProcessPendingEvents() override { QCoreApplication::processEvents(); }
};

} // namespace

std::unique_ptr<IEventPump> CreateQtEventPump() {
    return std::make_unique<TQtEventPump>();
}
