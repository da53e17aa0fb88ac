// The native Win32 front end: the program's windows on Windows.
#pragma once

#include <string>
#include <vector>

// Runs the windows until the main window closes and returns the program's exit
// status. `arguments` are the command-line words after the program name;
// `executablePath` locates the settings file and the sent-names log.
int RunWin32FrontEnd(const std::vector<std::string>& arguments, const std::string& executablePath);
