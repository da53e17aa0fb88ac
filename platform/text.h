// Inside the program text is 8-bit std::string in the system's code page
// (UTF-8 on Linux, the ANSI code page on Windows); Qt wants QString. These two
// are the only places that convert.
#pragma once

#include <QString>
#include <string>

inline QString ToQ(const std::string& text) {
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string FromQ(const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}
