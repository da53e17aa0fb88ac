#include <QDir>
#include <QIcon>

#include "app/application.h"
#include "app/mainwindow.h"
#include "app/platform.h"
#include "app/prompts.h"
#include "app/text.h"

int main(int argc, char** argv) {
    TApplication app(argc, argv);
    app.setWindowIcon(QIcon(":/pictures/quillane.png"));
    TWidgetPrompts prompts;
    app.SetPrompts(&prompts);
    TPlatform platform = CreatePlatform();

    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    const std::string executable = FromQ(QDir::toNativeSeparators(app.applicationFilePath()));

    TfrmMain frmMain(platform, prompts, arguments, executable);
    frmMain.show();
    return app.exec();
}
