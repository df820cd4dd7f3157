// Escape sequences and the bytes between them, as the reply reader and the text-cell tracker
// both split them.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "terminal/EscapeTokenizer.h"

using namespace kurvalina;

namespace {

using Kind = EscapeTokenizer::Kind;

// ESC as \e, other controls and non-ASCII bytes as \xNN.
std::string Shown(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string shown;
    for (char c : bytes) {
        // Where char is signed, 0xc3 would be negative, pass the test for controls below and index
        // kHex before its start.
        const auto byte = static_cast<unsigned char>(c);
        if (byte == 0x1b) {
            shown += "\\e";
        } else if (byte < 0x20 || byte >= 0x7f) {
            // One hex digit for each half of the byte: 0xc3 gives kHex[12] and kHex[3], written
            // \xc3.
            shown += {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xf]};
        } else {
            shown += c;
        }
    }
    return shown;
}
using EscInString = EscapeTokenizer::EscInString;

// Each token but Pending, written out: its kind, and what the caller reads of it.
std::vector<std::string> Tokens(std::string_view bytes, EscInString esc = EscInString::EndsString) {
    // One tokenizer takes the whole input, a byte a step, so its state carries from each byte to
    // the next. Input that stops inside a sequence adds nothing to the list for that part.
    EscapeTokenizer tokens(esc);
    std::vector<std::string> out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const unsigned char byte = static_cast<unsigned char>(bytes[i]);
        const EscapeTokenizer::Token token = tokens.Step(byte);
        switch (token.kind) {
        case Kind::Pending:
            break;
        case Kind::Text:
            out.push_back("text " + Shown(std::string(1, bytes[i])));
            break;
        case Kind::Escape:
            out.push_back("escape " + Shown(tokens.Sequence()));
            break;
        case Kind::Csi:
            // Intermediate bytes are part of Parameters(), so "\033[2 q" is written "csi 2  q"
            // with two spaces: one is the intermediate, the other the separator added here.
            out.push_back("csi " + Shown(tokens.Parameters()) + " " + tokens.Final());
            break;
        case Kind::Ss3:
            out.push_back(std::string("ss3 ") + tokens.Final());
            break;
        case Kind::String:
            out.push_back(std::string("string ") + tokens.Introducer() + " " +
                          Shown(tokens.StringBody()));
            break;
        case Kind::Cancelled:
            out.push_back(token.again ? "cancelled, again" : "cancelled");
            // With again set, the byte ended the sequence without being used up. In "\033[1\rb"
            // the carriage return first gives "cancelled, again" and, on its second step, "text
            // \x0d". Without the step back it would be lost.
            if (token.again) {
                --i; // the same byte once more
            }
            break;
        }
    }
    return out;
}

struct TokensCase {
    // Also the last part of the test's name, through the lambda at the end of the suite, so it
    // must be unique and made of letters and digits.
    const char* name;
    std::string bytes;
    EscInString esc;
    std::vector<std::string> tokens;
};

// GoogleTest finds this by the argument's type and uses it to describe the parameter; otherwise it
// would dump the bytes of the struct.
void PrintTo(const TokensCase& c, std::ostream* os) {
    *os << c.name;
}

class Tokenized : public testing::TestWithParam<TokensCase> {};

TEST_P(Tokenized, AsATerminalSplitsThem) {
    EXPECT_EQ(Tokens(GetParam().bytes, GetParam().esc), GetParam().tokens);
}

// What an ESC inside a string does when no backslash follows. Here it ends the string: in
// "\033]11;rgb\033[?62c" the byte read again is the '[', and it still opens a CSI because the ESC
// before it already counts as the start of the next sequence.
constexpr EscInString kEnds = EscInString::EndsString;
// Here such an ESC is part of the body, and only ESC with a backslash ends the string. Of three
// ESCs before a backslash, two stay in the body and the third belongs to the terminator.
constexpr EscInString kStays = EscInString::StaysInString;

// An octal escape takes at most three digits, so "\0337" is ESC and then '7'. The same control can
// count differently by state: \030 is used up when it cancels a CSI or a string, but after ESC O
// it is read again as text.
INSTANTIATE_TEST_SUITE_P(
    Bytes, Tokenized,
    testing::Values(
        TokensCase{
            "Text", "a\r\xc3\xbc", kEnds, {"text a", "text \\x0d", "text \\xc3", "text \\xbc"}},
        TokensCase{"CsiWithParameters", "\033[1;5A\033[?25l", kEnds, {"csi 1;5 A", "csi ?25 l"}},
        TokensCase{"CsiWithIntermediate", "\033[2 q", kEnds, {"csi 2  q"}},
        TokensCase{"Ss3", "\033OBx", kEnds, {"ss3 B", "text x"}},
        TokensCase{"EscapeAndAByte",
                   "\0337\033x\033\r",
                   kEnds,
                   {"escape \\e7", "escape \\ex", "escape \\e\\x0d"}},
        TokensCase{"EscTwiceIsAnEscapeEndedByEsc",
                   "\033\033[A",
                   kEnds,
                   {"escape \\e\\e", "text [", "text A"}},
        TokensCase{"StringsEndedBySt",
                   "\033]2;Kurvalina\033\\\033_Gi=31;OK\033\\",
                   kEnds,
                   {"string ] 2;Kurvalina", "string _ Gi=31;OK"}},
        TokensCase{"StringEndedByBel", "\033P>|XTerm(398)\a", kEnds, {"string P >|XTerm(398)"}},
        TokensCase{"CancelEndsACsiAndIsNothingElse",
                   "\033[12\030a\033[1\032b",
                   kEnds,
                   {"cancelled", "text a", "cancelled", "text b"}},
        TokensCase{"AnotherControlEndsACsiAndIsReadAgain",
                   "\033[1\rb\033[\033[A",
                   kEnds,
                   {"cancelled, again", "text \\x0d", "text b", "cancelled, again", "csi  A"}},
        TokensCase{"Ss3EndedByAControlReadAgain",
                   "\033O\030\033O\n",
                   kEnds,
                   {"cancelled, again", "text \\x18", "cancelled, again", "text \\x0a"}},
        TokensCase{"StringEndedByCancel",
                   "\033_Gi=31;OK\030x\033]a\032y",
                   kEnds,
                   {"cancelled", "text x", "cancelled", "text y"}},
        TokensCase{"EscWithoutBackslashEndsAString",
                   "\033]11;rgb\033[?62c",
                   kEnds,
                   {"cancelled, again", "csi ?62 c"}},
        TokensCase{"EscWithoutBackslashStaysInAString",
                   "\033]a\033[b\033\033\033\\x",
                   kStays,
                   {"string ] a\\e[b\\e\\e", "text x"}}),
    [](const testing::TestParamInfo<TokensCase>& info) { return info.param.name; });

TEST(Tokenizer, KeepsALongSequenceInPartAndSaysSo) {
    EscapeTokenizer tokens;
    // 1003 bytes in all: two of introducer, 1000 digits and the final byte. The checks below need
    // this to be longer than kMaxSequence.
    const std::string longCsi = "\033[" + std::string(1000, '1') + "H";
    EscapeTokenizer::Kind last = Kind::Pending;
    for (char c : longCsi) {
        last = tokens.Step(static_cast<unsigned char>(c)).kind;
    }
    EXPECT_EQ(last, Kind::Csi);
    EXPECT_TRUE(tokens.Overflowed());
    // The final byte is known even though it came long after the stored part was full, so a caller
    // can still tell which sequence it was.
    EXPECT_EQ(tokens.Final(), 'H');
    EXPECT_EQ(tokens.Sequence().size(), EscapeTokenizer::kMaxSequence);
    // The stored part includes ESC and '[', which Parameters() leaves out, hence two fewer digits
    // than kMaxSequence.
    EXPECT_EQ(tokens.Parameters(), std::string(EscapeTokenizer::kMaxSequence - 2, '1'));

    // The next sequence starts afresh.
    for (char c : std::string("\033[5H")) {
        // No Reset() comes between the two sequences: the first byte of the new one must itself
        // clear the overflow mark and the stored bytes.
        last = tokens.Step(static_cast<unsigned char>(c)).kind;
    }
    EXPECT_EQ(last, Kind::Csi);
    EXPECT_FALSE(tokens.Overflowed());
    EXPECT_EQ(tokens.Parameters(), "5");
    EXPECT_EQ(tokens.Sequence(), "\033[5H");
}

TEST(Tokenizer, TellsASequenceWithNothingPastItsIntroducer) {
    // Each input with the introducer expected from it. One byte more makes the answer empty, as
    // "\033[1" against "\033[" shows, and so does an ESC that may be ending a string, as in
    // "\033]x\033".
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},       {"\033", "\033"},   {"\033[", "\033["},
        {"\033[1", ""}, {"\033O", "\033O"}, {"\033P", "\033P"},
        {"\033Px", ""}, {"\033]x\033", ""}, {"\033[A", ""}};
    for (const auto& [bytes, bare] : cases) {
        EscapeTokenizer tokens;
        for (char c : bytes) {
            tokens.Step(static_cast<unsigned char>(c));
        }
        EXPECT_EQ(Shown(tokens.BareIntroducer()), Shown(bare)) << Shown(bytes);
        // Every row but the empty input and the finished "\033[A" stops in the middle of a
        // sequence, and a lone ESC counts as one.
        EXPECT_EQ(tokens.Pending(), !bytes.empty() && bytes != "\033[A") << Shown(bytes);
        // Reset() drops the half-read sequence, and on a tokenizer with nothing pending it changes
        // nothing that shows here.
        tokens.Reset();
        EXPECT_FALSE(tokens.Pending());
    }
}

TEST(Parameters, AreSplitAtSemicolonsUpToTheMostAsked) {
    using Fields = std::vector<std::string_view>;
    EXPECT_EQ(ParameterFields("6;20;9", 65), (Fields{"6", "20", "9"}));
    // Fields past the limit are dropped, not joined to the last one: the second is "2", not "2;3".
    EXPECT_EQ(ParameterFields("1;2;3", 2), (Fields{"1", "2"}));
    EXPECT_EQ(ParameterFields("5", 2), (Fields{"5"}));
    // Empty input is one empty field, not none, and n semicolons give n + 1 fields, so ";;" gives
    // three.
    EXPECT_EQ(ParameterFields("", 2), (Fields{""}));
    EXPECT_EQ(ParameterFields(";;", 65), (Fields{"", "", ""}));
}

TEST(Parameters, AreNumbersWholeOrAtTheirStart) {
    struct Case {
        const char* field;
        // True asks for the entire field to be a number; false takes the digits at its start, so
        // "12a" is nothing in the first case and 12 in the second.
        bool whole;
        std::optional<int> number;
    };
    // A minus sign is taken but a plus sign is not. A value too large for int gives no number
    // instead of a clamped one, while leading zeros do no harm, as "0000003" is 3.
    const Case cases[] = {{"12", true, 12},
                          {"12", false, 12},
                          {"12a", true, std::nullopt},
                          {"12a", false, 12},
                          {"", false, std::nullopt},
                          {"-5", true, -5},
                          {"+5", false, std::nullopt},
                          {"99999999999", false, std::nullopt},
                          {"0000003", true, 3}};
    for (const Case& c : cases) {
        EXPECT_EQ(ParameterNumber(c.field, c.whole), c.number) << c.field << " " << c.whole;
    }
}

} // namespace
