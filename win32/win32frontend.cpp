#include "win32/win32frontend.h"

#include <memory>

#include "win32/formruntime.h"
#include "win32/mainform.h"

int RunWin32FrontEnd(const std::vector<std::string>& arguments, const std::string& executablePath) {
    (void)arguments;
    (void)executablePath;
    InitFormRuntime();
    int status;
    {
        auto main = std::make_unique<TfrmMain>();
        main->SelectPage(0);
        main->UpdatePageState();
        ShowWindow(main->Handle, SW_SHOW);
        status = RunMessageLoop();
    }
    DoneFormRuntime();
    return status;
}
