#ifndef KURVALINA_WINDOW_SIZE_H
#define KURVALINA_WINDOW_SIZE_H

namespace kurvalina {

// The console window's text area: in cells, and in pixels where the system says.
struct WindowSize {
    int columns = 0, rows = 0;
    int width = 0, height = 0; // text area in pixels, 0 where the terminal does not say
    bool operator==(const WindowSize&) const = default;
};

} // namespace kurvalina

#endif
