#pragma once
// Encodes frames into a video file with the ffmpeg program. Frames go down a socket into its
// standard input as raw pixels the moment they are drawn; nothing is kept here. The program
// writes a hidden file of this run's own beside the movie (".NAME.part.PID.N"), which is renamed
// into place only when the encoder has finished cleanly: a failed movie (missing program, full
// disk, a killed encoder) leaves no partial file behind, and an older movie of the same name is
// only replaced by a whole one. A movie named outside the output folder is written where it
// points (see MovieEncoderSettings::followLinks). The
// encoder is ended with the player, however the player ends; a working file that a killed
// player left is removed by the next movie of the same name.
//
// Why the program and not the libraries: the command line is the stable interface of a
// maintained Debian package (the libraries' API changes between releases), the encoder runs in
// its own process on its own cores, and a crash or a stall there cannot take the player down.
#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace player {

enum class MovieFormat {
    Mp4,   // H.264 in MP4, yuv420p (plays in every browser and phone)
    WebM,  // VP9 in WebM, yuv420p
};

// The format a movie file's extension asks for (".mp4" or ".webm", any case); false when it is
// neither.
[[nodiscard]] bool movieFormatOf(const std::string& path, MovieFormat* format);

// The encoder program: $VELLUMIRE_FFMPEG when it is set and not empty, else "ffmpeg" looked up
// in the PATH.
[[nodiscard]] std::string movieEncoderProgram();

struct MovieEncoderSettings {
    std::string path;
    MovieFormat format = MovieFormat::Mp4;
    int width = 0;  // frame size in pixels; odd sizes are padded by one black row or column
    int height = 0;
    int fps = 30;
    // A movie the user named outside the output folder is written where it points: through a
    // link at the path to the file it leads to, or into a FIFO or device there. Off (inside the
    // output folder), a link at the path is replaced and anything but a file there refused.
    bool followLinks = false;
};

class MovieEncoder {
public:
    // Starts the encoder on `settings.path` (its folder is made when missing). Null with a
    // message when the path cannot be written or the program cannot be started.
    static std::unique_ptr<MovieEncoder> start(const MovieEncoderSettings& settings,
                                               std::string* error);
    // Without finish(): stops the encoder and removes what it wrote.
    ~MovieEncoder();
    MovieEncoder(const MovieEncoder&) = delete;
    MovieEncoder& operator=(const MovieEncoder&) = delete;

    // One frame of width x height pixels in Cairo's ARGB32 layout (native-endian 32-bit words,
    // opaque), `stride` bytes a row. False once the encoder has stopped taking frames; finish()
    // then says why.
    bool write(const unsigned char* pixels, int stride);
    [[nodiscard]] int64_t framesWritten() const { return frames_; }

    // Ends the input and waits for the encoder. True when the movie is whole and in place; else
    // false with a message naming the movie and what the encoder said, and no file is left.
    [[nodiscard]] bool finish(std::string* error);

private:
    MovieEncoder(MovieEncoderSettings settings, std::string partPath);
    bool spawn(const std::string& program, std::string* error);
    bool sendAll(const unsigned char* bytes, size_t size);
    void stop();
    std::string encoderMessage() const;
    std::vector<std::string> arguments(const std::string& program) const;

    MovieEncoderSettings settings_;
    std::string partPath_;  // what the encoder writes until it has finished (this run's own)
    std::string target_;    // where the finished movie goes: the movie, or the file a link leads to
    bool stream_ = false;   // the movie is a FIFO or a device: written into, not renamed over
    pid_t pid_ = -1;
    int socket_ = -1;
    std::FILE* messages_ = nullptr;  // the encoder's standard error
    int64_t frames_ = 0;
    int writeErrno_ = 0;
    bool failed_ = false;
    bool finished_ = false;
};

}  // namespace player
