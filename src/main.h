#ifndef MAIN_HEADER
#define MAIN_HEADER

#include <cstdint>

#include <kurvalina/ConsoleWindow.h>

#define WIN_X_WIDTH 700
#define WIN_Y_WIDTH 700
#define ADDITIONAL_X 34
#define ADDITIONAL_Y 42
#define X_RESOLUTON WIN_X_WIDTH
#define Y_RESOLUTON WIN_Y_WIDTH
#define WIN_X_MITTE (WIN_X_WIDTH / 2)
#define WIN_Y_MITTE (WIN_Y_WIDTH / 2)
#define COULOUR_MAX_VAL 16777216UL

// The drawing surface: the console window and its device context.
extern HWND hWnd;
extern HDC hDC;

void KreuzZeichnen();
void PLotX_ToY(double dXX, double dYY);
void Kurvalina(float fX_LowestValue, float fX_HighestValue, float fY_Expected_MIN_Value,
               float fY_Expected_MAX_Value);
void FunktionSinus();

// The whole run behind main(): returns the process's exit status.
int RunKurvalina();

#endif
