#ifndef MY_CODE_TOOL_H
#define MY_CODE_TOOL_H

#include <cstdint>
#include <cstdio>

// Cursor home, then erase to the end of the screen.
#define clear() printf("\033[H\033[J")

// Cursor to column x, row y, sent to the console as they are.
void gotoxy(int x, int y);
// u8Space spaces at the cursor.
void PrintSpaces(uint8_t u8Space);

#endif
