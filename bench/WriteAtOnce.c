/* The floor a run is measured against: the bytes of a run, read from a file, written to standard
 * output in one write, then one key read. Plain C, linked with nothing but the C library, so that
 * starting it costs as little as a program can. */
#include <stdio.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        return 2;
    }
    FILE* in = fopen(argv[1], "rb");
    if (in == NULL) {
        return 1;
    }
    static char bytes[1 << 20];
    const size_t size = fread(bytes, 1, sizeof bytes, in);
    fclose(in);
    /* The bytes are what reached the terminal: sent as they are, without a second carriage
     * return before each line feed. */
    struct termios modes;
    if (tcgetattr(STDOUT_FILENO, &modes) == 0) {
        modes.c_oflag &= ~(tcflag_t)OPOST;
        tcsetattr(STDOUT_FILENO, TCSANOW, &modes);
    }
    if (write(STDOUT_FILENO, bytes, size) != (ssize_t)size) {
        return 1;
    }
    char key;
    return read(STDIN_FILENO, &key, 1) == 1 ? 0 : 1;
}
