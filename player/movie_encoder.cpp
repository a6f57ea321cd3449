#include "player/movie_encoder.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif

#include <algorithm>
#include <atomic>
#include <bit>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "player/text_file.h"

extern char** environ;

namespace player {

namespace fs = std::filesystem;

namespace {

// The most of the encoder's own words a message quotes.
constexpr size_t kMessageTail = 600;

std::string lowered(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

void closeFd(int* fd) {
    // The -1 left behind makes a second close do nothing, so a descriptor number reused elsewhere
    // is not closed by mistake.
    if (*fd >= 0) {
        ::close(*fd);
        *fd = -1;
    }
}

// Waits for the child; its wait status, or -1.
int reap(pid_t pid) {
    int status = 0;
    // A signal can interrupt the wait while the child still runs; only other errors give up.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    return status;
}

std::string statusText(int status) {
    if (status < 0) {
        return "it could not be waited for";
    }
    if (WIFSIGNALED(status)) {
        return "it was stopped by signal " + std::to_string(WTERMSIG(status));
    }
    return "it ended with status " + std::to_string(WEXITSTATUS(status));
}

// The file the program `name` runs from: `name` itself when it holds a slash, else the first
// executable of that name in the PATH; "" when there is none.
std::string programPath(const std::string& name) {
    if (name.find('/') != std::string::npos) {
        return name;
    }
    const char* pathVar = std::getenv("PATH");
    const std::string dirs = pathVar != nullptr ? pathVar : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        const size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string dir = end > start ? dirs.substr(start, end - start) : ".";
        std::string candidate = dir;
        candidate += '/';
        candidate += name;
        struct stat st {};
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        start = end + 1;
    }
    return "";
}

// Copies the file `from` into the FIFO or device `to`; "" when all of it went, else why not.
std::string copyInto(const std::string& from, const std::string& to) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        return std::string("cannot read it back: ") + std::strerror(errno);
    }
    const int out = ::open(to.c_str(), O_WRONLY | O_CLOEXEC);
    if (out < 0) {
        std::string why = std::string("cannot open it: ") + std::strerror(errno);
        ::close(in);
        return why;
    }
    std::string why;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n == 0) {
            break;
        }
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            why = std::string("cannot read it back: ") + std::strerror(errno);
            break;
        }
        for (ssize_t done = 0; done < n && why.empty();) {
            const ssize_t w = ::write(out, buffer + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) {
                continue;
            }
            if (w <= 0) {
                why = std::string("cannot write it: ") + std::strerror(w < 0 ? errno : ENOSPC);
            } else {
                done += w;
            }
        }
        if (!why.empty()) {
            break;
        }
    }
    ::close(in);
    if (::close(out) != 0 && why.empty()) {
        why = std::string("cannot write it: ") + std::strerror(errno);
    }
    return why;
}

// Cairo's ARGB32 words as the encoder names their bytes in memory.
const char* rawPixelFormat() {
    // The word holds alpha in its top byte and blue in its lowest, so a little-endian machine
    // stores blue first.
    return std::endian::native == std::endian::little ? "bgra" : "argb";
}

}  // namespace

bool movieFormatOf(const std::string& path, MovieFormat* format) {
    // A file named just ".mp4" has no extension by std::filesystem's rules and is refused.
    const std::string ext = lowered(fs::path(path).extension().string());
    if (ext == ".mp4") {
        *format = MovieFormat::Mp4;
        return true;
    }
    if (ext == ".webm") {
        *format = MovieFormat::WebM;
        return true;
    }
    return false;
}

std::string movieEncoderProgram() {
    const char* named = std::getenv("VELLUMIRE_FFMPEG");
    return named != nullptr && *named != '\0' ? named : "ffmpeg";
}

MovieEncoder::MovieEncoder(MovieEncoderSettings settings, std::string partPath)
    : settings_(std::move(settings)), partPath_(std::move(partPath)) {}

MovieEncoder::~MovieEncoder() {
    // Once finish() has run, the child is reaped and the working file renamed or removed, so only
    // the message file is left to close. After a failed spawn stop() finds no socket and no child.
    if (!finished_) {
        stop();
        std::error_code ec;
        fs::remove(partPath_, ec);
    }
    if (messages_ != nullptr) {
        std::fclose(messages_);
    }
}

std::unique_ptr<MovieEncoder> MovieEncoder::start(const MovieEncoderSettings& settings,
                                                  std::string* error) {
    static std::atomic<unsigned> count{0};
    if (settings.width <= 0 || settings.height <= 0 || settings.fps <= 0) {
        *error = "the movie " + settings.path + " needs a frame size and a frame rate";
        return nullptr;
    }
    const fs::path path(settings.path);
    if (path.filename().empty()) {
        *error = "the movie " + settings.path + " names a folder, not a file";
        return nullptr;
    }
    // Where the movie goes: the file a link at the path leads to (made there when it is not yet),
    // or a FIFO or device there, written straight into when the movie is whole.
    std::error_code ec;
    fs::path target = path;
    bool stream = false;
    struct stat st {};
    if (!settings.followLinks) {
        if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
            *error = "the movie " + settings.path + " would replace something that is not a file";
            return nullptr;
        }
    } else if (::stat(path.c_str(), &st) == 0) {
        stream = S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode);
        if (!stream && !S_ISREG(st.st_mode)) {
            *error = "the movie " + settings.path + " would replace something that is not a file";
            return nullptr;
        }
        if (!stream) {
            target = fs::canonical(path, ec);
        }
    } else if (struct stat link{}; ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        for (int hops = 0; hops < 40 && !ec && fs::is_symlink(fs::symlink_status(target, ec));
             ++hops) {
            const fs::path to = fs::read_symlink(target, ec);
            target = to.is_absolute() ? to : target.parent_path() / to;
        }
        ec.clear();  // the last one is not there yet: it is made there
    }
    if (ec) {
        *error = "the movie " + settings.path + " cannot be written: " + ec.message();
        return nullptr;
    }
    // The working file: beside the movie, or for a FIFO or device in the temporary folder. Its
    // name is this run's own, so two runs onto one movie never share one; those of players that
    // are gone are removed.
    const fs::path folder = stream                         ? fs::temp_directory_path(ec)
                            : target.parent_path().empty() ? fs::path(".")
                                                           : target.parent_path();
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder)) {
        *error = "cannot make the folder of the movie " + settings.path +
                 (ec ? ": " + ec.message() : "");
        return nullptr;
    }
    const std::string prefix = "." + target.filename().string() + ".part.";
    removeDeadFiles(folder.string(), prefix);
    const fs::path part =
        folder / (prefix + std::to_string(::getpid()) + "." + std::to_string(++count));
    // Made here, new and not through a link, before the encoder writes it.
    const int made =
        ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (made < 0) {
        *error = "the movie's working file " + part.string() +
                 " cannot be made: " + std::strerror(errno);
        return nullptr;
    }
    ::close(made);

    std::unique_ptr<MovieEncoder> encoder(new MovieEncoder(settings, part.string()));
    encoder->target_ = target.string();
    encoder->stream_ = stream;
    if (!encoder->spawn(movieEncoderProgram(), error)) {
        return nullptr;
    }
    return encoder;
}

// The order matters to ffmpeg: options before -i describe the raw input, those after it the
// output, and the output path comes last.
std::vector<std::string> MovieEncoder::arguments(const std::string& program) const {
    std::vector<std::string> a = {
        program, "-hide_banner", "-loglevel", "error",
        // A write that fails (a file-size limit, say) must end the program with a failure: without
        // this it can report the error and still exit 0, leaving a cut movie.
        "-xerror", "-y", "-f", "rawvideo", "-pix_fmt", rawPixelFormat(), "-video_size",
        std::to_string(settings_.width) + "x" + std::to_string(settings_.height), "-framerate",
        std::to_string(settings_.fps), "-i", "pipe:0"};
    // The filter rounds up to an even number: a width of 385 gives ceil(192.5) * 2 = 386.
    if (settings_.width % 2 != 0 || settings_.height % 2 != 0) {
        // 4:2:0 needs even sizes: one black column or row more.
        a.insert(a.end(), {"-vf", "pad=ceil(iw/2)*2:ceil(ih/2)*2"});
    }
    // Two encoder threads keep up with the player drawing frames on one core; more cost more
    // work than they save at these frame sizes, above all on a shared machine.
    a.insert(a.end(), {"-threads", "2"});
    // Both branches name the container with -f because the working file ends in ".part", which
    // tells ffmpeg nothing. For MP4, faststart moves the index to the front so that playback can
    // begin before the whole file has loaded.
    if (settings_.format == MovieFormat::Mp4) {
        a.insert(a.end(), {"-c:v", "libx264", "-preset", "veryfast", "-tune", "animation", "-crf",
                           "23", "-pix_fmt", "yuv420p", "-movflags", "+faststart", "-f", "mp4"});
    } else {
        // For VP9 a bit rate of 0 makes -crf the sole quality target instead of a cap on the rate.
        a.insert(a.end(),
                 {"-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8", "-row-mt", "1",
                  "-crf", "32", "-b:v", "0", "-pix_fmt", "yuv420p", "-f", "webm"});
    }
    // No dates or library versions in the file: the same frames give the same bytes.
    a.insert(a.end(), {"-fflags", "+bitexact", "-map_metadata", "-1", partPath_});
    return a;
}

bool MovieEncoder::spawn(const std::string& program, std::string* error) {
    messages_ = std::tmpfile();
    if (messages_ == nullptr) {
        *error = std::string("cannot make a file for the movie encoder's messages: ") +
                 std::strerror(errno);
        return false;
    }
    ::fcntl(fileno(messages_), F_SETFD, FD_CLOEXEC);
    // A socket rather than a pipe: sending with MSG_NOSIGNAL to an encoder that has gone away
    // is an error to report, not a SIGPIPE that ends the player.
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        *error = std::string("cannot make a channel to the movie encoder: ") + std::strerror(errno);
        return false;
    }
    std::vector<std::string> args = arguments(program);
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (std::string& s : args) {
        argv.push_back(s.data());
    }
    argv.push_back(nullptr);
    const std::string found = programPath(program);
    // The child tells why its exec failed down this pipe; it closes unread when the exec works.
    int told[2];
    const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (found.empty() || devNull < 0 || ::pipe2(told, O_CLOEXEC) != 0) {
        const int why = found.empty() ? ENOENT : errno;
        ::close(ends[0]);
        ::close(ends[1]);
        if (devNull >= 0) {
            ::close(devNull);
        }
        *error = "cannot start the movie encoder '" + program + "': " + std::strerror(why) +
                 " (install ffmpeg with scripts/install-deps.sh, or name the program in "
                 "VELLUMIRE_FFMPEG)";
        return false;
    }
    const pid_t parent = ::getpid();
    const int messages = fileno(messages_);
    pid_ = ::fork();
    if (pid_ == 0) {
        // The encoder ends with the player, however the player ends: a killed player leaves no
        // encoder writing on (Linux; elsewhere the parent check alone). Only calls safe after
        // fork() from here on.
#if defined(__linux__)
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
        if (::getppid() != parent) {
            ::_exit(127);
        }
        if (::dup2(ends[1], STDIN_FILENO) < 0 || ::dup2(devNull, STDOUT_FILENO) < 0 ||
            ::dup2(messages, STDERR_FILENO) < 0) {
            const int why = errno;
            static_cast<void>(::write(told[1], &why, sizeof why));
            ::_exit(127);
        }
        ::signal(SIGPIPE, SIG_DFL);
        ::execve(found.c_str(), argv.data(), environ);
        const int why = errno;
        static_cast<void>(::write(told[1], &why, sizeof why));
        ::_exit(127);
    }
    const int forkErrno = errno;
    ::close(told[1]);
    ::close(ends[1]);
    ::close(devNull);
    int childErrno = pid_ < 0 ? forkErrno : 0;
    if (pid_ > 0) {
        ssize_t n = 0;
        do {
            n = ::read(told[0], &childErrno, sizeof childErrno);
        } while (n < 0 && errno == EINTR);
        if (n != static_cast<ssize_t>(sizeof childErrno)) {
            childErrno = 0;  // nothing said: the program runs
        }
    }
    ::close(told[0]);
    if (childErrno != 0) {
        ::close(ends[0]);
        if (pid_ > 0) {
            reap(pid_);
        }
        pid_ = -1;
        *error = "cannot start the movie encoder '" + program + "': " + std::strerror(childErrno) +
                 " (install ffmpeg with scripts/install-deps.sh, or name the program in "
                 "VELLUMIRE_FFMPEG)";
        return false;
    }
    socket_ = ends[0];
    return true;
}

bool MovieEncoder::sendAll(const unsigned char* bytes, size_t size) {
    while (size > 0) {
        // The socket blocks, so a slow encoder holds the player back rather than frames piling up.
        // A send may take only part of the bytes; the loop goes on from there.
        const ssize_t n = ::send(socket_, bytes, size, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            // Saved at once, since later calls may change errno before finish() reports it.
            writeErrno_ = errno;
            failed_ = true;
            return false;
        }
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool MovieEncoder::write(const unsigned char* pixels, int stride) {
    if (failed_ || finished_ || socket_ < 0) {
        return false;
    }
    // Four bytes a pixel: a 384 x 512 frame has rows of 1536 bytes and 786432 in all. Raw video
    // has no row padding, so with a wider stride the rows are sent one by one without it.
    const size_t row = static_cast<size_t>(settings_.width) * 4;
    const auto rows = static_cast<size_t>(settings_.height);
    if (static_cast<size_t>(stride) == row) {
        if (!sendAll(pixels, row * rows)) {
            return false;
        }
    } else {
        for (size_t y = 0; y < rows; ++y) {
            if (!sendAll(pixels + y * static_cast<size_t>(stride), row)) {
                return false;
            }
        }
    }
    ++frames_;
    return true;
}

// Closes the input, asks the child to end and waits, so that no zombie stays and nothing still
// writes to the working file when the destructor removes it.
void MovieEncoder::stop() {
    closeFd(&socket_);
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        reap(pid_);
        pid_ = -1;
    }
}

std::string MovieEncoder::encoderMessage() const {
    if (messages_ == nullptr) {
        return "";
    }
    // The child's standard error shares this file's offset, so rewinding is only right once the
    // child has been reaped.
    std::fflush(messages_);
    std::string text;
    std::rewind(messages_);
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, messages_)) > 0) {
        text.append(buffer, n);
        // Bounds the memory for a talkative encoder: past 64 * 600 = 38400 bytes only the last 600
        // are kept, and reading goes on.
        if (text.size() > 64 * kMessageTail) {
            text.erase(0, text.size() - kMessageTail);
        }
    }
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())) != 0) {
        text.pop_back();
    }
    if (text.size() > kMessageTail) {
        text = "..." + text.substr(text.size() - kMessageTail);
    }
    // One line, one space between words.
    std::string line;
    // Runs of white space shrink to one space and leading ones vanish: "a\n\n b" becomes "a b".
    for (const char c : text) {
        const bool space = std::isspace(static_cast<unsigned char>(c)) != 0;
        if (!space || (!line.empty() && line.back() != ' ')) {
            line += space ? ' ' : c;
        }
    }
    return line;
}

bool MovieEncoder::finish(std::string* error) {
    if (finished_) {
        return true;
    }
    finished_ = true;
    closeFd(&socket_);
    const int status = pid_ > 0 ? reap(pid_) : -1;
    pid_ = -1;
    // At this log level the program only speaks of errors: any word from it is a failure, even
    // with exit status 0.
    const std::string said = encoderMessage();
    const bool encoded =
        status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 && said.empty();
    std::error_code ec;
    std::string why;
    if (encoded && !failed_ && stream_) {
        // A FIFO or a device takes the whole movie as it is; the working file then goes.
        why = copyInto(partPath_, target_);
        if (why.empty()) {
            fs::remove(partPath_, ec);
            return true;
        }
    } else if (encoded && !failed_) {
        fs::rename(partPath_, target_, ec);
        if (!ec) {
            return true;
        }
        why = "cannot put it in place: " + ec.message();
    } else {
        why = said;
        if (why.empty() && failed_) {
            why = std::string("the encoder stopped taking frames (") + std::strerror(writeErrno_) +
                  ")";
        } else if (why.empty()) {
            why = "the encoder failed: " + statusText(status);
        }
    }
    fs::remove(partPath_, ec);
    *error = "the movie " + settings_.path + " could not be written: " + why +
             "; no partial file is left";
    return false;
}

}  // namespace player
