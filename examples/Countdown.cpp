// A framed countdown in text cells with the console tools: clear(), gotoxy, PrintSpaces, Delay.
#ifdef _WIN32
#include <windows.h>
#endif
#include <kurvalina/ConsoleWindow.h>

#include <cstdio>
#include <cstdlib>

// Last: its clear() macro would rewrite the clear() members of the headers above.
#include <kurvalina/MyCodeTools.h>

int main() {
    clear();
    gotoxy(10, 4);
    printf("+--------------------+");
    gotoxy(10, 5);
    printf("|");
    PrintSpaces(20);
    printf("|");
    gotoxy(10, 6);
    printf("+--------------------+");
    for (int seconds = 3; seconds > 0; seconds--) {
        gotoxy(12, 5);
        printf("Start in %d s", seconds);
        fflush(stdout);
        Delay(1);
    }
    gotoxy(12, 5);
    PrintSpaces(18);
    gotoxy(12, 5);
    printf("Go!");
    gotoxy(0, 8);
    system("pause");
    return 0;
}
