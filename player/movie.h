#pragma once
// The movie of a run: every frame of the game drawn as a shot would show it (banner strip and
// particles included), with the sound captions and touch dots on top, encoded as it is drawn.
// Its clock is the game's: one game frame is 1/60 s of movie however long it took to compute,
// and a movie at F frames a second takes the game's state at every 60/F-th frame (the first game
// frame at or after each movie frame's end when F does not divide 60). Time the game does not
// run (the app in the background) is not in the movie.
#include <cstdint>
#include <memory>
#include <string>

#include "player/event.h"
#include "player/game_view.h"
#include "player/movie_encoder.h"
#include "player/movie_overlay.h"
#include "player/options.h"
#include "player/render.h"

namespace player {

class Driver;

inline constexpr int kDefaultMovieFps = 30;
inline constexpr int kMaxMovieFps = 60;

struct MovieSettings {
    std::string path;  // ".mp4" or ".webm"
    int fps = kDefaultMovieFps;
    double scale = 0.5;  // relative to the 768 x 1024 design space, as for shots
    // Named outside the output folder: written where it points (MovieEncoderSettings).
    bool followLinks = false;
};

// The movie settings the command line's options ask for, writing `path`.
[[nodiscard]] MovieSettings movieSettingsOf(const Options& options, const std::string& path);

class Movie {
public:
    // Checks the settings and starts the encoder. Null with a message when the settings are
    // wrong or the encoder cannot start.
    static std::unique_ptr<Movie> start(const MovieSettings& settings, std::string* error);
    ~Movie();
    Movie(const Movie&) = delete;
    Movie& operator=(const Movie&) = delete;

    // Follows the driver's game: each frame that ends adds to the movie. Again after a restart
    // (a new driver); detach() before the driver goes.
    void attach(Driver& driver);
    void detach();
    // A trace event as it happens (sounds and touches show in the movie).
    void see(const Event& e) { overlay_.see(e, seconds()); }
    // One game frame of 1/60 s has ended showing `view`.
    void frameEnded(const GameView& view);
    // Ends the movie. A run that never moved time gets the one frame it shows. True when the
    // file is whole; else false with a message and no file.
    [[nodiscard]] bool finish(const GameView& last, std::string* error);

    // Movie time so far (game frames seen / 60) and frames encoded.
    [[nodiscard]] double seconds() const;
    [[nodiscard]] int64_t frames() const { return encoded_; }
    [[nodiscard]] const std::string& path() const { return settings_.path; }

private:
    Movie(MovieSettings settings, std::unique_ptr<Renderer> renderer);
    void encode(const GameView& view);

    MovieSettings settings_;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<MovieEncoder> encoder_;
    MovieOverlay overlay_;
    Driver* driver_ = nullptr;
    int64_t gameFrames_ = 0;
    int64_t encoded_ = 0;
    bool failed_ = false;
};

}  // namespace player
