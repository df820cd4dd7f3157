#ifndef KURVALINA_TERMINAL_REPLIES_H
#define KURVALINA_TERMINAL_REPLIES_H

#include <string>
#include <string_view>
#include <vector>

#include "terminal/EscapeSequences.h"
#include "terminal/EscapeTokenizer.h"
#include "terminal/TerminalCaps.h"

namespace kurvalina {

// Splits the bytes read from a terminal into its replies and the user's keys. Pure: no I/O, and
// input may arrive in pieces of any size, so replies split across reads, mixed with keys, late,
// malformed or hostile are all handled by one state machine with bounded memory.
class ReplyReader {
  public:
    // Applies every complete reply to caps and appends every complete key to keys.
    void Feed(std::string_view bytes, TerminalCaps& caps, std::vector<std::string>& keys);
    // Nothing more came for a while: an unfinished escape sequence was a key (a lone Esc, Alt+[),
    // unless it went on past its introducer: then it was a reply cut short, and is dropped.
    void Flush(std::vector<std::string>& keys);
    bool Pending() const { return state_ != State::Tokens || tokens_.Pending(); }

    // Queries went out: until the primary device attributes come back, an answer that lost its
    // ESC on the way (a console without VT input hands it over so) still counts as an answer.
    // What turns out to be no such answer is keys, one a byte.
    void ExpectAnswer(bool expected) { answerExpected_ = expected; }
    bool AnswerExpected() const { return answerExpected_; }

  private:
    // Between sequences, the reader's own: a UTF-8 character's bytes, an answer without its ESC.
    enum class State { Tokens, Utf8, BareCsi };
    void Step(unsigned char byte, TerminalCaps& caps, std::vector<std::string>& keys);
    void StepText(unsigned char byte, std::vector<std::string>& keys);
    void StepSequence(unsigned char byte, TerminalCaps& caps, std::vector<std::string>& keys);
    void Start(State state, unsigned char byte);
    void FinishCsi(TerminalCaps& caps, std::vector<std::string>& keys);
    void FinishString(TerminalCaps& caps);
    void FinishBareCsi(TerminalCaps& caps, std::vector<std::string>& keys);
    // The bytes of the unfinished ESC-less answer, each a key of its own.
    void BareBytesAsKeys(std::vector<std::string>& keys);
    // Applies a CSI answer's body (after CSI, final byte included); false when it is none.
    bool ApplyAnswer(std::string_view body, TerminalCaps& caps);

    EscapeTokenizer tokens_;
    State state_ = State::Tokens;
    std::string own_;     // the bytes of the character or ESC-less answer so far
    int utf8Missing_ = 0; // continuation bytes still expected
    bool answerExpected_ = false;
};

// The whole input at once: convenient for tests and the fuzzer.
struct ParsedInput {
    TerminalCaps caps;
    std::vector<std::string> keys;
};
ParsedInput ParseTerminalInput(std::string_view bytes, bool answerExpected = false);

} // namespace kurvalina

#endif
