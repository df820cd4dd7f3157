#ifndef KURVALINA_DRAWING_CONTEXTS_H
#define KURVALINA_DRAWING_CONTEXTS_H

#include <kurvalina/ConsoleWindow.h>

namespace kurvalina {

class TerminalWindow;

// The device contexts alive, so that a deleted or foreign one is never followed.
// A memory context made by CreateCompatibleDC and not deleted yet.
bool IsMemoryContext(HDC hdc);
// A live memory context, the window's context handed out, or one handed out without a terminal.
bool IsDrawable(HDC hdc);
// GetDC without a terminal hands out a context that stays in memory, until ReleaseDC.
void NoteWindowlessContext(HDC hdc, bool live);
// The console window's terminal side; null before GetConsoleWindow found a terminal.
TerminalWindow* ConsoleTerminalWindow();

} // namespace kurvalina

#endif
