#ifndef KURVALINA_SIGNAL_SAFE_TEXT_H
#define KURVALINA_SIGNAL_SAFE_TEXT_H

#include <array>
#include <csignal>
#include <cstddef>
#include <string_view>

namespace kurvalina {

// A short text the program changes and a signal handler sends: the handler always finds a whole
// text, the one before a change or the one after, never the new bytes cut to the old length.
// One thread changes it; handlers only read it, or clear it.
class SignalSafeText {
  public:
    // Room for the terminal's restore texts: a title of a few hundred bytes, and the rows of a
    // tall window cut at the width it is given back.
    static constexpr std::size_t kCapacity = 2048;

    // False, and the text left empty, when `text` does not fit: a part of it could cut a
    // sequence in two.
    bool Publish(std::string_view text);
    // Safe in a signal handler, as is View().
    void Clear() { current_ = kNone; }
    std::string_view View() const;

  private:
    static constexpr sig_atomic_t kNone = 2;

    // The one being written is never the one a handler reads: `current_` moves to it only once
    // it is whole.
    std::array<std::array<char, kCapacity>, 2> bytes_{};
    std::array<std::size_t, 2> sizes_{};
    volatile sig_atomic_t current_ = kNone;
};

} // namespace kurvalina

#endif
