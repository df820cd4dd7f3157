#ifndef MY_CODE_TOOL_H
#define MY_CODE_TOOL_H

// The console tools: cursor placement, blank cells, a whole-second wait, a test pattern, a power
// function, axis labels and clear(). They write text only, to standard output unless a writer is
// set (SetTextWriter), and know nothing of the console window.
//
// Include this header after the standard headers: the clear() macro would also rewrite their
// clear() members (std::string::clear and the like) in any header included after it.

#include <cstddef>
#include <cstdint>

// The text area the tools address: columns 0..127, rows 0..79.
constexpr int CHARMAX_X = 128;
constexpr int CHARMAX_Y = 80;

namespace kurvalina {

// Receives each piece of the tools' text whole and in order.
typedef void (*TextWriter)(const char* text, std::size_t size);
// Where the tools' text goes from now on; null puts standard output back. A console that follows
// the text it shows sets one (the Windows console in a pseudo console does: its pictures leave
// the text's cells to it).
void SetTextWriter(TextWriter writer);
// Cursor home, then erase to the end of the screen: what clear() does.
void ClearScreen();

} // namespace kurvalina

#define clear() ::kurvalina::ClearScreen()

// Cursor to column x, row y, sent to the console as they are.
void gotoxy(int x, int y);
// u8Space spaces at the cursor.
void PrintSpaces(std::uint8_t u8Space);

// Returns once the whole-second clock has passed its value at the call plus delay seconds, i.e.
// after between delay and delay + 1 seconds; a negative delay returns at once.
void Delay(int delay);
// Test pattern: "*" in columns 0..127 of rows 0..88, "+" in row 89 of columns 1..127.
void CheckPrint();
// dA to the power dX as exp(log(dA) * dX): NaN for a negative dA, also for whole exponents.
double AhochX(double dA, double dX);
// The four numbers at the ends of the text-cell axis cross.
void AchseBeschriften(int XLinks, int XRechts, int yOben, int yUnten);

#endif
