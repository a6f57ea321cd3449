// A build whose C library cannot start programs (WebAssembly under Node): posix_spawnp fails as
// an unsupported call, so a movie (which pipes its frames into ffmpeg) is refused with the
// encoder's own message, and everything else runs.
#include <spawn.h>

#include <cerrno>

extern "C" int posix_spawnp(pid_t*, const char*, const posix_spawn_file_actions_t*,
                            const posix_spawnattr_t*, char* const[], char* const[]) {
    return ENOSYS;
}
