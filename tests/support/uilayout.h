// Checks a live Qt window against the .ui file it was drawn from: every
// control's place and size, caption, window title, tool tip and tab title, so
// the layout tests need no hand copy of the design. What the program sets on
// purpose after building the window is listed by the caller as an override.
#pragma once

#include <QFile>
#include <QRect>
#include <QStackedWidget>
#include <QString>
#include <QTabWidget>
#include <QWidget>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

struct TUiControl {
    QString Class, Name;
    bool Root = false;
    int Parent = -1; // the enclosing widget's index
    std::optional<QRect> Geometry;
    std::map<QString, QString> Texts; // text, windowTitle, toolTip, and the tab's title
};

// The widgets of a .ui file with the properties the layout tests compare.
// Properties of items (a combo box's entries) are not a widget's own.
inline std::vector<TUiControl> ReadUiControls(const QString& path) {
    std::vector<TUiControl> controls;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return controls;
    }
    static const std::set<QString> kTexts = {"text", "windowTitle", "toolTip", "title"};
    QXmlStreamReader xml(&file);
    std::vector<size_t> open;      // the widgets being read, innermost last
    std::vector<QString> elements; // the open elements
    QString property;              // of open.back(), while inside it
    int x = 0, y = 0, width = 0, height = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QString name = xml.name().toString();
            const QString parent = elements.empty() ? QString() : elements.back();
            if (!open.empty() && !property.isEmpty() &&
                (name == "x" || name == "y" || name == "width" || name == "height" ||
                 name == "string")) {
                const QString text = xml.readElementText();
                TUiControl& control = controls[open.back()];
                if (name == "string")
                    control.Texts[property] = text;
                else
                    (name == "x"       ? x
                     : name == "y"     ? y
                     : name == "width" ? width
                                       : height) = text.toInt();
                continue; // readElementText has read its end
            }
            elements.push_back(name);
            if (name == "widget") {
                TUiControl control;
                control.Class = xml.attributes().value("class").toString();
                control.Name = xml.attributes().value("name").toString();
                control.Root = open.empty();
                control.Parent = open.empty() ? -1 : static_cast<int>(open.back());
                controls.push_back(control);
                open.push_back(controls.size() - 1);
            } else if ((name == "property" || name == "attribute") && parent == "widget") {
                const QString key = xml.attributes().value("name").toString();
                property = key == "geometry" || kTexts.count(key) ? key : QString();
            }
        } else if (xml.isEndElement()) {
            const QString name = elements.back();
            elements.pop_back();
            if (name == "widget") {
                open.pop_back();
            } else if ((name == "property" || name == "attribute") && !property.isEmpty() &&
                       !elements.empty() && elements.back() == "widget") {
                if (property == "geometry")
                    controls[open.back()].Geometry = QRect(x, y, width, height);
                property.clear();
            }
        }
    }
    if (xml.hasError())
        ADD_FAILURE() << path.toStdString() << ": " << xml.errorString().toStdString();
    return controls;
}

// The place the .ui file gives one control; an empty rectangle when it gives
// none.
inline QRect UiGeometry(const QString& uiFile, const QString& name) {
    for (const TUiControl& control : ReadUiControls(uiFile))
        if (control.Name == name && control.Geometry)
            return *control.Geometry;
    ADD_FAILURE() << uiFile.toStdString() << " places no " << name.toStdString();
    return QRect();
}

// A property the program sets itself after building the window: {control,
// property} with property "geometry", "text", "windowTitle", "toolTip" or
// "title" (a page's tab title). For the root, "geometry" is its size.
using TUiOverrides = std::set<std::pair<QString, QString>>;

// Expects every control of the .ui file under `root` (whose object name is
// the file's root widget's) to stand where the file puts it and to show its
// captions, except the overrides; an override that matches the file is
// reported too, so the list stays true.
inline void ExpectMatchesUi(const QWidget& root, const QString& uiFile,
                            const TUiOverrides& overrides = {}) {
    SCOPED_TRACE(uiFile.toStdString());
    const std::vector<TUiControl> controls = ReadUiControls(uiFile);
    ASSERT_FALSE(controls.empty());
    std::set<std::pair<QString, QString>> overridden;
    int compared = 0;
    // The live widget of each control, found under its parent's: other
    // layouts in the same window may use the same names.
    std::vector<const QWidget*> live(controls.size(), nullptr);
    for (size_t i = 0; i < controls.size(); ++i) {
        const TUiControl& control = controls[i];
        const std::string name = control.Name.toStdString();
        const QWidget* widget = nullptr;
        if (control.Root) {
            EXPECT_EQ(root.objectName(), control.Name);
            widget = &root;
        } else {
            const QWidget* parent = live[static_cast<size_t>(control.Parent)];
            if (!parent)
                continue;
            QList<QWidget*> found = parent->findChildren<QWidget*>(control.Name);
            if (found.size() > 1) {
                // Direct children, or pages in a tab control's stack.
                QList<QWidget*> near;
                for (QWidget* w : found)
                    if (w->parentWidget() == parent ||
                        (qobject_cast<QStackedWidget*>(w->parentWidget()) &&
                         w->parentWidget()->parentWidget() == parent))
                        near << w;
                found = near;
            }
            EXPECT_EQ(found.size(), 1) << name << ": one control of this name";
            if (found.size() != 1)
                continue;
            widget = found.front();
        }
        live[i] = widget;
        const auto check = [&](const QString& property, const auto& actual, const auto& designed) {
            if (overrides.count({control.Name, property})) {
                overridden.insert({control.Name, property});
                EXPECT_NE(actual, designed)
                    << name << "." << property.toStdString() << " is listed as set by the "
                    << "program but is as designed";
                return;
            }
            ++compared;
            EXPECT_EQ(actual, designed) << name << "." << property.toStdString();
        };
        if (control.Geometry) {
            if (control.Root)
                check("geometry", widget->size(), control.Geometry->size());
            else
                check("geometry", widget->geometry(), *control.Geometry);
        }
        for (const auto& [property, text] : control.Texts) {
            if (property == "title") {
                // A page's title is its tab's text.
                const QWidget* stack = widget->parentWidget();
                const auto* tabs = qobject_cast<const QTabWidget*>(
                    qobject_cast<const QStackedWidget*>(stack) ? stack->parentWidget() : nullptr);
                EXPECT_NE(tabs, nullptr) << name << " is no page of a tab control";
                if (tabs)
                    check(property, tabs->tabText(tabs->indexOf(const_cast<QWidget*>(widget))),
                          text);
            } else {
                check(property, widget->property(property.toUtf8().constData()).toString(), text);
            }
        }
    }
    EXPECT_GT(compared, 0);
    for (const auto& [control, property] : overrides)
        EXPECT_TRUE(overridden.count({control, property}))
            << control.toStdString() << "." << property.toStdString()
            << " is listed as an override but the .ui file does not set it";
}
