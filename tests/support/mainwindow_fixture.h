// A main window over fake platform services, with its files in a temporary folder.
#pragma once

#include <QTest>
#include <gtest/gtest.h>
#include <memory>

#include "gui/application.h"
#include "gui/mainwindow.h"
#include "gui/pages.h"
#include "support/fakes.h"
#include "support/mainwindow_controls.h"
#include "support/tempdir.h"

class MainWindowTest : public ::testing::Test {
protected:
    TTempDir Dir;
    TFakePlatform Fakes;
    TFakePrompts Prompts;
    std::unique_ptr<TfrmMain> Window;

    std::string ExePath() const { return Dir.File("quillane"); }
    std::string IniPath() const { return Dir.File("quillane.ini"); }
    std::string LogPath() const { return Dir.File("dispatchlog.txt"); }

    // An accepted agreement and no update check, unless a test writes its own file.
    void WriteQuietSettings(const std::string& extra = "") {
        WriteFile(IniPath(), "[Main]\r\nUser Agreement=accepted\r\nUpdates=no\r\n" + extra);
    }

    TfrmMain& Create(std::vector<std::string> arguments = {}) {
        static_cast<TApplication*>(qApp)->SetPrompts(&Prompts);
        Window =
            std::make_unique<TfrmMain>(Fakes.Platform, Prompts, std::move(arguments), ExePath());
        return *Window;
    }

    void TearDown() override { static_cast<TApplication*>(qApp)->SetPrompts(nullptr); }
};
