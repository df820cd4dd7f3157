#include "terminal/TerminalReplies.h"

namespace kurvalina {

namespace {

constexpr unsigned char kEsc = 0x1b;
// A real answer without its ESC is far shorter; past this it is typing.
constexpr std::size_t kMaxBareAnswer = 64;
// The most parameters any answer has; the rest are not read.
constexpr std::size_t kMaxParameters = 65;

// Numeric parameters of a CSI body such as "6;20;9". Empty or oversized fields become -1.
std::vector<int> Parameters(std::string_view body) {
    std::vector<int> out;
    for (std::string_view field : ParameterFields(body, kMaxParameters)) {
        out.push_back(field.size() <= 6 ? ParameterNumber(field, true).value_or(-1) : -1);
    }
    return out;
}

} // namespace

void ReplyReader::Feed(std::string_view bytes, TerminalCaps& caps, std::vector<std::string>& keys) {
    for (char c : bytes) {
        Step(static_cast<unsigned char>(c), caps, keys);
    }
}

void ReplyReader::Flush(std::vector<std::string>& keys) {
    // An unfinished control string is a reply cut short, never a key; but with nothing after
    // its introducer it was Alt+P, Alt+], Alt+_, Alt+X or Alt+^ typed on its own. The same for a
    // CSI: a key's sequence comes whole, so one cut short after its parameters was an answer.
    const std::string_view bare = tokens_.BareIntroducer();
    if (!bare.empty()) {
        keys.emplace_back(bare);
    }
    if (state_ == State::Utf8) {
        keys.push_back(own_);
    }
    if (state_ == State::BareCsi) {
        BareBytesAsKeys(keys);
    }
    state_ = State::Tokens;
    tokens_.Reset();
}

void ReplyReader::Start(State state, unsigned char byte) {
    state_ = state;
    own_.assign(1, static_cast<char>(byte));
}

void ReplyReader::Step(unsigned char byte, TerminalCaps& caps, std::vector<std::string>& keys) {
    switch (state_) {
    case State::Tokens:
        StepSequence(byte, caps, keys);
        return;
    case State::Utf8:
        if (byte >= 0x80 && byte <= 0xbf) {
            own_.push_back(static_cast<char>(byte));
            if (--utf8Missing_ == 0) {
                keys.push_back(own_);
                state_ = State::Tokens;
            }
            return;
        }
        keys.push_back(own_); // a broken character still counts as one key
        state_ = State::Tokens;
        Step(byte, caps, keys);
        return;
    case State::BareCsi:
        if (byte == '[') {
            // What came so far was typed; the answer may begin here.
            BareBytesAsKeys(keys);
            Start(State::BareCsi, byte);
        } else if (byte >= 0x20 && byte <= 0x3f && own_.size() < kMaxBareAnswer) {
            own_.push_back(static_cast<char>(byte));
        } else if (byte >= 0x40 && byte <= 0x7e) {
            own_.push_back(static_cast<char>(byte));
            FinishBareCsi(caps, keys);
        } else {
            // No answer goes on like this: what came so far was typed, and this byte is read
            // afresh.
            BareBytesAsKeys(keys);
            Step(byte, caps, keys);
        }
        return;
    }
}

void ReplyReader::StepSequence(unsigned char byte, TerminalCaps& caps,
                               std::vector<std::string>& keys) {
    const EscapeTokenizer::Token token = tokens_.Step(byte);
    switch (token.kind) {
    case EscapeTokenizer::Kind::Pending:
        return;
    case EscapeTokenizer::Kind::Text:
        StepText(byte, keys);
        return;
    case EscapeTokenizer::Kind::Escape:
        if (tokens_.Final() == static_cast<char>(kEsc)) {
            // Esc pressed twice: the first one is a key of its own, the second begins anew.
            keys.emplace_back(1, static_cast<char>(kEsc));
            tokens_.Step(byte);
        } else {
            keys.emplace_back(tokens_.Sequence()); // Alt+key
        }
        return;
    case EscapeTokenizer::Kind::Csi:
        FinishCsi(caps, keys);
        return;
    case EscapeTokenizer::Kind::Ss3:
        keys.emplace_back(tokens_.Sequence());
        return;
    case EscapeTokenizer::Kind::String:
        FinishString(caps);
        return;
    case EscapeTokenizer::Kind::Cancelled:
        if (token.again) {
            Step(byte, caps, keys);
        }
        return;
    }
}

void ReplyReader::StepText(unsigned char byte, std::vector<std::string>& keys) {
    if (byte == '[' && answerExpected_) {
        Start(State::BareCsi, byte);
    } else if (byte >= 0xc2 && byte <= 0xf4) {
        Start(State::Utf8, byte);
        utf8Missing_ = byte >= 0xf0 ? 3 : byte >= 0xe0 ? 2 : 1;
    } else {
        keys.emplace_back(1, static_cast<char>(byte));
    }
}

void ReplyReader::BareBytesAsKeys(std::vector<std::string>& keys) {
    for (char c : own_) {
        keys.emplace_back(1, c);
    }
    state_ = State::Tokens;
    own_.clear();
}

void ReplyReader::FinishBareCsi(TerminalCaps& caps, std::vector<std::string>& keys) {
    // Only the answers to our own queries are taken without their ESC: the attributes, and the
    // sizes with all three numbers. Anything else was typed.
    std::string_view body(own_);
    body.remove_prefix(1); // [
    const char final = body.back();
    const std::string_view params = body.substr(0, body.size() - 1);
    bool answer = false;
    if (final == 'c' && params.starts_with('?')) {
        answer = true;
    } else if (final == 't') {
        const std::vector<int> p = Parameters(params);
        answer = p.size() == 3 && (p[0] == 4 || p[0] == 6 || p[0] == 8) && p[1] > 0 && p[2] > 0;
    }
    if (!answer) {
        BareBytesAsKeys(keys);
        return;
    }
    state_ = State::Tokens;
    ApplyAnswer(body, caps);
}

void ReplyReader::FinishCsi(TerminalCaps& caps, std::vector<std::string>& keys) {
    if (tokens_.Overflowed()) {
        return;
    }
    std::string_view body = tokens_.Sequence();
    body.remove_prefix(2); // ESC [
    if (!ApplyAnswer(body, caps)) {
        keys.emplace_back(tokens_.Sequence()); // arrows, function keys, keys with modifiers
    }
}

bool ReplyReader::ApplyAnswer(std::string_view body, TerminalCaps& caps) {
    const char final = body.back();
    body.remove_suffix(1);
    const char prefix = body.empty() ? '\0' : body.front();

    if (prefix == '?' && final == 'c') {
        body.remove_prefix(1);
        std::vector<int> attributes = Parameters(body);
        caps.answered = true;
        answerExpected_ = false;
        // The first number is the terminal's class; the attributes follow it.
        for (std::size_t i = 1; i < attributes.size(); ++i) {
            if (attributes[i] == 4) {
                caps.sixel = true;
            }
        }
        return true;
    }
    if (prefix == '?' || prefix == '>' || prefix == '=') {
        return true; // some other report, never a key
    }
    if (final == 't') {
        std::vector<int> p = Parameters(body);
        if (p.size() == 3 && p[0] == 3 && p[1] >= 0 && p[2] >= 0) {
            caps.windowX = p[1];
            caps.windowY = p[2];
        } else if (p.size() == 3 && p[1] > 0 && p[2] > 0) {
            // Height before width, rows before columns.
            auto set = [&p](int& width, int& height) {
                height = p[1];
                width = p[2];
            };
            switch (p[0]) {
            case 4:
                set(caps.areaWidth, caps.areaHeight);
                break;
            case 5:
                set(caps.screenWidth, caps.screenHeight);
                break;
            case 6:
                set(caps.cellWidth, caps.cellHeight);
                break;
            case 8:
                set(caps.areaColumns, caps.areaRows);
                break;
            case 9:
                set(caps.screenColumns, caps.screenRows);
                break;
            default:
                break;
            }
        }
        return true;
    }
    return false;
}

void ReplyReader::FinishString(TerminalCaps& caps) {
    if (tokens_.Overflowed()) {
        return;
    }
    const std::string_view body = tokens_.StringBody();
    // The version comes as DCS > | text ST.
    if (tokens_.Introducer() == 'P' && body.starts_with(">|")) {
        caps.version = body.substr(2);
        return;
    }
    // kitty answers its graphics query as ESC _ G, the keys naming the query, ;OK and ST.
    if (!body.starts_with("G")) {
        return;
    }
    std::size_t semicolon = body.find(';');
    if (semicolon == std::string_view::npos || body.substr(semicolon + 1) != "OK") {
        return;
    }
    std::string_view keys = body.substr(1, semicolon - 1);
    while (!keys.empty()) {
        std::size_t comma = keys.find(',');
        if (keys.substr(0, comma) == kKittyQueryId) {
            caps.kitty = true;
        }
        keys.remove_prefix(comma == std::string_view::npos ? keys.size() : comma + 1);
    }
}

ParsedInput ParseTerminalInput(std::string_view bytes, bool answerExpected) {
    ParsedInput parsed;
    ReplyReader reader;
    reader.ExpectAnswer(answerExpected);
    reader.Feed(bytes, parsed.caps, parsed.keys);
    reader.Flush(parsed.keys);
    return parsed;
}

} // namespace kurvalina
