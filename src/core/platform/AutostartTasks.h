#pragma once
// The user's scheduled tasks that start a program at logon. Each call is synchronous and quiet:
// a failure (no task service, access denied, missing elevation) returns false and reports
// nothing. UI thread only.

#include <string>

namespace quillon {

// A task in the root folder of the task scheduler that starts one program when the current
// user logs on.
struct TLogonTask {
    std::string Name;          // task name
    std::string ProgramPath;   // full path of the program file as it is: no quotes, no arguments
    std::string Arguments;     // passed to the program, e.g. "-hide"
    bool HighestPrivileges = false;  // run with the highest privileges the user has
};

class IAutostartTasks {
public:
    virtual ~IAutostartTasks() = default;
    // True when a task of this name exists in the root folder; false also when it cannot be asked.
    virtual bool TaskExists(const std::string& name) = 0;
    // Registers the task, replacing one of the same name. The task is built from its parts, never
    // from a command line; a program path that cannot be quoted is refused.
    virtual bool CreateLogonTask(const TLogonTask& task) = 0;
    // Removes the task of this name; false when it is still there afterwards.
    virtual bool DeleteTask(const std::string& name) = 0;
};

}  // namespace quillon
