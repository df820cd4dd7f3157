#ifndef KURVALINA_SHAPE_CASES_H
#define KURVALINA_SHAPE_CASES_H

#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <kurvalina/ConsoleWindow.h>
#endif

// The drawing cases both sides run: built against GDI for Windows (and run under Wine) and
// against the console window's calls here, so that their pixels can be compared case by case.
namespace shapes {

// A case's picture as text: a line "case NAME" and then a row of letters per pixel row, one
// letter per colour of kLetters ('?' for a colour outside it).
std::string DrawCase(std::size_t index);
// Every case drawn straight onto a window's context, then again in a memory bitmap and copied
// onto the window with BitBlt (the case named "copied: NAME"), each read back with GetPixel.
std::string DrawCasesOnWindow(HDC window);
std::size_t CaseCount();
std::string CaseName(std::size_t index);

// What the calls answer to wrong and right handles, sizes and counts: a case "answer: WHAT" per
// call, its one line the answer ("handle" or "null" for a handle).
std::string Answers();

// Every case's picture, then the answers.
std::string DrawAllCases();

} // namespace shapes

#endif
