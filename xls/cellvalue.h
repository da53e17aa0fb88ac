// A cell's value as the workbook reader gives it, and as the other cell
// sources (CSV text, tests' tables) give it too.
#pragma once

#include <string>
#include <utility>
#include <variant>

// What a lookup gives: a number, a text (8-bit, in the system's code page), or
// nothing (the cell was not found, or the caller left it empty).
class TCellValue {
public:
    enum TKind { ckEmpty, ckNumber, ckText };

    TCellValue() = default;
    TCellValue(double number) : Data(number) {}
    TCellValue(std::string text) : Data(std::move(text)) {}
    TCellValue(const char* text) : Data(std::string(text)) {}

    TKind Kind() const { return static_cast<TKind>(Data.index()); }
    bool IsEmpty() const { return Kind() == ckEmpty; }
    bool IsNumber() const { return Kind() == ckNumber; }
    bool IsText() const { return Kind() == ckText; }
    // Only valid for the matching kind.
    double Number() const { return std::get<double>(Data); }
    const std::string& Text() const { return std::get<std::string>(Data); }
    void Clear() { Data = std::monostate(); }
    void SetNumber(double number) { Data = number; }
    // Reuses the text's storage when the value already holds a text.
    void SetText(const std::string& text) {
        if (std::string* held = std::get_if<std::string>(&Data))
            held->assign(text);
        else
            Data.emplace<std::string>(text);
    }
    void SetText(std::string&& text) { Data = std::move(text); }

    bool operator==(const TCellValue& other) const { return Data == other.Data; }
    bool operator!=(const TCellValue& other) const { return !(*this == other); }

private:
    std::variant<std::monostate, double, std::string> Data;
};
