#include "terminal/TerminalInput.h"

#include <algorithm>
#include <vector>

namespace kurvalina {

namespace {

// A key's escape sequence arrives in one piece; a lone Esc is known by nothing following it.
constexpr int kEscapeWaitMs = 50;
// How often a wait for a key looks up from it: a change of the window's size interrupts it at
// once, this is for one that came between the look and the wait.
constexpr int kIdleMs = 250;
// An answer is a few dozen bytes; what does not fit comes with the next read.
constexpr std::size_t kAnswerRead = 256;

} // namespace

TerminalCaps TerminalInput::Query(std::string_view queries, std::chrono::milliseconds timeout) {
    caps_ = {};
    device_.Write(queries);
    const auto sent = std::chrono::steady_clock::now();
    answerDue_ = sent + timeout + kLateAnswerWait;
    reader_.ExpectAnswer(true);
    ReadAnswerUntil(sent + timeout);
    return caps_;
}

void TerminalInput::AwaitAnswer(std::chrono::milliseconds timeout) {
    ReadAnswerUntil(std::chrono::steady_clock::now() + timeout);
}

void TerminalInput::ReadAnswerUntil(std::chrono::steady_clock::time_point deadline) {
    deadline = std::min(deadline, answerDue_);
    while (reader_.AnswerExpected()) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 ||
            Read(static_cast<int>(left.count()) + 1, kAnswerRead) == TerminalChannel::Read::Ended) {
            break;
        }
    }
    EndAnswerWaitIfDue();
}

void TerminalInput::EndAnswerWaitIfDue() {
    if (reader_.AnswerExpected() && std::chrono::steady_clock::now() >= answerDue_) {
        reader_.ExpectAnswer(false);
        FlushPending();
    }
}

int TerminalInput::UntilAnswerDue() const {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(answerDue_ - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0)) + 1;
}

void TerminalInput::FlushPending() {
    if (reader_.Pending()) {
        std::vector<std::string> keys;
        reader_.Flush(keys);
        keys_.insert(keys_.end(), keys.begin(), keys.end());
    }
}

std::string TerminalInput::TakeKeys() {
    if (!reader_.AnswerExpected()) {
        FlushPending();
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
        EndAnswerWaitIfDue();
        if (!keys_.empty()) {
            break;
        }
        // While the answer may still come, a sequence begun may be its start: it waits for the
        // rest until the answer is past due, not the short wait that tells a lone Esc.
        const bool midSequence = reader_.Pending();
        const bool escapeWait = midSequence && !reader_.AnswerExpected();
        int timeout = escapeWait ? kEscapeWaitMs : idle ? kIdleMs : -1;
        if (midSequence && !escapeWait) {
            timeout = timeout < 0 ? UntilAnswerDue() : std::min(timeout, UntilAnswerDue());
        }
        const TerminalChannel::Read read = Read(timeout, 1);
        if (read == TerminalChannel::Read::Ended) {
            return false;
        }
        if (read == TerminalChannel::Read::Nothing) {
            if (escapeWait) {
                // Nothing followed for a while: it was typed, not sent by the terminal.
                FlushPending();
            } else if (idle) {
                idle();
            }
        }
    }
    key = std::move(keys_.front());
    keys_.pop_front();
    return true;
}

TerminalChannel::Read TerminalInput::Read(int timeoutMs, std::size_t size) {
    char bytes[kAnswerRead];
    std::size_t got = 0;
    const TerminalChannel::Read read =
        device_.ReadBytes(timeoutMs, bytes, std::min(size, sizeof bytes), got);
    if (read == TerminalChannel::Read::Bytes) {
        // Bytes that came after the answer was due are no part of it.
        EndAnswerWaitIfDue();
        std::vector<std::string> keys;
        reader_.Feed(std::string_view(bytes, got), caps_, keys);
        keys_.insert(keys_.end(), keys.begin(), keys.end());
    }
    return read;
}

} // namespace kurvalina
