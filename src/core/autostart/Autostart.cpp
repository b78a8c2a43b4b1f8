#include "autostart/Autostart.h"

#include <exception>

namespace quillon {

std::optional<std::string> QuotedProgramPath(const std::string& path) {
    // Absolute: drive letter with a backslash, or a UNC path.
    const bool drive = path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/') &&
                       ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
    const bool unc = path.size() >= 3 && path[0] == '\\' && path[1] == '\\';
    if (!drive && !unc) return std::nullopt;
    for (const char c : path)
        if (c == '"' || static_cast<unsigned char>(c) < 0x20) return std::nullopt;
    return "\"" + path + "\"";
}

TAutostart::TAutostart(IAutostartTasks& tasks, TMessageDialogs& messages, ui::TGlowButton& btnRunAsWindowsTask,
                       std::string programPath)
    : tasks_(tasks), messages_(messages), btn_(btnRunAsWindowsTask), programPath_(std::move(programPath)) {}

bool TAutostart::ScheduledTaskExists(const std::string& name) {
    try {
        return tasks_.TaskExists(name);
    } catch (const std::exception&) {
        return false;
    }
}

void TAutostart::UpdateAutostartButton() {
    btn_.Caption = ScheduledTaskExists(kAutostartTaskName) ? kAutostartCaptionRemove : kAutostartCaptionCreate;
}

void TAutostart::btnRunAsWindowsTaskClick() {
    try {
        if (ScheduledTaskExists(kAutostartTaskName)) {
            // A task created elevated cannot be removed without elevation: then nothing is said.
            (void)tasks_.DeleteTask(kAutostartTaskName);
            if (!ScheduledTaskExists(kAutostartTaskName)) messages_.MsgInfo(kAutostartRemovedText);
        } else {
            // Without elevation a task with the highest privileges cannot be created: silence.
            (void)tasks_.CreateLogonTask(TLogonTask{kAutostartTaskName, programPath_, kAutostartArguments, true});
            if (ScheduledTaskExists(kAutostartTaskName)) messages_.MsgInfo(kAutostartCreatedText);
        }
    } catch (const std::exception&) {
        // silent, as every failure of the task housekeeping
    }
    UpdateAutostartButton();
}

}  // namespace quillon
