#ifndef KURVALINA_DRAWING_CONTEXTS_H
#define KURVALINA_DRAWING_CONTEXTS_H

#include <kurvalina/ConsoleWindow.h>

namespace kurvalina {

class TerminalWindow;

// The device contexts alive, so that a deleted or foreign one is never followed.
// A memory context made by CreateCompatibleDC and not deleted yet.
bool IsMemoryContext(HDC hdc);
// A context GetDC handed out and ReleaseDC has not taken back, its terminal still there.
bool IsWindowContext(HDC hdc);
// A live memory context or window context.
bool IsDrawable(HDC hdc);
// The console window's terminal side; null before GetConsoleWindow found a terminal.
TerminalWindow* ConsoleTerminalWindow();

} // namespace kurvalina

#endif
