#include "posix/SignalSafeText.h"

#include <atomic>
#include <cstring>

namespace kurvalina {

bool SignalSafeText::Publish(std::string_view text) {
    if (text.size() > kCapacity) {
        Clear();
        return false;
    }
    const sig_atomic_t next = current_ == 0 ? 1 : 0;
    if (!text.empty()) {
        std::memcpy(bytes_[next].data(), text.data(), text.size());
    }
    sizes_[next] = text.size();
    // The bytes and the size are in place before a handler can see the switch.
    std::atomic_signal_fence(std::memory_order_release);
    current_ = next;
    return true;
}

std::string_view SignalSafeText::View() const {
    const sig_atomic_t current = current_;
    std::atomic_signal_fence(std::memory_order_acquire);
    if (current == kNone) {
        return {};
    }
    return {bytes_[current].data(), sizes_[current]};
}

} // namespace kurvalina
