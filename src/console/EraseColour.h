#ifndef KURVALINA_ERASE_COLOUR_H
#define KURVALINA_ERASE_COLOUR_H

// Whether erasing (ED, EL) leaves the cells in the current background colour, from the
// environment the terminal gives the program (null where a variable is unset). urxvt (TERM
// rxvt...) and terminology (TERMINOLOGY set) erase to their own background instead, and GNU
// screen (STY set) to the default one unless told otherwise: there the black must be written.
bool EraseKeepsBackground(const char* term, const char* terminology, const char* screenSession);

#endif
