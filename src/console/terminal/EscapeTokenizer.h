#ifndef KURVALINA_ESCAPE_TOKENIZER_H
#define KURVALINA_ESCAPE_TOKENIZER_H

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kurvalina {

// Splits a byte stream into escape sequences and the bytes between them, one byte at a time:
// ESC and one byte, CSI (ESC [), SS3 (ESC O) and the control strings (DCS, OSC, APC, SOS, PM,
// ended by ST or BEL). Pure, with bounded memory: what the bytes mean is the caller's, for the
// terminal's replies and keys as for the program's own output.
class EscapeTokenizer {
  public:
    // What ESC inside a control string does where no backslash follows to make ST.
    enum class EscInString {
        EndsString,   // the string is dropped and the ESC begins a new sequence
        StaysInString // the ESC and the byte after it are part of the string
    };
    enum class Kind {
        Pending,   // the byte went into a sequence not finished yet
        Text,      // the byte is no part of a sequence
        Escape,    // ESC and one byte that introduces nothing longer
        Csi,       // ESC [, parameter and intermediate bytes, a final byte
        Ss3,       // ESC O and a final byte
        String,    // a control string, ended by ST or BEL
        Cancelled, // a sequence given up unfinished
    };
    struct Token {
        Kind kind;
        // The byte was not taken: Step() reads it again, as the start of what follows.
        bool again = false;
    };
    // No real reply, key or command of the program's own is longer; anything longer is kept in
    // part and marked Overflowed().
    static constexpr std::size_t kMaxSequence = 512;

    explicit EscapeTokenizer(EscInString escInString = EscInString::EndsString)
        : escInString_(escInString) {}

    Token Step(unsigned char byte);
    // Inside an unfinished sequence.
    bool Pending() const { return state_ != State::Ground; }
    // Forgets any unfinished sequence.
    void Reset() { state_ = State::Ground; }

    // The sequence finished last, or the one so far, from its ESC: at most kMaxSequence bytes,
    // without a string's ST or BEL.
    std::string_view Sequence() const { return sequence_; }
    bool Overflowed() const { return overflowed_; }
    // The byte that ended an Escape, Csi or Ss3.
    char Final() const { return final_; }
    // A CSI's parameter and intermediate bytes, as far as they were kept.
    std::string_view Parameters() const;
    // A control string's introducer (P, ], _, X, ^) and the text after it.
    char Introducer() const { return sequence_.size() > 1 ? sequence_[1] : '\0'; }
    std::string_view StringBody() const;
    // An unfinished sequence with nothing yet after its introducer (ESC, ESC [, ESC O, ESC P...);
    // empty otherwise.
    std::string_view BareIntroducer() const;

  private:
    enum class State { Ground, Esc, Csi, Ss3, String, StringEsc };
    void Start();
    void Keep(unsigned char byte);
    Token Finish(Kind kind, unsigned char byte);

    EscInString escInString_;
    State state_ = State::Ground;
    std::string sequence_;
    bool overflowed_ = false;
    char final_ = '\0';
};

// The fields of CSI parameters such as "6;20;9", split at the semicolons: the first `most`.
std::vector<std::string_view> ParameterFields(std::string_view parameters, std::size_t most);
// The number a field begins with (a minus sign allowed), where it fits an int; with `whole`, only
// where nothing follows it.
std::optional<int> ParameterNumber(std::string_view field, bool whole);

} // namespace kurvalina

#endif
