// The desktop player: `vellumire`, `vellumire run SCRIPT`, `vellumire play` (see --help).
#include <signal.h>
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "player/cli.h"

int main(int argc, char** argv) {
    // Past a file-size limit a write fails (EFBIG) and is reported like a full disk, instead of
    // the signal killing the program.
    ::signal(SIGXFSZ, SIG_IGN);
    // A reader that goes away (`--trace - | head`) makes the writes fail (EPIPE), which the run
    // reports with exit status 2, instead of the signal ending the program without a word.
    ::signal(SIGPIPE, SIG_IGN);
    const std::vector<std::string> args(argv + 1, argv + argc);
    const player::Console console{std::cout, std::cerr, isatty(STDOUT_FILENO) != 0};
    return player::runCli(args, console);
}
