#include "gui/application.h"

#include <QFont>
#include <exception>

#include "core/version.h"
#include "gui/prompts.h"

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName("Quillane");
    setApplicationVersion(QUILLANE_VERSION);
    // The layouts name the fonts of the original design; where those are not
    // installed, use the desktop's ordinary sans-serif faces of the same size.
    // Liberation Sans keeps the metrics the layouts were drawn for.
    QFont::insertSubstitutions("MS Sans Serif",
                               {"Microsoft Sans Serif", "Liberation Sans", "Arial", "DejaVu Sans"});
    QFont::insertSubstitutions("Verdana", {"DejaVu Sans", "Liberation Sans"});
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ShowException(e.what());
    } catch (...) {
        // Nothing may unwind through Qt's event loop, whatever was thrown.
        ShowException("Unknown error");
    }
    return false;
}

void TApplication::ShowException(const char* message) {
    if (Prompts)
        Prompts->Error(activeWindow(), message);
}
