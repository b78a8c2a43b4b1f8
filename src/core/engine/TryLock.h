#pragma once
// The process table's lock: taken without waiting, and refusing every second attempt, also a
// nested one from the thread that holds it (the holder may pump messages or show a dialog and
// so come back into the engine; it must not find the rows changed under it).

#include <atomic>

namespace quillon {

class TTryLock {
public:
    [[nodiscard]] bool TryEnter() noexcept {
        bool expected = false;
        return held_.compare_exchange_strong(expected, true, std::memory_order_acquire);
    }
    void Leave() noexcept { held_.store(false, std::memory_order_release); }
    bool IsHeld() const noexcept { return held_.load(std::memory_order_relaxed); }

private:
    std::atomic<bool> held_{false};
};

// Scoped attempt: owns() tells whether the lock was taken; leaves it on destruction if so.
class TTryLockGuard {
public:
    explicit TTryLockGuard(TTryLock& lock) noexcept : lock_(lock), owns_(lock.TryEnter()) {}
    ~TTryLockGuard() {
        if (owns_) lock_.Leave();
    }
    TTryLockGuard(const TTryLockGuard&) = delete;
    TTryLockGuard& operator=(const TTryLockGuard&) = delete;
    bool owns() const noexcept { return owns_; }

private:
    TTryLock& lock_;
    bool owns_;
};

}  // namespace quillon
