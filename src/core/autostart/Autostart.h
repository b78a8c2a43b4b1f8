#pragma once
// Start with Windows: the button on the optimisation tab that creates or removes the logon task
// starting the program hidden in the tray with the highest privileges the user has. Its caption
// always says what pressing it will do. Failures are silent. UI thread only.

#include <optional>
#include <string>

#include "platform/AutostartTasks.h"
#include "ui/GlowButton.h"
#include "ui/dialog/MessageDialogs.h"

namespace quillon {

inline constexpr const char* kAutostartTaskName = "VelmoraQuillon1";
inline constexpr const char* kAutostartArguments = "-hide";
inline constexpr const char* kAutostartCaptionCreate = "Quillon mit Windows starten";
inline constexpr const char* kAutostartCaptionRemove = "Quillon NICHT mit Windows starten";
inline constexpr const char* kAutostartRemovedText = "Velmora Quillon wird <b>nicht mehr mit Windows</b> gestartet";
inline constexpr const char* kAutostartCreatedText = "Velmora Quillon wird <b>jetzt automatisch</b> mit Windows gestartet";

// The program path as the task's command: enclosed in double quotes so that a path with blanks
// stays one argument. Nothing for an empty path, a relative one or one that holds a double quote
// or a control character (no file name can hold them; such a text would change the command).
std::optional<std::string> QuotedProgramPath(const std::string& path);

// The task definition in the task scheduler's XML schema (version 1.2): a logon trigger for
// `userId` ("DOMAIN\\user"; empty: any user), run as the logged-on user (highest privileges
// when asked), no time limit, also on battery power, one instance, and one action: the quoted
// program path with its arguments. Every text is XML-escaped. Nothing for a path that
// QuotedProgramPath refuses.
std::optional<std::string> LogonTaskXml(const TLogonTask& task, const std::string& userId);

class TAutostart {
public:
    // `programPath`: full path of the running program file. References are not owned and
    // outlive this object.
    TAutostart(IAutostartTasks& tasks, TMessageDialogs& messages, ui::TGlowButton& btnRunAsWindowsTask,
               std::string programPath);

    // Whether the task exists; false on any failure.
    bool ScheduledTaskExists(const std::string& name);
    // The caption from the task's existence; failures leave the "create" caption.
    void UpdateAutostartButton();
    // Removes the task when it exists, otherwise creates it; tells the user only what really
    // happened, then updates the caption.
    void btnRunAsWindowsTaskClick();

private:
    IAutostartTasks& tasks_;           // not owned
    TMessageDialogs& messages_;        // not owned
    ui::TGlowButton& btn_;             // not owned
    std::string programPath_;
};

}  // namespace quillon
