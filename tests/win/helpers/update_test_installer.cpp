// A stand-in installer for the update tests: it writes its own path into
// %TEMP%\quillon_update_installer_ran.txt and ends. The build signs it with a test certificate
// (scripts/sign-test-file.sh), so that it passes the program's signature check.

#include <windows.h>

#include <string>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    wchar_t self[MAX_PATH]{};
    const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
    wchar_t temp[MAX_PATH + 1]{};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring marker = std::wstring(temp) + L"quillon_update_installer_ran.txt";
    HANDLE f = CreateFileW(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return 1;
    DWORD written = 0;
    WriteFile(f, self, n * sizeof(wchar_t), &written, nullptr);
    CloseHandle(f);
    return 0;
}
