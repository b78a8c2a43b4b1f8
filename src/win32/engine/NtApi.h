#pragma once
// The few native (ntdll) calls the monitors and process operations need, resolved at run time,
// and the x64 layouts of the structures they return. Layouts are our own so that the code does
// not depend on how a particular SDK spells winternl.h.

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quillon::win32::nt {

using NTSTATUS = LONG;
inline constexpr NTSTATUS kStatusSuccess = 0;
inline constexpr NTSTATUS kStatusInfoLengthMismatch = static_cast<NTSTATUS>(0xC0000004);
inline constexpr NTSTATUS kStatusBufferTooSmall = static_cast<NTSTATUS>(0xC0000023);
inline constexpr NTSTATUS kStatusBufferOverflow = static_cast<NTSTATUS>(0x80000005);
inline constexpr NTSTATUS kStatusProcedureNotFound = static_cast<NTSTATUS>(0xC000007A);

// SYSTEM_INFORMATION_CLASS / PROCESSINFOCLASS / THREADINFOCLASS values used here.
inline constexpr ULONG kSystemProcessInformation = 5;
inline constexpr ULONG kSystemProcessorPerformanceInformation = 8;
inline constexpr ULONG kProcessBasicInformation = 0;
inline constexpr ULONG kProcessCommandLineInformation = 60;  // Windows 8.1 and later
inline constexpr ULONG kThreadSuspendCount = 35;             // Windows 8.1 and later

// KTHREAD_STATE and KWAIT_REASON values that mean "suspended".
inline constexpr ULONG kThreadStateWaiting = 5;
inline constexpr ULONG kWaitReasonSuspended = 5;
inline constexpr ULONG kWaitReasonWrSuspended = 12;

struct UnicodeString {
    USHORT Length;  // bytes, without terminator
    USHORT MaximumLength;
    PWSTR Buffer;
};

struct SystemThreadInformation {
    LARGE_INTEGER KernelTime;
    LARGE_INTEGER UserTime;
    LARGE_INTEGER CreateTime;
    ULONG WaitTime;
    PVOID StartAddress;
    HANDLE UniqueProcess;  // CLIENT_ID
    HANDLE UniqueThread;
    LONG Priority;
    LONG BasePriority;
    ULONG ContextSwitches;
    ULONG ThreadState;
    ULONG WaitReason;
};

// One entry of SystemProcessInformation; NumberOfThreads SystemThreadInformation follow it.
struct SystemProcessInformation {
    ULONG NextEntryOffset;
    ULONG NumberOfThreads;
    LARGE_INTEGER WorkingSetPrivateSize;
    ULONG HardFaultCount;
    ULONG NumberOfThreadsHighWatermark;
    ULONGLONG CycleTime;
    LARGE_INTEGER CreateTime;  // 100 ns since 1601
    LARGE_INTEGER UserTime;    // 100 ns
    LARGE_INTEGER KernelTime;  // 100 ns
    UnicodeString ImageName;
    LONG BasePriority;
    HANDLE UniqueProcessId;
    HANDLE InheritedFromUniqueProcessId;
    ULONG HandleCount;
    ULONG SessionId;
    ULONG_PTR UniqueProcessKey;
    SIZE_T PeakVirtualSize;
    SIZE_T VirtualSize;
    ULONG PageFaultCount;
    SIZE_T PeakWorkingSetSize;
    SIZE_T WorkingSetSize;  // bytes
    SIZE_T QuotaPeakPagedPoolUsage;
    SIZE_T QuotaPagedPoolUsage;
    SIZE_T QuotaPeakNonPagedPoolUsage;
    SIZE_T QuotaNonPagedPoolUsage;
    SIZE_T PagefileUsage;
    SIZE_T PeakPagefileUsage;
    SIZE_T PrivatePageCount;
    LARGE_INTEGER ReadOperationCount;
    LARGE_INTEGER WriteOperationCount;
    LARGE_INTEGER OtherOperationCount;
    LARGE_INTEGER ReadTransferCount;
    LARGE_INTEGER WriteTransferCount;
    LARGE_INTEGER OtherTransferCount;
};

struct SystemProcessorPerformanceInformation {
    LARGE_INTEGER IdleTime;    // 100 ns
    LARGE_INTEGER KernelTime;  // 100 ns, includes the idle time
    LARGE_INTEGER UserTime;    // 100 ns
    LARGE_INTEGER DpcTime;
    LARGE_INTEGER InterruptTime;
    ULONG InterruptCount;
};

struct ProcessBasicInformation {
    NTSTATUS ExitStatus;
    PVOID PebBaseAddress;
    ULONG_PTR AffinityMask;
    LONG BasePriority;
    ULONG_PTR UniqueProcessId;
    ULONG_PTR InheritedFromUniqueProcessId;
};

#ifdef _WIN64
static_assert(sizeof(SystemThreadInformation) == 0x50);
static_assert(offsetof(SystemProcessInformation, ImageName) == 0x38);
static_assert(offsetof(SystemProcessInformation, UniqueProcessId) == 0x50);
static_assert(offsetof(SystemProcessInformation, SessionId) == 0x64);
static_assert(offsetof(SystemProcessInformation, WorkingSetSize) == 0x90);
static_assert(sizeof(SystemProcessInformation) == 0x100);
static_assert(sizeof(SystemProcessorPerformanceInformation) == 48);
// PEB.ProcessParameters and RTL_USER_PROCESS_PARAMETERS.CommandLine (x64).
inline constexpr std::size_t kPebProcessParametersOffset = 0x20;
inline constexpr std::size_t kParametersCommandLineOffset = 0x70;
#endif

// ntdll entry points, looked up once; a missing one is null and its wrapper fails quietly.
struct Api {
    using QuerySystemInformationFn = NTSTATUS(NTAPI*)(ULONG, PVOID, ULONG, PULONG);
    using QueryInformationProcessFn = NTSTATUS(NTAPI*)(HANDLE, ULONG, PVOID, ULONG, PULONG);
    using QueryInformationThreadFn = NTSTATUS(NTAPI*)(HANDLE, ULONG, PVOID, ULONG, PULONG);
    using ProcessFn = NTSTATUS(NTAPI*)(HANDLE);

    QuerySystemInformationFn NtQuerySystemInformation = nullptr;
    QueryInformationProcessFn NtQueryInformationProcess = nullptr;
    QueryInformationThreadFn NtQueryInformationThread = nullptr;
    ProcessFn NtSuspendProcess = nullptr;
    ProcessFn NtResumeProcess = nullptr;
};
const Api& ntdll();  // thread-safe

// Queries a system information class into `buffer`, growing it while the system reports that it
// is too small. The buffer keeps its size for the next call, so a steady state costs one call.
// `used` receives the bytes written. Never throws; false on any failure.
bool QuerySystemInformation(ULONG infoClass, std::vector<std::uint64_t>& buffer, ULONG& used) noexcept;

}  // namespace quillon::win32::nt
