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

unique_bstr Bstr(const std::wstring& s) { return unique_bstr(::SysAllocStringLen(s.data(), static_cast<UINT>(s.size()))); }

// COM for the length of one call; a thread already in the other apartment kind keeps it.
class ComScope {
public:
    ComScope() : hr_(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComScope() {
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
    return !name.empty() && name.find_first_of("\\/") == std::string::npos;
}

// The task service of the local machine, connected as the calling user.
unique_com<ITaskService> ConnectedService() {
    unique_com<ITaskService> service;
    if (FAILED(::CoCreateInstance(kClsidTaskScheduler, nullptr, CLSCTX_INPROC_SERVER, __uuidof(ITaskService),
                                  reinterpret_cast<void**>(service.put()))))
        return {};
    VARIANT empty;
    ::VariantInit(&empty);
    if (FAILED(service.get()->Connect(empty, empty, empty, empty))) return {};
    return service;
}

unique_com<ITaskFolder> RootFolder(ITaskService* service) {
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
    DWORD size = 0;
    ::GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    if (size == 0) return {};
    std::vector<unsigned char> buffer(size);
    if (!::GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size)) return {};
    PSID sid = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
    wchar_t user[256], domain[256];
    DWORD userLen = 256, domainLen = 256;
    SID_NAME_USE use;
    if (!::LookupAccountSidW(nullptr, sid, user, &userLen, domain, &domainLen, &use)) return {};
    return std::wstring(domain) + L"\\" + user;
}

bool Ok(HRESULT hr) { return SUCCEEDED(hr); }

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
    const std::optional<std::string> quoted = QuotedProgramPath(t.ProgramPath);
    if (!ValidTaskName(t.Name) || !quoted) return false;
    const ComScope com;
    if (!com.Usable()) return false;
    const unique_com<ITaskService> service = ConnectedService();
    const unique_com<ITaskFolder> folder = RootFolder(service.get());
    if (!folder) return false;
    VARIANT empty;
    ::VariantInit(&empty);
    unique_com<ITaskDefinition> def;
    if (FAILED(service.get()->NewTask(0, def.put()))) return false;

    // At the logon of this user.
    unique_com<ITriggerCollection> triggers;
    unique_com<ITrigger> trigger;
    unique_com<ILogonTrigger> logon;
    if (!Ok(def.get()->get_Triggers(triggers.put())) ||
        !Ok(triggers.get()->Create(TASK_TRIGGER_LOGON, trigger.put())) ||
        !Ok(trigger.get()->QueryInterface(__uuidof(ILogonTrigger), reinterpret_cast<void**>(logon.put()))))
        return false;
    if (const std::wstring user = CurrentUserId(); !user.empty()) {
        const unique_bstr b = Bstr(user);
        (void)logon.get()->put_UserId(b.get());
    }

    // As the logged-on user, with the highest privileges the user has when asked.
    unique_com<IPrincipal> principal;
    if (!Ok(def.get()->get_Principal(principal.put())) ||
        !Ok(principal.get()->put_LogonType(TASK_LOGON_INTERACTIVE_TOKEN)) ||
        !Ok(principal.get()->put_RunLevel(t.HighestPrivileges ? TASK_RUNLEVEL_HIGHEST : TASK_RUNLEVEL_LUA)))
        return false;

    // A program that stays in the tray: no time limit, and it starts on battery power too.
    unique_com<ITaskSettings> settings;
    if (Ok(def.get()->get_Settings(settings.put()))) {
        const unique_bstr noLimit = Bstr(L"PT0S");
        (void)settings.get()->put_ExecutionTimeLimit(noLimit.get());
        (void)settings.get()->put_DisallowStartIfOnBatteries(VARIANT_FALSE);
        (void)settings.get()->put_StopIfGoingOnBatteries(VARIANT_FALSE);
    }

    // The program file and its arguments as two fields: nothing is parsed as a command line.
    unique_com<IActionCollection> actions;
    unique_com<IAction> action;
    unique_com<IExecAction> exec;
    const unique_bstr path = Bstr(ToWide(*quoted));
    const unique_bstr args = Bstr(ToWide(t.Arguments));
    if (!Ok(def.get()->get_Actions(actions.put())) || !Ok(actions.get()->Create(TASK_ACTION_EXEC, action.put())) ||
        !Ok(action.get()->QueryInterface(__uuidof(IExecAction), reinterpret_cast<void**>(exec.put()))) ||
        !Ok(exec.get()->put_Path(path.get())) || !Ok(exec.get()->put_Arguments(args.get())))
        return false;

    unique_com<IRegisteredTask> registered;
    const unique_bstr name = Bstr(ToWide(t.Name));
    VARIANT sddl;
    ::VariantInit(&sddl);
    return Ok(folder.get()->RegisterTaskDefinition(name.get(), def.get(), TASK_CREATE_OR_UPDATE, empty, empty,
                                                   TASK_LOGON_INTERACTIVE_TOKEN, sddl, registered.put()));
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
        if (path.size() >= 32768) return {};
        path.resize(path.size() * 2);
    }
}

}  // namespace quillon::win32
