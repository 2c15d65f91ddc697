#pragma once
// A fixed ring of values from one writer thread to one reader thread, without locks and without
// allocation after construction: the main thread queues what the audio device's callback takes.
//
// The writer owns `head_`, the reader owns `tail_`; each publishes its own with release and reads the
// other's with acquire, so a value is fully written before the reader can see it and fully read before
// the writer may reuse its slot. One slot stays empty to tell full from empty.
#include <array>
#include <atomic>
#include <cstddef>

namespace np {

template <class T, size_t N>
class CommandRing {
    static_assert(N >= 2 && (N & (N - 1)) == 0, "a power of two");

  public:
    // Writer: false (and nothing queued) when the reader has fallen N - 1 values behind.
    bool Push(const T& value) {
        const size_t head = head_.load(std::memory_order_relaxed);
        const size_t next = (head + 1) & (N - 1);
        if (next == tail_.load(std::memory_order_acquire)) return false;
        slots_[head] = value;
        head_.store(next, std::memory_order_release);
        return true;
    }
    // Reader: false when nothing is waiting.
    bool Pop(T& out) {
        const size_t tail = tail_.load(std::memory_order_relaxed);
        if (tail == head_.load(std::memory_order_acquire)) return false;
        out = slots_[tail];
        tail_.store((tail + 1) & (N - 1), std::memory_order_release);
        return true;
    }
    // Either side, when the other is not running.
    void Clear() { tail_.store(head_.load()); }

  private:
    std::array<T, N> slots_{};
    alignas(64) std::atomic<size_t> head_{0};
    alignas(64) std::atomic<size_t> tail_{0};
};

} // namespace np
