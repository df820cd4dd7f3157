/*
 * Hands control to RunKurvalina, whose return value becomes the exit status.
 */
#include "main.h"

int main() {
    return RunKurvalina();
}
