// A program that uses the console window as programs other than the plotter do, for the tests in
// GuestTest.cpp: it ends in ways the plotter never does, hands the library bad handles, reads
// keys, and leaves parts of what the library does to the process to itself.
//
// Usage: kurvalina_guest <scenario> [<file for results>]

#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <kurvalina/ConsoleWindow.h>

namespace {

void DrawSome(HDC hDC) {
    for (int x = 0; x < 200; ++x) {
        SetPixel(hDC, x, x, RGB(255, 255, 255));
    }
}

bool IsDefault(int signal) {
    struct sigaction action {};
    return sigaction(signal, nullptr, &action) == 0 && action.sa_handler == SIG_DFL;
}

// What each call answers for handles and places Win32 refuses, one "= name value" line each.
void BadCalls() {
    const auto Say = [](const char* name, unsigned long value) {
        std::printf("= %s %lu\n", name, value);
    };
    HDC foreignDc = reinterpret_cast<HDC>(static_cast<std::uintptr_t>(0x1234));
    HWND foreignWnd = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x5678));
    // Before the console window was asked for.
    Say("early-setpixel-null", SetPixel(nullptr, 1, 1, 0));
    Say("early-setpixel-foreign", SetPixel(foreignDc, 1, 1, 0));
    Say("early-getpixel-foreign", GetPixel(foreignDc, 1, 1));
    Say("early-releasedc-foreign", static_cast<unsigned long>(ReleaseDC(nullptr, foreignDc)));
    Say("early-getdc-foreign", GetDC(foreignWnd) == nullptr ? 0 : 1);
    Say("early-movewindow-null", static_cast<unsigned long>(MoveWindow(nullptr, 0, 0, 1, 1, TRUE)));
    Say("untouched-before", IsDefault(SIGTERM) ? 1 : 0);

    HWND hWnd = GetConsoleWindow();
    HDC hDC = GetDC(hWnd);
    Say("movewindow-foreign", static_cast<unsigned long>(MoveWindow(foreignWnd, 0, 0, 1, 1, TRUE)));
    Say("setpixel-inside", SetPixel(hDC, 699, 0, RGB(1, 2, 3)));
    Say("getpixel-set", GetPixel(hDC, 699, 0));
    Say("getpixel-undrawn", GetPixel(hDC, 5, 6));
    Say("setpixelv-inside", static_cast<unsigned long>(SetPixelV(hDC, 3, 3, RGB(9, 9, 9))));
    Say("setpixel-int-min", SetPixel(hDC, INT_MIN, INT_MIN, 0));
    Say("setpixel-int-max", SetPixel(hDC, INT_MAX, INT_MAX, 0));
    RECT client = {0, 0, 0, 0};
    GetClientRect(hWnd, &client);
    Say("setpixel-right-edge", SetPixel(hDC, client.right, 0, 0));
    Say("setpixel-bottom-edge", SetPixel(hDC, 0, client.bottom, 0));
    Say("getclientrect-foreign", static_cast<unsigned long>(GetClientRect(foreignWnd, &client)));
    Say("getclientrect-no-rect", static_cast<unsigned long>(GetClientRect(hWnd, NULL)));
    Say("getwindowrect-foreign", static_cast<unsigned long>(GetWindowRect(foreignWnd, &client)));
    Say("setpixelv-outside", static_cast<unsigned long>(SetPixelV(hDC, -1, 0, 0)));
    Say("getpixel-int-min", GetPixel(hDC, INT_MIN, 0));
    Say("getpixel-int-max", GetPixel(hDC, 0, INT_MAX));
    Say("releasedc-wrong-window", static_cast<unsigned long>(ReleaseDC(foreignWnd, hDC)));
    Say("releasedc", static_cast<unsigned long>(ReleaseDC(hWnd, hDC)));
    Say("releasedc-again", static_cast<unsigned long>(ReleaseDC(hWnd, hDC)));
    Say("setpixel-released", SetPixel(hDC, 1, 1, 0));
    Say("getpixel-released", GetPixel(hDC, 1, 1));
    HDC memory = GetDC(nullptr);
    Say("memory-setpixel", SetPixel(memory, 10, 10, RGB(0, 0, 255)));
    Say("memory-getpixel", GetPixel(memory, 10, 10));
    Say("memory-releasedc", static_cast<unsigned long>(ReleaseDC(nullptr, memory)));
}

// The terminal hangs up while the program, which keeps that ending to itself, still runs.
int AfterHangup(const char* results) {
    std::signal(SIGHUP, SIG_IGN);
    kurvalina::LeaveToProgram(kurvalina::kEndOnHangup);
    HWND hWnd = GetConsoleWindow();
    HDC hDC = GetDC(hWnd);
    DrawSome(hDC);
    std::printf("ready\n");
    std::fflush(stdout);
    COLORREF set = 0;
    for (int i = 0; i < 500 && set != CLR_INVALID; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        set = SetPixel(hDC, 1, 1, 0);
    }
    std::FILE* out = std::fopen(results, "w");
    if (out == nullptr) {
        return 2;
    }
    std::fprintf(out, "setpixel %lu movewindow %d title %d getdc %d\n",
                 static_cast<unsigned long>(set), MoveWindow(hWnd, 0, 0, 1, 1, TRUE),
                 SetConsoleTitleA("gone"), GetDC(hWnd) != nullptr ? 1 : 0);
    std::fclose(out);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string scenario = argc > 1 ? argv[1] : "";
    if (scenario == "bad-calls") {
        BadCalls();
        return 0;
    }
    if (scenario == "hangup") {
        return argc > 2 ? AfterHangup(argv[2]) : 2;
    }
    if (scenario == "keys") {
        std::printf("key?");
        std::fflush(stdout);
        const int first = _getch();
        const int waiting = _kbhit();
        const int second = waiting ? _getch() : -1;
        const int third = _kbhit() ? _getch() : -1;
        std::printf("\nkeys %d %d %d %d\n", first, waiting, second, third);
        return 0;
    }
    if (scenario == "leave-signals" || scenario == "leave-tap") {
        std::FILE* before = stdout;
        kurvalina::LeaveToProgram(scenario == "leave-signals" ? kurvalina::kSignalHandlers
                                                              : kurvalina::kOutputTap);
        HWND hWnd = GetConsoleWindow();
        HDC hDC = GetDC(hWnd);
        DrawSome(hDC);
        std::printf("handlers %d stdout %d again %d\n", IsDefault(SIGTERM) ? 0 : 1,
                    stdout == before ? 0 : 1, kurvalina::LeaveToProgram(0) ? 1 : 0);
        return 0; // the context never given back
    }
    HWND hWnd = GetConsoleWindow();
    HDC hDC = GetDC(hWnd);
    DrawSome(hDC);
    std::printf("drawn\n");
    std::fflush(stdout); // a signal ends the program with its buffers unwritten
    if (scenario == "exit") {
        std::exit(3);
    }
    if (scenario == "sigterm") {
        std::raise(SIGTERM);
        return 4; // not reached: SIGTERM ends the program
    }
    return 0; // "return": the context never given back
}
