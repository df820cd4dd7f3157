#ifndef KURVALINA_ERASE_COLOUR_H
#define KURVALINA_ERASE_COLOUR_H

#include <string_view>

// Whether erasing (ED, EL) leaves the cells in the current background colour, from the
// environment the terminal gives the program (null where a variable is unset) and the version it
// reported (XTVERSION, empty until it was asked). urxvt (TERM rxvt...) and terminology
// (TERMINOLOGY set) erase to their own background instead, and GNU screen (STY set) to the default
// one unless told otherwise. tmux passes an erase in a colour on as a rectangle fill (DECFRA) to a
// terminal that reports one, and xterm as a VT340 reports it and ignores it. There the black must
// be written.
bool EraseKeepsBackground(const char* term, const char* terminology, const char* screenSession,
                          std::string_view version);

#endif
