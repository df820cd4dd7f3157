#ifndef MY_CODE_TOOL_H
#define MY_CODE_TOOL_H

#include <cstdint>
#include <cstdio>

#include "terminal/EscapeSequences.h"

// Cursor home, then erase to the end of the screen. Include this header after the standard
// headers: the macro would also rewrite their clear() members.
#define clear() std::fputs(kurvalina::kHomeThenEraseBelow.data(), stdout)

// Cursor to column x, row y, sent to the console as they are.
void gotoxy(int x, int y);
// u8Space spaces at the cursor.
void PrintSpaces(uint8_t u8Space);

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
