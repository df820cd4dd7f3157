/*
 * Runs the process's console as a byte terminal and leaves it as it was found. Get() opens the
 * console once and the constructor notes its modes, which has to come before EnterInputMode() or
 * EnterOutputMode() changes them. Input events pass through TakeEvent(), which turns characters
 * into UTF-8 in pending_, and ReadBytes() hands those bytes out. The control handler and the exit
 * handler reach the same device through one file-level pointer and call Restore().
 */
#include "windows/WindowsConsoleDevice.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace kurvalina {

namespace {

// The longest a single wait lasts; a wait without a limit takes several.
constexpr DWORD kWaitSliceMs = 250;

// Set once by Get() and not deleted, so both handlers can still use it while the program ends.
WindowsConsoleDevice* device = nullptr;

// The console is put back before the default action ends the program.
BOOL WINAPI OnControl(DWORD) {
    if (device != nullptr) {
        device->Restore();
    }
    return FALSE;
}

void OnExit() {
    // Text still buffered in stdout has to go out before Restore() puts the old output mode and
    // code page back.
    std::fflush(stdout);
    if (device != nullptr) {
        device->Restore();
    }
}

// Lead byte first, then six bits a byte: U+20AC becomes e2 82 ac.
void AppendUtf8(char32_t c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xc0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xe0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    }
}

// These names reach the console even when the standard handles are redirected. Output is opened
// for reading too, because Size() and Cursor() query it.
HANDLE OpenConsole(const wchar_t* name) {
    return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       nullptr, OPEN_EXISTING, 0, nullptr);
}

} // namespace

WindowsConsoleDevice* WindowsConsoleDevice::Get() {
    if (device != nullptr) {
        return device;
    }
    const HANDLE input = OpenConsole(L"CONIN$");
    const HANDLE output = OpenConsole(L"CONOUT$");
    // Both handles or neither: the one that did open is closed, and device stays null, so a later
    // call tries again.
    if (input == INVALID_HANDLE_VALUE || output == INVALID_HANDLE_VALUE) {
        if (input != INVALID_HANDLE_VALUE) {
            CloseHandle(input);
        }
        if (output != INVALID_HANDLE_VALUE) {
            CloseHandle(output);
        }
        return nullptr;
    }
    device = new WindowsConsoleDevice(input, output);
    SetConsoleCtrlHandler(OnControl, TRUE);
    std::atexit(OnExit);
    return device;
}

WindowsConsoleDevice::WindowsConsoleDevice(HANDLE input, HANDLE output)
    : input_(input), output_(output) {
    // A mode that could not be read is marked unknown, so that Restore() does not write a made-up
    // value back.
    inputModeKnown_ = GetConsoleMode(input_, &inputMode_) != 0;
    outputModeKnown_ = GetConsoleMode(output_, &outputMode_) != 0;
    outputCodePage_ = GetConsoleOutputCP();
    seen_ = Size();
}

TerminalCaps WindowsConsoleDevice::Query(std::string_view queries,
                                         std::chrono::milliseconds timeout) {
    // Taken before the queries go out; afterwards it marks where any text they left begins.
    const COORD before = Cursor();
    const TerminalCaps caps = keys_.Query(queries, timeout);
    EraseTextSince(before);
    return caps;
}

void WindowsConsoleDevice::WaitForKey(const std::function<void()>& follow) {
    std::string key;
    keys_.ReadKey(key, follow);
}

bool WindowsConsoleDevice::TakeResized() {
    // Each call moves the mark, so a change is reported once, and a window that went back to its
    // old size in between counts as unchanged.
    const WindowSize now = Size();
    const bool resized = now != seen_;
    seen_ = now;
    return resized;
}

void WindowsConsoleDevice::Write(std::string_view bytes) {
    // WriteFile may take only part of the bytes; the rest follows. A write of zero bytes ends the
    // loop, which would otherwise spin.
    while (!bytes.empty()) {
        DWORD written = 0;
        if (!WriteFile(output_, bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                       nullptr) ||
            written == 0) {
            return; // the console is gone; nothing useful can be done about it here
        }
        bytes.remove_prefix(written);
    }
}

TerminalChannel::Read WindowsConsoleDevice::ReadBytes(int timeoutMs, char* bytes, std::size_t size,
                                                      std::size_t& got) {
    // A negative timeout means wait without limit.
    const bool limited = timeoutMs >= 0;
    const ULONGLONG deadline = GetTickCount64() + (limited ? timeoutMs : 0);
    // True from TakeEvent() only means go on: the event may have added no bytes. What does not fit
    // into the caller's buffer stays in pending_ for the next call.
    while (pending_.empty()) {
        Read read = Read::Nothing;
        if (!TakeEvent(deadline, limited, read)) {
            return read;
        }
    }
    got = pending_.copy(bytes, size);
    pending_.erase(0, got);
    return Read::Bytes;
}

bool WindowsConsoleDevice::TakeEvent(ULONGLONG deadline, bool limited, Read& read) {
    DWORD wait = kWaitSliceMs;
    if (limited) {
        const ULONGLONG now = GetTickCount64();
        // The deadline is compared first because the difference is unsigned. A limit of 600 ms is
        // waited out in slices of about 250, 250 and 100.
        wait = now >= deadline ? 0 : static_cast<DWORD>(std::min<ULONGLONG>(deadline - now, wait));
    }
    const DWORD waited = WaitForSingleObject(input_, wait);
    if (waited == WAIT_TIMEOUT) {
        read = Read::Nothing;
        return !limited || GetTickCount64() < deadline;
    }
    INPUT_RECORD record{};
    DWORD got = 0;
    if (waited != WAIT_OBJECT_0 || !ReadConsoleInputW(input_, &record, 1, &got)) {
        read = Read::Ended;
        return false;
    }
    if (got == 1 && record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
        read = Read::Nothing; // the caller looks at the new size
        return false;
    }
    // Event is a union: key may be read only once EventType is known to be KEY_EVENT, which the
    // next test checks first.
    const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
    if (got != 1 || record.EventType != KEY_EVENT || !key.bKeyDown || key.uChar.UnicodeChar == 0) {
        return true; // releases, focus, mouse and keys without a character: keep waiting
    }
    const wchar_t unit = key.uChar.UnicodeChar;
    char32_t c = unit;
    // Characters above U+FFFF arrive as two events; the first half waits in highHalf_ for the
    // second.
    if (unit >= 0xd800 && unit < 0xdc00) {
        highHalf_ = unit;
        return true;
    }
    if (unit >= 0xdc00 && unit < 0xe000) {
        if (highHalf_ == 0) {
            return true; // half a character is none
        }
        // d83d and de00 give 0x10000 + 0xf400 + 0x200 = U+1F600.
        c = 0x10000 + ((static_cast<char32_t>(highHalf_) - 0xd800) << 10) + (unit - 0xdc00);
    }
    // Cleared after an ordinary character too, so an old first half cannot join a later second
    // one.
    highHalf_ = 0;
    // A held key may come as one event with a count; a count of 0 is taken as 1.
    for (WORD i = 0; i < std::max<WORD>(key.wRepeatCount, 1); ++i) {
        AppendUtf8(c, pending_);
    }
    return true;
}

WindowSize WindowsConsoleDevice::Size() const {
    // The window's edges are inclusive, hence the + 1: columns 0 to 79 are 80.
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(output_, &info)) {
        return {};
    }
    // The host knows the pixels, the console does not: the answers to the queries tell them.
    return {info.srWindow.Right - info.srWindow.Left + 1,
            info.srWindow.Bottom - info.srWindow.Top + 1, 0, 0};
}

COORD WindowsConsoleDevice::Cursor() const {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(output_, &info);
    return info.dwCursorPosition;
}

void WindowsConsoleDevice::EraseTextSince(COORD from) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(output_, &info)) {
        return;
    }
    const COORD to = info.dwCursorPosition;
    // Counted along the buffer's rows: from column 10 to column 4 of the next row, 80 wide, is 80
    // + 4 - 10 = 74 cells.
    const long cells = (static_cast<long>(to.Y) - from.Y) * info.dwSize.X + to.X - from.X;
    if (cells <= 0) {
        return;
    }
    DWORD written = 0;
    FillConsoleOutputCharacterW(output_, L' ', static_cast<DWORD>(cells), from, &written);
    SetConsoleCursorPosition(output_, from);
}

void WindowsConsoleDevice::EnterInputMode() {
    // Left alone when the old mode is unknown, since Restore() could not undo the change.
    if (inputModeKnown_) {
        // Ctrl-C stays a signal; size changes come as events.
        SetConsoleMode(input_, ENABLE_VIRTUAL_TERMINAL_INPUT | ENABLE_PROCESSED_INPUT |
                                   ENABLE_WINDOW_INPUT);
    }
}

void WindowsConsoleDevice::EnterOutputMode() {
    if (outputModeKnown_) {
        SetConsoleMode(output_,
                       outputMode_ | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    }
    // Braille cells are UTF-8, each written whole.
    SetConsoleOutputCP(CP_UTF8);
}

void WindowsConsoleDevice::Restore() {
    // While VT processing is still on. No signal handler needs the text kept ready here, so it
    // has all the room it takes.
    Write(RestoreText(changes_, std::string::npos));
    changes_.NoteRestored();
    if (inputModeKnown_) {
        SetConsoleMode(input_, inputMode_);
    }
    if (outputModeKnown_) {
        SetConsoleMode(output_, outputMode_);
    }
    // Zero means the code page could not be read at the start.
    if (outputCodePage_ != 0) {
        SetConsoleOutputCP(outputCodePage_);
    }
}

} // namespace kurvalina
