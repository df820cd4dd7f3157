/*
 * Plots a logistic curve and one sine period pixel by pixel, straight into the console window. The
 * drawing functions share hDC, so they have to run between GetDC and ReleaseDC in RunKurvalina.
 * The logistic curve goes through PLotX_ToY, which takes coordinates centred on the axes with y
 * upwards and drops points outside the drawing; the sine works out its window rows itself.
 */
#include "main.h"

#include <cmath>
#include <cstdio>

#include <kurvalina/MyCodeTools.h>

#define PROG_NAME "Kurvalina"

HWND hWnd = NULL;
HDC hDC = NULL;

void KreuzZeichnen() {
    for (uint16_t i16NN = 0; i16NN < X_RESOLUTON; i16NN++) {
        SetPixel(hDC, i16NN, WIN_Y_MITTE, 0x00FFFF); // horizontal axis, yellow
    }
    for (uint16_t i16NN = 0; i16NN < Y_RESOLUTON; i16NN++) {
        SetPixel(hDC, WIN_X_MITTE, i16NN, 0xFF00FF); // vertical axis, magenta
    }
}

// The origin lands on pixel (350, 350), where the axes cross; y = 350 is row 0, while y = -350
// gives row 700 and is dropped.
void PLotX_ToY(double dXX, double dYY) {
    const double dColumn = std::round(dXX) + WIN_X_MITTE;
    const double dRow = WIN_Y_MITTE - std::round(dYY);
    // Tested while still a double: far-off and non-finite values fail here instead of wrapping
    // around when narrowed. NaN fails every comparison.
    if (dColumn >= 0 && dColumn < X_RESOLUTON && dRow >= 0 && dRow < Y_RESOLUTON) {
        const uint16_t u16WIN_X = static_cast<uint16_t>(dColumn);
        const uint16_t u16WIN_Y = static_cast<uint16_t>(dRow);
        SetPixel(hDC, u16WIN_X, u16WIN_Y, 0xFFFFFF);
    }
}

void Kurvalina(float fX_LowestValue, float fX_HighestValue, float fY_Expected_MIN_Value,
               float fY_Expected_MAX_Value) {
    for (int16_t i16XPos = 0; i16XPos < X_RESOLUTON; i16XPos++) {
        const float f16XX =
            ((fX_HighestValue - fX_LowestValue) / X_RESOLUTON) * i16XPos + fX_LowestValue;
        const float f16YY = static_cast<float>(1.0 / (std::exp(static_cast<double>(-f16XX)) + 1.0));
        // The bounds set only the scale, here 700 / 2.4 pixels per unit; the minimum is not
        // subtracted, so 0 lies on the horizontal axis and 0.5 is plotted 146 pixels above it.
        const float fY_Plotval =
            (Y_RESOLUTON * f16YY) / (fY_Expected_MAX_Value - fY_Expected_MIN_Value);

        PLotX_ToY(i16XPos - WIN_X_MITTE, fY_Plotval);
        gotoxy(1, 0);
        PrintSpaces(30);
        gotoxy(1, 0);
        printf("\r\nu16XPos=%d=X:%f    ply%f=Y:%f   ", i16XPos - WIN_X_MITTE,
               static_cast<double>(f16XX),
               WIN_Y_MITTE - std::round(static_cast<double>(fY_Plotval)),
               static_cast<double>(f16YY));
    }
    KreuzZeichnen(); // the axes on top of the curve
}

void FunktionSinus() {
    for (int16_t i16XPos = 0; i16XPos < X_RESOLUTON; i16XPos++) {
        const double dAngle = (i16XPos * 6.283185307179586) / X_RESOLUTON;
        // Not flipped: positive values go down the screen.
        const int iRow = static_cast<int>(std::sin(dAngle) * (WIN_Y_MITTE - 1) + WIN_Y_MITTE);
        // Rows stay within 350 ± 349, that is 1 to 699, so no bounds test is needed.
        SetPixel(hDC, i16XPos, iRow, 0xFFFFFF);
    }
}

int RunKurvalina() {
    hWnd = GetConsoleWindow();
    if (hWnd == NULL) {
        return -1;
    }
    EnableControlSequences();
    hDC = GetDC(hWnd);
    SetConsoleTitleA(PROG_NAME);
    // Sized and cleared before drawing, because pixels set straight into a window are lost when it
    // is repainted.
    MoveWindow(hWnd, 100, 10, WIN_X_WIDTH + ADDITIONAL_X, WIN_Y_WIDTH + ADDITIONAL_Y, TRUE);
    system("cls");
    gotoxy(0, 0);
    KreuzZeichnen();
    Kurvalina(-5, 5, -1.2f, 1.2f);
    printf("\n\rSinus soll nur den Wertebereich zeigen");
    FunktionSinus();
    ReleaseDC(hWnd, hDC);
    hDC = NULL;
    printf("\n\r\a");
    system("pause");
    return 0;
}
