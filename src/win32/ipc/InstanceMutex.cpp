#include "win32/ipc/InstanceMutex.h"

#include "win32/ipc/MailSlot.h"
#include "win32/util/WinString.h"

namespace quillon::win32 {

bool TInstanceMutex::OpenExisting(const std::string& name) {
    unique_handle other(OpenMutexW(MUTEX_ALL_ACCESS, FALSE, ToWide(name).c_str()));
    // A mutex we may not open (an instance started elevated) exists all the same.
    return other || GetLastError() == ERROR_ACCESS_DENIED;
}

startup::IInstanceMutex::TCreateResult TInstanceMutex::Create(const std::string& name) {
    unique_handle created(CreateMutexW(nullptr, FALSE, ToWide(name).c_str()));
    const DWORD error = GetLastError();  // at once: the next call may change it
    if (!created) return TCreateResult::Failed;
    if (error == ERROR_ALREADY_EXISTS) return TCreateResult::AlreadyExists;
    handle_ = std::move(created);
    return TCreateResult::Created;
}

void SendWithTemporaryMailSlot(const std::string& mailBox, const std::string& recipient, const std::string& text) {
    TMailSlot sender;
    if (sender.SetMailBox(mailBox) == TMailSlot::TSetMailBoxResult::TooLong) return;
    sender.SendMessage(recipient, text);
}

void HandOverToRunningInstance(const std::string& mailBox, const std::string& recipient, const std::string& text) {
    // Which process runs is not known here (the mutex names none); the right lapses with the
    // next input of the user anyway.
    AllowSetForegroundWindow(ASFW_ANY);
    SendWithTemporaryMailSlot(mailBox, recipient, text);
}

}  // namespace quillon::win32
