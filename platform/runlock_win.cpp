// The run lock of a Windows session: a named mutex in the session's own
// namespace (Local\), so other users' sessions have theirs. The system
// abandons the mutex of a process that ends, and the next run takes it.
#include <stdexcept>
#include <string>
#include <windows.h>

#include "platform/platform.h"

namespace {

const wchar_t* const kMutexName = L"Local\\Quillane-typing-names";

class TMutexRunLock : public IRunLock {
public:
    ~TMutexRunLock() override { Unlock(); }
    bool TryLock() override {
        if (Held)
            return true;
        if (!Mutex) {
            Mutex = CreateMutexW(nullptr, FALSE, kMutexName);
            if (!Mutex)
                throw std::runtime_error(
                    "Cannot make the lock that keeps two Quillane runs from typing at once "
                    "(error " +
                    std::to_string(GetLastError()) + ")");
        }
        const DWORD result = WaitForSingleObject(Mutex, 0);
        // An abandoned mutex: its run died, and the lock is ours now.
        Held = result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
        return Held;
    }
    void Unlock() override {
        if (Held)
            ReleaseMutex(Mutex);
        Held = false;
        if (Mutex)
            CloseHandle(Mutex);
        Mutex = nullptr;
    }

private:
    HANDLE Mutex = nullptr;
    bool Held = false;
};

} // namespace

std::unique_ptr<IRunLock> CreateSessionRunLock() {
    return std::make_unique<TMutexRunLock>();
}
