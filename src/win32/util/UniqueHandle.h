#pragma once
// One move-only owner for every kind of Windows resource, with a policy that names its
// invalid value and how it is freed.

#include <windows.h>

#include <utility>

namespace quillon::win32 {

template <typename T, typename Traits>
class unique_any {
public:
    unique_any() noexcept = default;
    explicit unique_any(T value) noexcept : value_(value) {}
    ~unique_any() { reset(); }
    unique_any(unique_any&& other) noexcept : value_(other.release()) {}
    unique_any& operator=(unique_any&& other) noexcept {
        // release() empties the source before reset() frees what this object held, so the moved
        // value has one owner throughout.
        if (this != &other) reset(other.release());
        return *this;
    }
    unique_any(const unique_any&) = delete;
    unique_any& operator=(const unique_any&) = delete;

    T get() const noexcept { return value_; }
    explicit operator bool() const noexcept { return value_ != Traits::invalid(); }
    // Gives up ownership, for when Windows takes the resource over.
    [[nodiscard]] T release() noexcept { return std::exchange(value_, Traits::invalid()); }
    void reset(T value = Traits::invalid()) noexcept {
        if (value_ != Traits::invalid()) Traits::close(value_);
        value_ = value;
    }
    // For out-parameters: the held value is freed first because the callee overwrites the slot
    // without closing it. A callee that fails must leave invalid() there, or the destructor will
    // try to close what it finds.
    T* put() noexcept {
        reset();
        return &value_;
    }

private:
    T value_ = Traits::invalid();
};

struct HandleNullTraits {
    static HANDLE invalid() noexcept { return nullptr; }
    static void close(HANDLE h) noexcept { ::CloseHandle(h); }
};
struct HandleInvalidTraits {
    static HANDLE invalid() noexcept { return INVALID_HANDLE_VALUE; }
    static void close(HANDLE h) noexcept { ::CloseHandle(h); }
};
struct GdiObjectTraits {
    static HGDIOBJ invalid() noexcept { return nullptr; }
    static void close(HGDIOBJ h) noexcept { ::DeleteObject(h); }
};
struct HfontTraits {
    static HFONT invalid() noexcept { return nullptr; }
    static void close(HFONT h) noexcept { ::DeleteObject(h); }
};
struct HbrushTraits {
    static HBRUSH invalid() noexcept { return nullptr; }
    static void close(HBRUSH h) noexcept { ::DeleteObject(h); }
};
struct HbitmapTraits {
    static HBITMAP invalid() noexcept { return nullptr; }
    static void close(HBITMAP h) noexcept { ::DeleteObject(h); }
};
struct HrgnTraits {
    static HRGN invalid() noexcept { return nullptr; }
    static void close(HRGN h) noexcept { ::DeleteObject(h); }
};
struct HiconTraits {
    static HICON invalid() noexcept { return nullptr; }
    static void close(HICON h) noexcept { ::DestroyIcon(h); }
};
struct HdcTraits {  // memory DCs from CreateCompatibleDC
    static HDC invalid() noexcept { return nullptr; }
    static void close(HDC h) noexcept { ::DeleteDC(h); }
};
struct HmoduleTraits {
    static HMODULE invalid() noexcept { return nullptr; }
    static void close(HMODULE h) noexcept { ::FreeLibrary(h); }
};

using unique_handle = unique_any<HANDLE, HandleNullTraits>;
using unique_hfile = unique_any<HANDLE, HandleInvalidTraits>;
using unique_hfont = unique_any<HFONT, HfontTraits>;
using unique_hbrush = unique_any<HBRUSH, HbrushTraits>;
using unique_hbitmap = unique_any<HBITMAP, HbitmapTraits>;
using unique_hrgn = unique_any<HRGN, HrgnTraits>;
using unique_hicon = unique_any<HICON, HiconTraits>;
using unique_hdc = unique_any<HDC, HdcTraits>;
using unique_hmodule = unique_any<HMODULE, HmoduleTraits>;

// Selects an object into a DC and restores the previous one when it goes out of scope.
class SelectObjectGuard {
public:
    SelectObjectGuard(HDC dc, HGDIOBJ obj) noexcept : dc_(dc), old_(::SelectObject(dc, obj)) {}
    // Must run before the DC or the object is deleted, as GDI objects must not be deleted while
    // selected. Locals die in reverse order, so declare the guard after the owners of both.
    ~SelectObjectGuard() { ::SelectObject(dc_, old_); }
    SelectObjectGuard(const SelectObjectGuard&) = delete;
    SelectObjectGuard& operator=(const SelectObjectGuard&) = delete;

private:
    HDC dc_;
    HGDIOBJ old_;
};

}  // namespace quillon::win32
