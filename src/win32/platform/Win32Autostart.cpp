/*
 * Checks for, registers and deletes tasks in the root folder of the Windows Task Scheduler, and
 * finds the running program's path. Each task method runs the same chain: check the name, enter
 * COM, connect to the service, open the root folder, then act on it. Nothing is kept between
 * calls, and a failure at any step comes back as false. The COM scope has to be declared before
 * the interface pointers, because locals are destroyed in reverse order and the pointers must be
 * released while COM is still initialised.
 */
#include "win32/platform/Win32Autostart.h"

#include <windows.h>
#include <oleauto.h>
#include <taskschd.h>

#include <vector>

#include "autostart/Autostart.h"
#include "win32/util/UniqueHandle.h"
#include "win32/util/WinString.h"

namespace quillon::win32 {

namespace {

// {0f87369f-a4e5-4cfc-bd3e-73e6154572dd}: the task scheduler's class (defined here so that no
// extra import library is needed).
constexpr CLSID kClsidTaskScheduler = {0x0f87369f, 0xa4e5, 0x4cfc, {0xbd, 0x3e, 0x73, 0xe6, 0x15, 0x45, 0x72, 0xdd}};

// Ownership of one COM reference: closing releases it, and null stands for no interface.
template <typename I>
struct ComTraits {
    static I* invalid() noexcept { return nullptr; }
    static void close(I* p) noexcept { p->Release(); }
};
template <typename I>
using unique_com = unique_any<I*, ComTraits<I>>;

struct BstrTraits {
    static BSTR invalid() noexcept { return nullptr; }
    static void close(BSTR s) noexcept { ::SysFreeString(s); }
};
using unique_bstr = unique_any<BSTR, BstrTraits>;

// Allocates by length, so the string's own size decides what is copied; the caller owns the
// result.
unique_bstr Bstr(const std::wstring& s) { return unique_bstr(::SysAllocStringLen(s.data(), static_cast<UINT>(s.size()))); }

// COM for the length of one call; a thread already in the other apartment kind keeps it.
class ComScope {
public:
    ComScope() : hr_(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComScope() {
        // Each successful CoInitializeEx, including S_FALSE on an already initialised thread,
        // needs one CoUninitialize. RPC_E_CHANGED_MODE added no initialisation, so undoing it
        // would take away the one the thread already had.
        if (SUCCEEDED(hr_)) ::CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;
    bool Usable() const { return SUCCEEDED(hr_) || hr_ == RPC_E_CHANGED_MODE; }

private:
    HRESULT hr_;
};

// A plain task name: no folder part.
bool ValidTaskName(const std::string& name) {
    // Either slash would make the scheduler read the name as a path into a subfolder, while the
    // methods here work in the root folder.
    return !name.empty() && name.find_first_of("\\/") == std::string::npos;
}

// The task service of the local machine, connected as the calling user.
unique_com<ITaskService> ConnectedService() {
    unique_com<ITaskService> service;
    if (FAILED(::CoCreateInstance(kClsidTaskScheduler, nullptr, CLSCTX_INPROC_SERVER, __uuidof(ITaskService),
                                  reinterpret_cast<void**>(service.put()))))
        return {};
    // VT_EMPTY for server, user, domain and password selects the local machine and the caller's
    // own credentials.
    VARIANT empty;
    ::VariantInit(&empty);
    if (FAILED(service.get()->Connect(empty, empty, empty, empty))) return {};
    return service;
}

unique_com<ITaskFolder> RootFolder(ITaskService* service) {
    // Accepts null, so callers can pass on a failed connection and test just the folder.
    if (!service) return {};
    unique_com<ITaskFolder> folder;
    const unique_bstr root = Bstr(L"\\");
    if (FAILED(service->GetFolder(root.get(), folder.put()))) return {};
    return folder;
}

bool ExistsIn(ITaskFolder& folder, const std::string& name) {
    unique_com<IRegisteredTask> task;
    const unique_bstr bname = Bstr(ToWide(name));
    return SUCCEEDED(folder.GetTask(bname.get(), task.put())) && task;
}

// "DOMAIN\user" of the calling thread's token; empty when it cannot be found.
std::wstring CurrentUserId() {
    unique_handle token;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, token.put())) return {};
    // The first call has no buffer and is expected to fail; it is made for the size it reports.
    DWORD size = 0;
    ::GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    if (size == 0) return {};
    std::vector<unsigned char> buffer(size);
    if (!::GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size)) return {};
    // The SID lies inside buffer, which therefore has to stay alive until the account lookup is
    // done.
    PSID sid = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
    wchar_t user[256], domain[256];
    DWORD userLen = 256, domainLen = 256;
    SID_NAME_USE use;
    if (!::LookupAccountSidW(nullptr, sid, user, &userLen, domain, &domainLen, &use)) return {};
    return std::wstring(domain) + L"\\" + user;
}

}  // namespace

bool Win32AutostartTasks::TaskExists(const std::string& name) {
    if (!ValidTaskName(name)) return false;
    const ComScope com;
    if (!com.Usable()) return false;
    const unique_com<ITaskService> service = ConnectedService();
    const unique_com<ITaskFolder> folder = RootFolder(service.get());
    return folder && ExistsIn(*folder.get(), name);
}

bool Win32AutostartTasks::CreateLogonTask(const TLogonTask& t) {
    // The definition as the scheduler's XML: every field escaped, the program path quoted.
    const std::optional<std::string> xml = LogonTaskXml(t, ToUtf8(CurrentUserId()));
    if (!ValidTaskName(t.Name) || !xml) return false;
    const ComScope com;
    if (!com.Usable()) return false;
    const unique_com<ITaskService> service = ConnectedService();
    const unique_com<ITaskFolder> folder = RootFolder(service.get());
    if (!folder) return false;
    // Passed for user, password and security descriptor: with the interactive token logon type no
    // password is stored. TASK_CREATE_OR_UPDATE replaces a task that already has this name.
    VARIANT empty;
    ::VariantInit(&empty);
    const unique_bstr name = Bstr(ToWide(t.Name));
    const unique_bstr text = Bstr(ToWide(*xml));
    unique_com<IRegisteredTask> registered;
    // Without elevation a task with the highest privileges is refused here (access denied).
    return SUCCEEDED(folder.get()->RegisterTask(name.get(), text.get(), TASK_CREATE_OR_UPDATE, empty, empty,
                                                TASK_LOGON_INTERACTIVE_TOKEN, empty, registered.put()));
}

bool Win32AutostartTasks::DeleteTask(const std::string& name) {
    if (!ValidTaskName(name)) return false;
    const ComScope com;
    if (!com.Usable()) return false;
    const unique_com<ITaskService> service = ConnectedService();
    const unique_com<ITaskFolder> folder = RootFolder(service.get());
    if (!folder) return false;
    const unique_bstr bname = Bstr(ToWide(name));
    (void)folder.get()->DeleteTask(bname.get(), 0);
    // The outcome is judged by looking the task up again, not by DeleteTask's return code, so
    // deleting a task that never existed also counts as success.
    return !ExistsIn(*folder.get(), name);
}

std::string OwnProgramPath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return {};
        if (n < path.size()) {
            path.resize(n);
            return ToUtf8(path);
        }
        // The buffer doubles from 260 up to 33280 characters, which is past the longest path
        // Windows supports; if even that is too small, the search ends with an empty result.
        if (path.size() >= 32768) return {};
        path.resize(path.size() * 2);
    }
}

}  // namespace quillon::win32
