#!/usr/bin/env python3
"""The .ui to Win32 control table generator: rows of a sample window, and the
refusal of what it does not know."""

import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
TOOL = os.path.join(HERE, "..", "..", "tools", "ui2win32.py")
SAMPLE = os.path.join(HERE, "fixtures", "win32_sample.ui")


def Run(path):
    with tempfile.TemporaryDirectory() as folder:
        out = os.path.join(folder, "out.h")
        done = subprocess.run([sys.executable, TOOL, path, out], capture_output=True, text=True)
        text = None
        if os.path.exists(out):
            with open(out, encoding="utf-8") as f:
                text = f.read()
        return done.returncode, text, done.stderr


def Window(body, tabstops=""):
    return (
        '<?xml version="1.0" encoding="UTF-8"?>\n<ui version="4.0"><class>TfrmX</class>'
        '<widget class="QWidget" name="TfrmX">'
        '<property name="geometry"><rect><x>0</x><y>0</y><width>100</width><height>100</height></rect></property>'
        + body
        + "</widget><tabstops>"
        + tabstops
        + "</tabstops></ui>"
    )


GEOMETRY = '<property name="geometry"><rect><x>1</x><y>2</y><width>3</width><height>4</height></rect></property>'


class Generator(unittest.TestCase):
    def test_sample_rows(self):
        code, text, err = Run(SAMPLE)
        self.assertEqual(code, 0, err)
        expected = [
            # A panel's selector colours the panel and the named label; a class
            # selector colours every label inside; the label's own sheet sets its font.
            '{TControlKind::Panel, "pnTop", L"", nullptr, 0, 0, 300, 40, {nullptr, 0, false, false}, NoColour, 0xCCFFCC, true, true, -1, -1, 0, nullptr, 0, nullptr, 0, 0, 0},',
            '{TControlKind::Label, "lbTitle", L"A & \\"B\\"", nullptr, 4, 4, 100, 20, {L"Verdana", 12, true, false}, 0x000080, 0xCCFFCC, true, true, 0, -1, cfHandCursor, nullptr, 0, nullptr, 0, 0, 0},',
            '{TControlKind::Line, "Rule", L"", nullptr, 0, 38, 300, 2, {nullptr, 0, false, false}, NoColour, NoColour, true, true, 0, -1, cfSunken, nullptr, 0, nullptr, 0, 0, 0},',
            # The listed tab stops come first, then the others in document order;
            # the tab control starts on its second page.
            '{TControlKind::TabControl, "pcTabs", L"", nullptr, 8, 44, 284, 120, {nullptr, 0, false, false}, NoColour, NoColour, true, true, -1, 1, 0, nullptr, 0, nullptr, 0, 0, 1},',
            '{TControlKind::Page, "tsOne", L"One", nullptr, 0, 0, 0, 0, {nullptr, 0, false, false}, NoColour, NoColour, true, false, 3, -1, 0, nullptr, 0, nullptr, 0, 0, 0},',
            '{TControlKind::CheckBox, "cbFlag", L"Flag", nullptr, 10, 10, 100, 17, {nullptr, 0, false, false}, NoColour, NoColour, true, true, 4, 2, cfChecked, nullptr, 0, nullptr, 0, 0, 0},',
            '{TControlKind::Page, "tsTwo", L"Two", nullptr, 0, 0, 0, 0, {nullptr, 0, false, false}, NoColour, NoColour, true, true, 3, -1, 0, nullptr, 0, nullptr, 0, 0, 0},',
            '{TControlKind::ComboBox, "cbChoice", L"", nullptr, 10, 10, 80, 21, {nullptr, 0, false, false}, NoColour, NoColour, true, true, 6, 3, cfEditable, Items_cbChoice, 2, nullptr, 0, 5, 0},',
            '{TControlKind::Memo, "mmText", L"", nullptr, 10, 40, 200, 50, {nullptr, 0, false, false}, NoColour, 0xD7E4F2, true, true, 6, 4, cfReadOnly | cfVScroll, nullptr, 0, nullptr, 0, 0, 0},',
            '{TControlKind::ProgressBar, "oProgress", L"", nullptr, 8, 168, 100, 17, {nullptr, 0, false, false}, NoColour, NoColour, true, true, -1, -1, 0, nullptr, 0, nullptr, 0, 50, 0},',
            '{TControlKind::Button, "btnGo", L"&Go", L"Go on.", 200, 168, 75, 25, {nullptr, 0, false, false}, NoColour, NoColour, false, true, -1, 0, 0, nullptr, 0, nullptr, 0, 0, 0},',
        ]
        rows = [line.strip() for line in text.splitlines() if line.strip().startswith("{TControlKind::")]
        self.assertEqual(rows, expected)
        self.assertIn('inline const wchar_t* const Items_cbChoice[] = {L"1 sec", L"2 secs"};', text)
        # Text outside ASCII is written as an escape, whatever the compiler's charset.
        self.assertIn('inline const TFormTable Form = {"TfrmSample", L"Caf\\x00e9 1", 300, 200, Rows, 11};', text)
        self.assertIn("    btnGo = 10,", text)

    def test_refusals(self):
        cases = [
            ("unknown widget class",
             Window('<widget class="QTreeView" name="tvList">' + GEOMETRY + "</widget>"),
             "widget 'tvList': widget class 'QTreeView' is not supported"),
            ("unknown property",
             Window('<widget class="QLabel" name="lbA">' + GEOMETRY
                    + '<property name="indent"><number>4</number></property></widget>'),
             "property 'indent' of QLabel is not supported"),
            ("unknown style property",
             Window('<widget class="QLabel" name="lbA">' + GEOMETRY
                    + '<property name="styleSheet"><string>font-style: italic;</string></property></widget>'),
             "style property 'font-style' is not supported"),
            ("font size in points",
             Window('<widget class="QLabel" name="lbA">' + GEOMETRY
                    + '<property name="styleSheet"><string>font-size: 8pt;</string></property></widget>'),
             "font-size '8pt' must be given in px"),
            ("unknown colour",
             Window('<widget class="QLabel" name="lbA">' + GEOMETRY
                    + '<property name="styleSheet"><string>color: chartreuse;</string></property></widget>'),
             "unknown colour 'chartreuse'"),
            ("pseudo-state selector",
             Window('<widget class="QLabel" name="lbA">' + GEOMETRY
                    + '<property name="styleSheet"><string>QLabel:hover { color: red; }</string></property></widget>'),
             "style selector 'QLabel:hover' is not supported"),
            ("unknown enum value",
             Window('<widget class="QFrame" name="fr">' + GEOMETRY
                    + '<property name="frameShape"><enum>QFrame::Box</enum></property></widget>'),
             "value 'QFrame::Box' is not supported"),
            ("layout",
             Window('<layout class="QVBoxLayout" name="lay"/>'),
             "layouts are not supported"),
            ("tab stop naming no widget",
             Window('<widget class="QPushButton" name="btnA">' + GEOMETRY + "</widget>",
                    "<tabstop>btnB</tabstop>"),
             "tab stop 'btnB' names no widget"),
            ("missing geometry",
             Window('<widget class="QPushButton" name="btnA"></widget>'),
             "widget 'btnA': has no geometry"),
        ]
        with tempfile.TemporaryDirectory() as folder:
            for title, ui, message in cases:
                with self.subTest(title):
                    path = os.path.join(folder, "case.ui")
                    with open(path, "w", encoding="utf-8") as f:
                        f.write(ui)
                    code, text, err = Run(path)
                    self.assertEqual(code, 1)
                    self.assertIsNone(text, "nothing is written for a refused file")
                    self.assertIn(message, err)
                    self.assertTrue(err.startswith("ui2win32: case.ui:"), err)


if __name__ == "__main__":
    unittest.main()
