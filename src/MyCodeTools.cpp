#include "MyCodeTools.h"

void gotoxy(int x, int y) {
    char essq[100];
    char xstr[100];
    char ystr[100];
    snprintf(xstr, sizeof xstr, "%d", x);
    snprintf(ystr, sizeof ystr, "%d", y);
    // CSI row d (line position absolute), then CSI column G (character absolute).
    // An int has at most 11 characters, so the sequence is at most 28 long.
    snprintf(essq, sizeof essq, "\033[%.11sd\033[%.11sG", ystr, xstr);
    printf("%s", essq);
}

void PrintSpaces(uint8_t u8Space) {
    char caSpace[UINT8_MAX + 1];
    caSpace[0] = '\0'; // a count of 0 prints the empty string
    for (uint8_t u8NN = 0; u8NN < u8Space; u8NN++) {
        caSpace[u8NN] = ' ';
        caSpace[u8NN + 1] = '\0';
    }
    printf("%s", caSpace);
}
