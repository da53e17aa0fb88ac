#!/usr/bin/env python3
"""Writes the Win32 control table of one window from its Qt Designer .ui file.

Usage: ui2win32.py WINDOW.ui OUTPUT.h

The .ui files are the one source of the windows' layout: the Win32 front end
creates its controls from the rows written here (win32/formtable.h describes
them). A widget class, property, enum value or style the tool does not know
stops the build with a message naming the file and the widget, so nothing in
a layout is silently lost.
"""

import os
import re
import sys
import xml.etree.ElementTree as ET


class UiError(Exception):
    pass


# Widget classes and the row kind each becomes (QFrame and QLabel depend on
# their properties, see Kind()).
KINDS = {
    "QWidget": "Page",
    "QDialog": "Form",
    "QLabel": "Label",
    "QPushButton": "Button",
    "QCheckBox": "CheckBox",
    "QComboBox": "ComboBox",
    "QPlainTextEdit": "Memo",
    "QProgressBar": "ProgressBar",
    "QTabWidget": "TabControl",
    "QFrame": "Frame",
}

# Controls that take the keyboard focus (and so belong in the tab order).
FOCUSABLE = {"Button", "CheckBox", "ComboBox", "Memo", "TabControl"}

# Properties each class may carry; anything else is refused.
COMMON = {"geometry", "toolTip", "enabled", "styleSheet", "cursor"}
PROPERTIES = {
    "QWidget": COMMON | {"windowTitle"},
    "QDialog": COMMON | {"windowTitle"},
    "QLabel": COMMON | {"text", "textFormat", "wordWrap", "alignment", "pixmap"},
    "QPushButton": COMMON | {"text", "autoDefault", "default"},
    "QCheckBox": COMMON | {"text", "checked"},
    "QComboBox": COMMON | {"editable", "insertPolicy", "maxVisibleItems", "currentIndex"},
    "QPlainTextEdit": COMMON
    | {
        "readOnly",
        "lineWrapMode",
        "horizontalScrollBarPolicy",
        "verticalScrollBarPolicy",
        "tabChangesFocus",
        "frameShape",
        "plainText",
    },
    "QProgressBar": COMMON | {"minimum", "maximum", "value", "textVisible"},
    "QTabWidget": COMMON | {"currentIndex"},
    "QFrame": COMMON | {"frameShape", "frameShadow", "autoFillBackground"},
}

# Qt's named colours that the layouts use (SVG colour names), as 0xRRGGBB.
COLOURS = {
    "black": 0x000000,
    "white": 0xFFFFFF,
    "red": 0xFF0000,
    "green": 0x008000,
    "blue": 0x0000FF,
    "navy": 0x000080,
    "gray": 0x808080,
    "grey": 0x808080,
    "silver": 0xC0C0C0,
    "maroon": 0x800000,
    "yellow": 0xFFFF00,
}

# Flags of a row (the TControlFlags of win32/formtable.h).
FLAGS = [
    "WordWrap",
    "ReadOnly",
    "HScroll",
    "VScroll",
    "NoFrame",
    "Editable",
    "HandCursor",
    "BottomLine",
    "Sunken",
    "AlignRight",
    "AlignCenter",
    "DefaultButton",
    "Checked",
]


class Widget:
    def __init__(self, element, cls, name, parent):
        self.element = element
        self.cls = cls
        self.name = name
        self.parent = parent
        self.children = []
        self.props = {}
        self.title = None
        self.items = []
        self.rules = []  # style rules set on this widget: (selectors, declarations)


def Fail(where, message):
    raise UiError("%s: %s" % (where, message))


def ParseColour(where, text):
    text = text.strip().lower()
    m = re.fullmatch(r"#([0-9a-f]{6})", text)
    if m:
        return int(m.group(1), 16)
    m = re.fullmatch(r"#([0-9a-f])([0-9a-f])([0-9a-f])", text)
    if m:
        return int("".join(c * 2 for c in m.groups()), 16)
    if text in COLOURS:
        return COLOURS[text]
    Fail(where, "unknown colour '%s'" % text)


def ParseStyleSheet(where, text):
    """Returns [(selectors or None, [(property, value)])]. None: bare declarations."""
    text = re.sub(r"/\*.*?\*/", "", text, flags=re.S).strip()
    rules = []
    if "{" not in text:
        rules.append((None, ParseDeclarations(where, text)))
        return rules
    pos = 0
    for m in re.finditer(r"([^{}]*)\{([^{}]*)\}", text):
        if text[pos : m.start()].strip():
            Fail(where, "cannot read the style sheet '%s'" % text)
        pos = m.end()
        selectors = []
        for selector in m.group(1).split(","):
            selector = selector.strip()
            sm = re.fullmatch(r"([A-Za-z_][A-Za-z0-9_]*)?(?:#([A-Za-z_][A-Za-z0-9_]*))?", selector)
            if not selector or not sm:
                Fail(where, "style selector '%s' is not supported" % selector)
            selectors.append((sm.group(1), sm.group(2)))
        rules.append((selectors, ParseDeclarations(where, m.group(2))))
    if text[pos:].strip():
        Fail(where, "cannot read the style sheet '%s'" % text)
    return rules


def ParseDeclarations(where, text):
    declarations = []
    for part in text.split(";"):
        if not part.strip():
            continue
        if ":" not in part:
            Fail(where, "cannot read the style declaration '%s'" % part.strip())
        key, value = part.split(":", 1)
        declarations.append((key.strip().lower(), value.strip()))
    return declarations


def Matches(selector, widget):
    cls, name = selector
    return (cls is None or cls == widget.cls) and (name is None or name == widget.name)


def Style(widget):
    """The style declarations that reach `widget`: its ancestors' first, its own last."""
    chain = []
    w = widget
    while w is not None:
        chain.append(w)
        w = w.parent
    declarations = []
    for holder in reversed(chain):
        for selectors, decls in holder.rules:
            # Bare declarations reach the widget that holds them and its children.
            if selectors is None or any(Matches(s, widget) for s in selectors):
                declarations.extend(decls)
    return declarations


def ApplyStyle(where, row, declarations):
    for key, value in declarations:
        low = value.lower()
        if key == "font-family":
            row["family"] = value.strip("'\"")
        elif key == "font-size":
            m = re.fullmatch(r"(\d+)px", low)
            if not m:
                Fail(where, "font-size '%s' must be given in px" % value)
            row["size"] = int(m.group(1))
        elif key == "font-weight":
            if low == "bold" or (low.isdigit() and int(low) >= 600):
                row["bold"] = True
            elif low == "normal" or low.isdigit():
                row["bold"] = False
            else:
                Fail(where, "unknown font-weight '%s'" % value)
        elif key == "text-decoration":
            if low not in ("underline", "none"):
                Fail(where, "unknown text-decoration '%s'" % value)
            row["underline"] = low == "underline"
        elif key == "color":
            row["colour"] = ParseColour(where, value)
        elif key in ("background-color", "background"):
            row["background"] = ParseColour(where, value)
        elif key == "border":
            if low != "none":
                Fail(where, "border '%s' is not supported" % value)
        elif key == "border-bottom":
            m = re.fullmatch(r"(\d+)px\s+(groove|solid|inset)\s+(\S+)", low)
            if not m:
                Fail(where, "border-bottom '%s' is not supported" % value)
            row["flags"].add("BottomLine")
            row["flags"].add("Sunken")
        else:
            Fail(where, "style property '%s' is not supported" % key)


def ReadValue(where, prop):
    """The value element of a <property>, as a Python value."""
    if len(prop) != 1:
        Fail(where, "property '%s' has no single value" % prop.get("name"))
    value = prop[0]
    tag = value.tag
    if tag == "string":
        return value.text or ""
    if tag == "bool":
        return (value.text or "").strip() == "true"
    if tag == "number":
        return int(value.text)
    if tag in ("enum", "set", "cursorShape", "pixmap"):
        return (tag, (value.text or "").strip())
    if tag == "rect":
        return tuple(int(value.find(k).text) for k in ("x", "y", "width", "height"))
    Fail(where, "property '%s' has a value of type <%s>, which is not supported" % (prop.get("name"), tag))


def ReadWidget(element, parent, where):
    cls = element.get("class")
    name = element.get("name")
    here = "%s: widget '%s'" % (where, name)
    if cls not in KINDS:
        Fail(here, "widget class '%s' is not supported" % cls)
    w = Widget(element, cls, name, parent)
    for child in element:
        if child.tag == "property":
            key = child.get("name")
            if key not in PROPERTIES[cls]:
                Fail(here, "property '%s' of %s is not supported" % (key, cls))
            w.props[key] = ReadValue(here, child)
        elif child.tag == "attribute":
            if child.get("name") != "title" or parent is None or parent.cls != "QTabWidget":
                Fail(here, "attribute '%s' is not supported" % child.get("name"))
            w.title = ReadValue(here, child)
        elif child.tag == "item":
            if cls != "QComboBox":
                Fail(here, "items are supported in combo boxes only")
            props = child.findall("property")
            if len(props) != 1 or props[0].get("name") != "text" or len(child) != 1:
                Fail(here, "a combo box item must hold just its text")
            w.items.append(ReadValue(here, props[0]))
        elif child.tag == "widget":
            w.children.append(ReadWidget(child, w, where))
        elif child.tag == "layout":
            Fail(here, "layouts are not supported: controls are placed by geometry")
        else:
            Fail(here, "element <%s> is not supported" % child.tag)
    if "styleSheet" in w.props:
        w.rules = ParseStyleSheet(here, w.props["styleSheet"])
    if parent is not None and parent.cls == "QTabWidget" and cls != "QWidget":
        Fail(here, "a tab widget's pages must be QWidgets")
    if parent is not None and cls in ("QWidget", "QDialog") and parent.cls != "QTabWidget":
        Fail(here, "%s is supported as the window or as a tab page only" % cls)
    return w


def EnumValue(where, value, kind, allowed):
    if not isinstance(value, tuple) or value[0] != kind:
        Fail(where, "expected <%s>" % kind)
    text = value[1]
    short = text.split("::")[-1]
    if short not in allowed:
        Fail(where, "value '%s' is not supported" % text)
    return short


def MakeRow(w, where):
    here = "%s: widget '%s'" % (where, w.name)
    p = w.props
    row = {
        "name": w.name,
        "text": "",
        "hint": p.get("toolTip", ""),
        "family": None,
        "size": 0,
        "bold": False,
        "underline": False,
        "colour": -1,
        "background": -1,
        "enabled": p.get("enabled", True),
        "visible": True,
        "flags": set(),
        "items": list(w.items),
        "picture": None,
        "min": 0,
        "max": 0,
        "value": 0,
    }
    kind = KINDS[w.cls]
    if w.parent is not None and w.parent.cls == "QTabWidget":
        kind = "Page"
        row["text"] = w.title or ""
        index = w.parent.children.index(w)
        row["visible"] = index == w.parent.props.get("currentIndex", 0)
    if "geometry" in p:
        row["rect"] = p["geometry"]
    elif kind == "Page":
        row["rect"] = (0, 0, 0, 0)  # the tab control places its pages
    else:
        Fail(here, "has no geometry")

    if "cursor" in p:
        shape = EnumValue(here, p["cursor"], "cursorShape", {"PointingHandCursor", "ArrowCursor"})
        if shape == "PointingHandCursor":
            row["flags"].add("HandCursor")
    if "textFormat" in p:
        EnumValue(here, p["textFormat"], "enum", {"PlainText"})
    if "alignment" in p:
        if not isinstance(p["alignment"], tuple) or p["alignment"][0] != "set":
            Fail(here, "alignment must be a <set>")
        for part in p["alignment"][1].split("|"):
            short = part.strip().split("::")[-1]
            if short in ("AlignLeft", "AlignTop", "AlignVCenter", "AlignLeading"):
                continue
            if short in ("AlignRight", "AlignTrailing"):
                row["flags"].add("AlignRight")
            elif short == "AlignHCenter":
                row["flags"].add("AlignCenter")
            else:
                Fail(here, "alignment '%s' is not supported" % part)
    if p.get("wordWrap"):
        row["flags"].add("WordWrap")
    if p.get("default"):
        row["flags"].add("DefaultButton")
    if p.get("checked"):
        row["flags"].add("Checked")

    if w.cls == "QLabel":
        if "pixmap" in p:
            kind = "Picture"
            path = p["pixmap"][1]
            row["picture"] = os.path.splitext(os.path.basename(path))[0]
            if "text" in p:
                Fail(here, "a label shows either a picture or a text")
        row["text"] = p.get("text", "")
    elif w.cls in ("QPushButton", "QCheckBox"):
        row["text"] = p.get("text", "")
    elif w.cls == "QComboBox":
        if p.get("editable"):
            row["flags"].add("Editable")
        if "insertPolicy" in p:
            EnumValue(here, p["insertPolicy"], "enum", {"NoInsert"})
        row["max"] = p.get("maxVisibleItems", 10)
        row["value"] = p.get("currentIndex", 0 if w.items else -1)
    elif w.cls == "QPlainTextEdit":
        row["text"] = p.get("plainText", "")
        if p.get("readOnly"):
            row["flags"].add("ReadOnly")
        wrap = "WidgetWidth"
        if "lineWrapMode" in p:
            wrap = EnumValue(here, p["lineWrapMode"], "enum", {"NoWrap", "WidgetWidth"})
        if wrap == "WidgetWidth":
            row["flags"].add("WordWrap")
        policies = {"ScrollBarAlwaysOn", "ScrollBarAlwaysOff", "ScrollBarAsNeeded"}
        for key, flag in (("horizontalScrollBarPolicy", "HScroll"), ("verticalScrollBarPolicy", "VScroll")):
            if key in p and EnumValue(here, p[key], "enum", policies) == "ScrollBarAlwaysOn":
                row["flags"].add(flag)
        if "HScroll" in row["flags"] and "WordWrap" in row["flags"]:
            Fail(here, "a horizontal scroll bar needs lineWrapMode NoWrap")
        if "tabChangesFocus" in p and not p["tabChangesFocus"]:
            Fail(here, "multi-line edits pass Tab on to the next control; tabChangesFocus must be true")
        if "frameShape" in p:
            if EnumValue(here, p["frameShape"], "enum", {"NoFrame", "StyledPanel"}) == "NoFrame":
                row["flags"].add("NoFrame")
    elif w.cls == "QProgressBar":
        row["min"] = p.get("minimum", 0)
        row["max"] = p.get("maximum", 100)
        row["value"] = p.get("value", 0)
        if p.get("textVisible", True):
            Fail(here, "a progress bar cannot show its text here; set textVisible to false")
    elif w.cls == "QTabWidget":
        row["value"] = p.get("currentIndex", 0)
        if not w.children:
            Fail(here, "a tab widget needs pages")
    elif w.cls == "QFrame":
        shape = "StyledPanel"  # Qt's default for a QFrame in Designer
        if "frameShape" in p:
            shape = EnumValue(here, p["frameShape"], "enum", {"NoFrame", "HLine"})
        else:
            Fail(here, "a frame needs frameShape NoFrame or HLine")
        if shape == "HLine":
            kind = "Line"
            shadow = "Plain"
            if "frameShadow" in p:
                shadow = EnumValue(here, p["frameShadow"], "enum", {"Plain", "Sunken", "Raised"})
            if shadow == "Sunken":
                row["flags"].add("Sunken")
            if w.children:
                Fail(here, "a line cannot hold widgets")
        elif w.children:
            kind = "Panel"
        else:
            kind = "Shape"
    ApplyStyle(here, row, Style(w))
    if kind == "Shape" and "BottomLine" in row["flags"]:
        kind = "Line"
    row["kind"] = kind
    return row


def Flatten(root, where):
    """Rows in document order, each with the index of its parent row (-1: the window)."""
    rows = []

    def Walk(w, parent_index):
        row = MakeRow(w, where)
        row["parent"] = parent_index
        rows.append(row)
        index = len(rows) - 1
        w.index = index
        for child in w.children:
            Walk(child, index)

    for child in root.children:
        Walk(child, -1)
    return rows


def Cpp(text):
    """A wide string literal; characters outside printable ASCII as \\x escapes."""
    if text is None:
        return "nullptr"
    out = []
    hexed = False
    for ch in text:
        code = ord(ch)
        if ch in '"\\':
            out.append("\\" + ch)
            hexed = False
        elif 32 <= code < 127:
            if hexed and ch in "0123456789abcdefABCDEF":
                out.append('" L"')  # end the escape before a hex digit
            out.append(ch)
            hexed = False
        elif ch == "\n":
            out.append("\\r\\n")  # edit controls break lines at CR LF
            hexed = False
        else:
            if code > 0xFFFF:
                Fail("text", "characters outside the basic plane are not supported")
            out.append("\\x%04x" % code)
            hexed = True
    return 'L"' + "".join(out) + '"'


def Generate(path):
    where = os.path.basename(path)
    try:
        tree = ET.parse(path)
    except ET.ParseError as e:
        raise UiError("%s: not a readable .ui file: %s" % (where, e))
    ui = tree.getroot()
    if ui.tag != "ui":
        Fail(where, "not a Qt Designer .ui file")
    for child in ui:
        if child.tag not in ("class", "widget", "tabstops", "connections", "resources"):
            Fail(where, "element <%s> is not supported" % child.tag)
    cls = ui.findtext("class")
    top = ui.find("widget")
    if cls is None or top is None:
        Fail(where, "needs a <class> and a top-level <widget>")
    if not re.fullmatch(r"[A-Za-z_][A-Za-z0-9_]*", cls):
        Fail(where, "class name '%s' is not an identifier" % cls)
    connections = ui.find("connections")
    if connections is not None and len(connections):
        Fail(where, "signal connections are not supported: the window code connects its handlers")
    root = ReadWidget(top, None, where)
    rect = root.props.get("geometry", (0, 0, 0, 0))
    caption = root.props.get("windowTitle", "")
    rows = Flatten(root, where)

    names = [r["name"] for r in rows]
    for name in names:
        if not re.fullmatch(r"[A-Za-z_][A-Za-z0-9_]*", name or ""):
            Fail(where, "object name '%s' is not an identifier" % name)
        if names.count(name) > 1:
            Fail(where, "object name '%s' is used twice" % name)

    # The tab order: the listed controls first, in the listed order, then any
    # other control that takes the focus, in document order (as Qt does).
    order = []
    stops = ui.find("tabstops")
    if stops is not None:
        for stop in stops:
            name = (stop.text or "").strip()
            if name not in names:
                Fail(where, "tab stop '%s' names no widget" % name)
            if rows[names.index(name)]["kind"] not in FOCUSABLE:
                Fail(where, "tab stop '%s' does not take the focus" % name)
            if name in order:
                Fail(where, "tab stop '%s' is listed twice" % name)
            order.append(name)
    for row in rows:
        if row["kind"] in FOCUSABLE and row["name"] not in order:
            order.append(row["name"])
    for row in rows:
        row["tab"] = order.index(row["name"]) if row["name"] in order else -1

    ns = cls
    lines = []
    lines.append("// Generated by tools/ui2win32.py from %s. Do not edit." % where)
    lines.append("#pragma once")
    lines.append("")
    lines.append('#include "win32/formtable.h"')
    lines.append("")
    lines.append("namespace ui_%s {" % ns)
    lines.append("")
    lines.append("// Row numbers, by object name.")
    lines.append("enum Row : int {")
    for i, row in enumerate(rows):
        lines.append("    %s = %d," % (row["name"], i))
    lines.append("};")
    lines.append("")
    for row in rows:
        if row["items"]:
            lines.append(
                "inline const wchar_t* const Items_%s[] = {%s};"
                % (row["name"], ", ".join(Cpp(t) for t in row["items"]))
            )
    lines.append("")
    lines.append("inline const TControlRow Rows[] = {")
    for row in rows:
        x, y, w, h = row["rect"]
        flags = " | ".join("cf" + f for f in FLAGS if f in row["flags"]) or "0"
        items = ("Items_%s, %d" % (row["name"], len(row["items"]))) if row["items"] else "nullptr, 0"
        colour = "0x%06X" % row["colour"] if row["colour"] >= 0 else "NoColour"
        background = "0x%06X" % row["background"] if row["background"] >= 0 else "NoColour"
        lines.append(
            '    {TControlKind::%s, "%s", %s, %s, %d, %d, %d, %d, {%s, %d, %s, %s}, %s, %s, %s, %s, %d, %d, %s, %s, %s, %d, %d, %d},'
            % (
                row["kind"],
                row["name"],
                Cpp(row["text"]),
                Cpp(row["hint"]) if row["hint"] else "nullptr",
                x,
                y,
                w,
                h,
                Cpp(row["family"]),
                row["size"],
                "true" if row["bold"] else "false",
                "true" if row["underline"] else "false",
                colour,
                background,
                "true" if row["enabled"] else "false",
                "true" if row["visible"] else "false",
                row["parent"],
                row["tab"],
                flags,
                items,
                ('"%s"' % row["picture"]) if row["picture"] else "nullptr",
                row["min"],
                row["max"],
                row["value"],
            )
        )
    lines.append("};")
    lines.append("")
    lines.append(
        'inline const TFormTable Form = {"%s", %s, %d, %d, Rows, %d};'
        % (cls, Cpp(caption), rect[2], rect[3], len(rows))
    )
    lines.append("")
    lines.append("} // namespace ui_%s" % ns)
    return "\n".join(lines) + "\n"


def main(argv):
    if len(argv) != 3:
        sys.stderr.write("usage: ui2win32.py WINDOW.ui OUTPUT.h\n")
        return 2
    try:
        text = Generate(argv[1])
    except UiError as e:
        sys.stderr.write("ui2win32: %s\n" % e)
        return 1
    with open(argv[2], "w", encoding="utf-8") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
