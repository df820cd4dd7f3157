/*
 * Reads terminal bytes through a state machine: Step() moves between states and tells the caller
 * with each byte whether a sequence is pending, finished or cancelled. The bytes gather in one
 * bounded buffer that stays readable after a sequence ends, until the next ESC restarts it. The
 * accessors return views into that buffer, so they are to be used before more bytes are fed. The
 * free functions then split CSI parameters and read their numbers.
 */
#include "terminal/EscapeTokenizer.h"

#include <algorithm>
#include <charconv>

namespace kurvalina {

namespace {

constexpr unsigned char kEsc = 0x1b;
constexpr unsigned char kBel = 0x07;
constexpr unsigned char kCan = 0x18;
constexpr unsigned char kSub = 0x1a;

} // namespace

void EscapeTokenizer::Start() {
    state_ = State::Esc;
    sequence_.assign(1, static_cast<char>(kEsc));
    overflowed_ = false;
}

// Bytes past the limit are dropped but still drive the state, so the end of an overlong sequence
// is found all the same.
void EscapeTokenizer::Keep(unsigned char byte) {
    if (sequence_.size() < kMaxSequence) {
        sequence_.push_back(static_cast<char>(byte));
    } else {
        overflowed_ = true;
    }
}

EscapeTokenizer::Token EscapeTokenizer::Finish(Kind kind, unsigned char byte) {
    state_ = State::Ground;
    final_ = static_cast<char>(byte);
    return {kind};
}

EscapeTokenizer::Token EscapeTokenizer::Step(unsigned char byte) {
    switch (state_) {
    case State::Ground:
        if (byte != kEsc) {
            return {Kind::Text};
        }
        Start();
        return {Kind::Pending};
    case State::Esc:
        Keep(byte);
        switch (byte) {
        case '[':
            state_ = State::Csi;
            return {Kind::Pending};
        case 'O':
            state_ = State::Ss3;
            return {Kind::Pending};
        case 'P': // DCS
        case ']': // OSC
        case '_': // APC
        case 'X': // SOS
        case '^': // PM
            state_ = State::String;
            return {Kind::Pending};
        default: // ESC itself included: whether it begins anew is the caller's to say
            return Finish(Kind::Escape, byte);
        }
    case State::Csi:
        if (byte >= 0x20 && byte <= 0x3f) {
            Keep(byte);
            return {Kind::Pending};
        }
        if (byte >= 0x40 && byte <= 0x7e) {
            Keep(byte);
            return Finish(Kind::Csi, byte);
        }
        // A control inside CSI cancels it; CAN and SUB are only that, any other is read afresh.
        state_ = State::Ground;
        // An ESC here comes back with `again` set: fed once more, it meets Ground and starts a
        // sequence.
        return {Kind::Cancelled, byte != kCan && byte != kSub};
    case State::Ss3:
        if (byte >= 0x20 && byte <= 0x7e) {
            Keep(byte);
            return Finish(Kind::Ss3, byte);
        }
        state_ = State::Ground;
        return {Kind::Cancelled, true};
    case State::String:
        // The ESC is held back, not kept, until the next byte shows whether it belongs to ST.
        if (byte == kEsc) {
            state_ = State::StringEsc;
            return {Kind::Pending};
        }
        if (byte == kBel) {
            state_ = State::Ground;
            return {Kind::String};
        }
        if (byte == kCan || byte == kSub) {
            state_ = State::Ground;
            return {Kind::Cancelled};
        }
        Keep(byte);
        return {Kind::Pending};
    case State::StringEsc:
        if (byte == '\\') {
            state_ = State::Ground;
            return {Kind::String};
        }
        if (escInString_ == EscInString::StaysInString) {
            Keep(kEsc);
            Keep(byte);
            state_ = State::String;
            return {Kind::Pending};
        }
        // The string ended without its terminator; this ESC begins something new.
        Start();
        // Start() has already taken the ESC, so only `byte` is read again: in ESC ] 0 ESC [ the
        // last byte then opens a CSI.
        return {Kind::Cancelled, true};
    }
    return {Kind::Text};
}

std::string_view EscapeTokenizer::Parameters() const {
    // Between ESC [ and the final byte, when that was kept.
    std::string_view parameters = Sequence().substr(std::min<std::size_t>(2, sequence_.size()));
    // The final byte is the last one kept unless it overflowed: ESC [ 6;20;9 t gives "6;20;9".
    // After an overflow the last byte kept is a parameter and stays.
    if (!overflowed_ && state_ == State::Ground && !parameters.empty()) {
        parameters.remove_suffix(1);
    }
    return parameters;
}

std::string_view EscapeTokenizer::StringBody() const {
    return Sequence().substr(std::min<std::size_t>(2, sequence_.size()));
}

std::string_view EscapeTokenizer::BareIntroducer() const {
    const bool introduced = state_ == State::Esc || state_ == State::Csi || state_ == State::Ss3 ||
                            state_ == State::String;
    // Two bytes are ESC and its introducer; a third means content has come.
    return introduced && sequence_.size() <= 2 ? std::string_view(sequence_) : std::string_view();
}

// Empty parameters give one empty field, and "6;20;9" with `most` 2 gives "6" and "20". The fields
// point into the caller's text.
std::vector<std::string_view> ParameterFields(std::string_view parameters, std::size_t most) {
    std::vector<std::string_view> fields;
    while (fields.size() < most) {
        const std::size_t end = parameters.find(';');
        fields.push_back(parameters.substr(0, end));
        if (end == std::string_view::npos) {
            break;
        }
        parameters.remove_prefix(end + 1);
    }
    return fields;
}

std::optional<int> ParameterNumber(std::string_view field, bool whole) {
    int value = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    // An empty field or a number too large for int is an error; "25h" gives 25, or nothing with
    // `whole`.
    if (error != std::errc() || (whole && end != field.data() + field.size())) {
        return std::nullopt;
    }
    return value;
}

} // namespace kurvalina
