#pragma once
// Logon tasks through the Task Scheduler 2.0 COM API (ITaskService, ITaskFolder::RegisterTask with
// the task's XML definition from LogonTaskXml: trigger, principal, settings and an action with the
// quoted program path and its arguments as separate fields); no command line is run. COM is
// initialised for the length of each call. UI thread only.

#include "platform/AutostartTasks.h"

namespace quillon::win32 {

class Win32AutostartTasks final : public IAutostartTasks {
public:
    bool TaskExists(const std::string& name) override;
    bool CreateLogonTask(const TLogonTask& task) override;
    bool DeleteTask(const std::string& name) override;
};

// Full path of the running program file (UTF-8); empty on failure.
std::string OwnProgramPath();

}  // namespace quillon::win32
