// The Qt windows as the program's front end.
#pragma once

#include <string>
#include <vector>

// Runs the main window until it closes and returns the exit status. Qt takes
// its own options out of argc/argv; `arguments` are the program's words
// (autorun, autoclose), `executablePath` decides where the files live.
int RunQtFrontEnd(int& argc, char** argv, const std::vector<std::string>& arguments,
                  const std::string& executablePath);
