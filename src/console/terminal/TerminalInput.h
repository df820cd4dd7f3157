#ifndef KURVALINA_TERMINAL_INPUT_H
#define KURVALINA_TERMINAL_INPUT_H

#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "terminal/TerminalDevice.h"
#include "terminal/TerminalReplies.h"

namespace kurvalina {

// How long after its query's own timeout an answer may still come (a terminal over a slow link):
// until then a sequence that has begun may be its start, and is never taken for a key by a
// timeout.
inline constexpr std::chrono::milliseconds kLateAnswerWait{1000};

// Queries with a timeout and whole keys over a device. An answer is read as it comes, in one
// piece; keys that came with it are kept. Keys are read one byte at a time: reading stops right
// where the awaited key ends, and whatever the user typed after it stays in the device for the
// shell. Late answers are never taken for keys.
class TerminalInput {
  public:
    explicit TerminalInput(TerminalChannel& device) : device_(device) {}

    // Sends the queries and reads until the primary device attributes come back or the timeout
    // passes. Keys typed meanwhile are kept for ReadKey.
    TerminalCaps Query(std::string_view queries, std::chrono::milliseconds timeout);
    // Waits for one whole key; answers that arrive late are skipped. False at end of input.
    // `idle` runs now and then while nothing comes, and soon after an interrupted wait.
    bool ReadKey(std::string& key, const std::function<void()>& idle = {});
    // A key read with an answer and not taken yet.
    bool KeyWaiting() const { return !keys_.empty(); }
    // Queries were sent and their answer has not come yet, nor has the wait for it ended.
    bool AnswerOutstanding() const { return reader_.AnswerExpected(); }
    // Reads until the outstanding answer is in or the timeout passes: an answer still on its way
    // when the program ends would land in the shell's input. Keys typed meanwhile are kept.
    void AwaitAnswer(std::chrono::milliseconds timeout);
    // The keys read and not taken, in the order they were typed. An unfinished sequence is
    // dropped while it may be the start of an answer.
    std::string TakeKeys();

  private:
    // Reads until the answer is in or the deadline passes.
    void ReadAnswerUntil(std::chrono::steady_clock::time_point deadline);
    // Once the answer is past due it is no longer expected: a sequence begun and not finished
    // goes as a short wait would have taken it.
    void EndAnswerWaitIfDue();
    // Milliseconds until the answer is past due, at least 1.
    int UntilAnswerDue() const;
    // Up to `size` bytes into the reader.
    TerminalChannel::Read Read(int timeoutMs, std::size_t size);
    void FlushPending();

    TerminalChannel& device_;
    ReplyReader reader_;
    TerminalCaps caps_;
    std::chrono::steady_clock::time_point answerDue_;
    std::deque<std::string> keys_;
};

} // namespace kurvalina

#endif
