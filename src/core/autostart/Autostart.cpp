/*
 * Turns a button press into creating or deleting a logon task, and builds the XML that describes
 * such a task. The click handler looks the task up, makes the one request that fits, then looks it
 * up again, so message and caption rest on what the task interface reports and not on the
 * request's return value. Exceptions from that interface end here. The XML builder is independent
 * of the button class and relies on the path check to quote its command.
 */
#include "autostart/Autostart.h"

#include <exception>

namespace quillon {

// The character after the colon matters: "C:app.exe" has 'a' at index 2 and is refused, because it
// depends on the current directory of that drive.
std::optional<std::string> QuotedProgramPath(const std::string& path) {
    // Absolute: drive letter with a backslash, or a UNC path.
    const bool drive = path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/') &&
                       ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
    const bool unc = path.size() >= 3 && path[0] == '\\' && path[1] == '\\';
    if (!drive && !unc) return std::nullopt;
    // The cast keeps UTF-8 bytes from 0x80 up out of the control range. With a signed char they
    // would be negative, so below 0x20, and a path with an umlaut would be refused.
    for (const char c : path)
        if (c == '"' || static_cast<unsigned char>(c) < 0x20) return std::nullopt;
    return "\"" + path + "\"";
}

namespace {

// Works in one pass over the input, so the ampersand of an inserted entity is not escaped again:
// "a&b" becomes "a&amp;b".
std::string XmlEscaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out += c;
        }
    }
    return out;
}

}  // namespace

std::optional<std::string> LogonTaskXml(const TLogonTask& task, const std::string& userId) {
    const std::optional<std::string> command = QuotedProgramPath(task.ProgramPath);
    if (!command) return std::nullopt;
    // Escaping cannot help with control characters, most of which XML 1.0 forbids in any form, so
    // they refuse the whole task; this includes tab and line breaks.
    for (const char c : task.Arguments + userId)
        if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n"
        "<Task version=\"1.2\" xmlns=\"http://schemas.microsoft.com/windows/2004/02/mit/task\">\r\n"
        "  <Triggers>\r\n    <LogonTrigger>\r\n      <Enabled>true</Enabled>\r\n";
    if (!userId.empty()) xml += "      <UserId>" + XmlEscaped(userId) + "</UserId>\r\n";
    // The principal's id and the Context of the actions must stay the same text, since the context
    // names the principal the action runs as.
    xml += "    </LogonTrigger>\r\n  </Triggers>\r\n"
           "  <Principals>\r\n    <Principal id=\"Author\">\r\n      <LogonType>InteractiveToken</LogonType>\r\n"
           "      <RunLevel>" + std::string(task.HighestPrivileges ? "HighestAvailable" : "LeastPrivilege") +
           "</RunLevel>\r\n    </Principal>\r\n  </Principals>\r\n"
           "  <Settings>\r\n    <MultipleInstancesPolicy>IgnoreNew</MultipleInstancesPolicy>\r\n"
           "    <DisallowStartIfOnBatteries>false</DisallowStartIfOnBatteries>\r\n"
           "    <StopIfGoingOnBatteries>false</StopIfGoingOnBatteries>\r\n"
           "    <ExecutionTimeLimit>PT0S</ExecutionTimeLimit>\r\n    <Enabled>true</Enabled>\r\n  </Settings>\r\n"
           "  <Actions Context=\"Author\">\r\n    <Exec>\r\n      <Command>" + XmlEscaped(*command) + "</Command>\r\n";
    if (!task.Arguments.empty()) xml += "      <Arguments>" + XmlEscaped(task.Arguments) + "</Arguments>\r\n";
    xml += "    </Exec>\r\n  </Actions>\r\n</Task>\r\n";
    return xml;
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
    // Stands outside the try block so that the caption is refreshed after a caught exception too.
    UpdateAutostartButton();
}

}  // namespace quillon
