#include "TerminalInput.h"

#include <vector>

namespace {

// A key's escape sequence arrives in one piece; a lone Esc is known by nothing following it.
constexpr int kEscapeWaitMs = 50;
// How often a wait for a key looks up from it: a change of the window's size interrupts it at
// once, this is for one that came between the look and the wait.
constexpr int kIdleMs = 250;

} // namespace

TerminalCaps TerminalInput::Query(std::string_view queries, std::chrono::milliseconds timeout) {
    caps_ = {};
    device_.Write(queries);
    reader_.ExpectAnswer(true);
    ReadAnswerUntil(std::chrono::steady_clock::now() + timeout);
    return caps_;
}

void TerminalInput::AwaitAnswer(std::chrono::milliseconds timeout) {
    ReadAnswerUntil(std::chrono::steady_clock::now() + timeout);
}

void TerminalInput::ReadAnswerUntil(std::chrono::steady_clock::time_point deadline) {
    while (reader_.AnswerExpected()) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 ||
            ReadByte(static_cast<int>(left.count()) + 1) == TerminalDevice::Read::Ended) {
            break;
        }
    }
}

std::string TerminalInput::TakeKeys() {
    if (reader_.Pending() && !reader_.AnswerExpected()) {
        std::vector<std::string> keys;
        reader_.Flush(keys);
        keys_.insert(keys_.end(), keys.begin(), keys.end());
    }
    std::string typed;
    for (const std::string& key : keys_) {
        typed += key;
    }
    keys_.clear();
    return typed;
}

bool TerminalInput::ReadKey(std::string& key, const std::function<void()>& idle) {
    while (keys_.empty()) {
        const bool midSequence = reader_.Pending();
        const TerminalDevice::Read read = ReadByte(midSequence ? kEscapeWaitMs
                                                   : idle      ? kIdleMs
                                                               : -1);
        if (read == TerminalDevice::Read::Ended) {
            return false;
        }
        if (read == TerminalDevice::Read::Nothing && !midSequence && idle) {
            idle();
        }
        if (read == TerminalDevice::Read::Nothing && midSequence && reader_.Pending()) {
            // Nothing followed for a while: it was typed, not sent by the terminal.
            std::vector<std::string> keys;
            reader_.Flush(keys);
            keys_.insert(keys_.end(), keys.begin(), keys.end());
        }
    }
    key = std::move(keys_.front());
    keys_.pop_front();
    return true;
}

TerminalDevice::Read TerminalInput::ReadByte(int timeoutMs) {
    char byte = 0;
    const TerminalDevice::Read read = device_.ReadByte(timeoutMs, byte);
    if (read == TerminalDevice::Read::Byte) {
        std::vector<std::string> keys;
        reader_.Feed(std::string_view(&byte, 1), caps_, keys);
        keys_.insert(keys_.end(), keys.begin(), keys.end());
    }
    return read;
}
