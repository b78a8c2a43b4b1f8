/*
 * Runs the autostart code against the real Windows task service: it registers a logon task, reads
 * it back through the tested class and directly over COM as XML, then replaces and deletes it.
 * Programs and names that must not be registered are checked to be refused. The fixture deletes
 * the test task before and after each of its tests, so they do not depend on one another. A
 * separate test checks the path reported for the running executable.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <oleauto.h>
#include <taskschd.h>

#include "win32/platform/Win32Autostart.h"
#include "win32/util/WinString.h"

namespace quillon::win32 {
namespace {

// Created and deleted on the machine's real task service, so it must not match the name of a task
// in use.
constexpr const char* kTestTask = "QuillonTestLogonTask";
constexpr CLSID kClsidTaskScheduler = {0x0f87369f, 0xa4e5, 0x4cfc, {0xbd, 0x3e, 0x73, 0xe6, 0x15, 0x45, 0x72, 0xdd}};

// The registered task's XML, read straight from the task service; empty when it is not there.
std::string TaskXml(const std::string& name) {
    std::string xml;
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    ITaskService* service = nullptr;
    if (SUCCEEDED(CoCreateInstance(kClsidTaskScheduler, nullptr, CLSCTX_INPROC_SERVER, __uuidof(ITaskService),
                                   reinterpret_cast<void**>(&service)))) {
        // Empty variants make Connect use the local machine and the current user.
        VARIANT v;
        VariantInit(&v);
        ITaskFolder* folder = nullptr;
        BSTR root = SysAllocString(L"\\");
        BSTR bname = SysAllocString(ToWide(name).c_str());
        IRegisteredTask* task = nullptr;
        BSTR text = nullptr;
        // The chain stops at the first failure and leaves the later pointers null, which is why
        // the clean-up tests them; SysFreeString accepts null by itself.
        if (SUCCEEDED(service->Connect(v, v, v, v)) && SUCCEEDED(service->GetFolder(root, &folder)) &&
            SUCCEEDED(folder->GetTask(bname, &task)) && SUCCEEDED(task->get_Xml(&text)) && text)
            xml = ToUtf8(text);
        SysFreeString(text);
        if (task) task->Release();
        if (folder) folder->Release();
        SysFreeString(bname);
        SysFreeString(root);
        // Has to come before CoUninitialize, after which the interface may no longer be used.
        service->Release();
    }
    CoUninitialize();
    return xml;
}

class Win32AutostartTest : public ::testing::Test {
protected:
    Win32AutostartTasks tasks;
    // Also done up front, because a run that was killed never reached TearDown.
    void SetUp() override { (void)tasks.DeleteTask(kTestTask); }
    void TearDown() override { (void)tasks.DeleteTask(kTestTask); }
};

TEST_F(Win32AutostartTest, CreatesQueriesAndRemovesALogonTask) {
    const std::string program = "C:\\Program Files\\Velmora Test\\Quillon.exe";
    EXPECT_FALSE(tasks.TaskExists(kTestTask));
    ASSERT_TRUE(tasks.CreateLogonTask(TLogonTask{kTestTask, program, "-hide", true}));
    EXPECT_TRUE(tasks.TaskExists(kTestTask));

    // Our definition reached the service: the settings it keeps everywhere.
    const std::string xml = TaskXml(kTestTask);
    // PT0S means no time limit; otherwise the service would end a long-running program after its
    // default limit.
    EXPECT_NE(xml.find("<ExecutionTimeLimit>PT0S</ExecutionTimeLimit>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<DisallowStartIfOnBatteries>false</DisallowStartIfOnBatteries>"), std::string::npos) << xml;
    // Wine 8's task service stores a definition without logon triggers and without the exec
    // action's command; where the service keeps them (Windows) they are checked too. The text
    // of the definition itself is checked by the native tests.
    if (xml.find("<LogonTrigger") != std::string::npos) {
        // The path contains spaces, so the command has to be stored in quotes.
        EXPECT_NE(xml.find("<Command>\"C:\\Program Files\\Velmora Test\\Quillon.exe\"</Command>"), std::string::npos) << xml;
        EXPECT_NE(xml.find("<Arguments>-hide</Arguments>"), std::string::npos) << xml;
        EXPECT_NE(xml.find("HighestAvailable"), std::string::npos) << xml;
    }

    // Creating again replaces the task.
    EXPECT_TRUE(tasks.CreateLogonTask(TLogonTask{kTestTask, program, "-hide", true}));
    EXPECT_TRUE(tasks.DeleteTask(kTestTask));
    EXPECT_FALSE(tasks.TaskExists(kTestTask));
    EXPECT_TRUE(tasks.DeleteTask(kTestTask)) << "deleting a missing task leaves it missing";
}

TEST_F(Win32AutostartTest, RefusesWhatCouldChangeTheCommandOrFolder) {
    // A quote inside the path would end the quoted command early.
    EXPECT_FALSE(tasks.CreateLogonTask(TLogonTask{kTestTask, "C:\\a\" & calc \"b.exe", "-hide", false}));
    // Only a full path names the same program whatever the working folder is.
    EXPECT_FALSE(tasks.CreateLogonTask(TLogonTask{kTestTask, "relative.exe", "-hide", false}));
    EXPECT_FALSE(tasks.TaskExists(kTestTask));
    // A backslash in the name would address a subfolder instead of the root folder.
    EXPECT_FALSE(tasks.CreateLogonTask(TLogonTask{"Sub\\Task", "C:\\q.exe", "-hide", false}));
    EXPECT_FALSE(tasks.TaskExists(""));
    EXPECT_FALSE(tasks.TaskExists("NoSuchQuillonTask"));
}

TEST(Win32Autostart, OwnProgramPathIsThisExecutable) {
    const std::string path = OwnProgramPath();
    // Must stop the test here: with fewer than four characters, size() - 4 would wrap round and
    // substr would throw.
    ASSERT_GT(path.size(), 4u);
    EXPECT_EQ(path.substr(path.size() - 4), ".exe");
    // Converting the path back to wide characters must lead to an existing file, which also covers
    // the UTF-8 conversion.
    EXPECT_NE(GetFileAttributesW(ToWide(path).c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
}  // namespace quillon::win32
