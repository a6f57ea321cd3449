/*
 * Turns a running game into a video, one game frame at a time. Settings are checked and the
 * renderer and encoder built first; attaching then hooks the engine's frame end, where game frames
 * are counted and those due are drawn, overlaid with captions and sent to the encoder. The two
 * frame counters are the movie's clock and carry over when another driver is attached, so one
 * movie spans a restart. After a failed write no more frames are drawn, and finishing reports the
 * reason.
 */
#include "player/movie.h"

#include "player/text_file.h"

#include "engine/director.h"
#include "player/driver.h"

namespace player {

namespace {

constexpr int kGameFps = 60;

}  // namespace

MovieSettings movieSettingsOf(const Options& options, const std::string& path) {
    return {.path = path,
            .fps = options.movieFps,
            .scale = options.movieScale > 0 ? options.movieScale : options.scale,
            .followLinks = !isInsideFolder(path, options.outDir)};
}

Movie::Movie(MovieSettings settings, std::unique_ptr<Renderer> renderer)
    : settings_(std::move(settings)), renderer_(std::move(renderer)) {}

Movie::~Movie() {
    detach();
}

std::unique_ptr<Movie> Movie::start(const MovieSettings& settings, std::string* error) {
    MovieFormat format = MovieFormat::Mp4;
    if (!movieFormatOf(settings.path, &format)) {
        *error = "the movie " + settings.path + " must end in .mp4 or .webm";
        return nullptr;
    }
    if (settings.fps < 1 || settings.fps > kMaxMovieFps) {
        *error = "the movie's frame rate must be from 1 to " + std::to_string(kMaxMovieFps) +
                 ", not " + std::to_string(settings.fps);
        return nullptr;
    }
    std::unique_ptr<Renderer> renderer = Renderer::create(settings.scale, error);
    if (renderer == nullptr) {
        return nullptr;
    }
    std::unique_ptr<Movie> movie(new Movie(settings, std::move(renderer)));
    movie->encoder_ = MovieEncoder::start({.path = settings.path,
                                           .format = format,
                                           .width = movie->renderer_->width(),
                                           .height = movie->renderer_->height(),
                                           .fps = settings.fps,
                                           .followLinks = settings.followLinks},
                                          error);
    if (movie->encoder_ == nullptr) {
        return nullptr;
    }
    return movie;
}

void Movie::attach(Driver& driver) {
    detach();
    driver_ = &driver;
    engine::Director::getInstance()->setFrameEndHook([this] { frameEnded(driver_->view()); });
}

void Movie::detach() {
    // Only a movie that is attached clears the hook, so a second call does nothing.
    if (driver_ != nullptr) {
        engine::Director::getInstance()->setFrameEndHook(nullptr);
        driver_ = nullptr;
    }
}

double Movie::seconds() const {
    return static_cast<double>(gameFrames_) / kGameFps;
}

void Movie::frameEnded(const GameView& view) {
    // Whole numbers are compared, so no rounding builds up. At 24 fps the first movie frames fall
    // on game frames 3 (72 >= 60), 5 (120 >= 120) and 8 (192 >= 180).
    ++gameFrames_;
    // Movie frame k (from 0) shows the game once (k + 1) / fps seconds have passed.
    if (!failed_ && gameFrames_ * settings_.fps >= (encoded_ + 1) * kGameFps) {
        encode(view);
    }
}

void Movie::encode(const GameView& view) {
    renderer_->draw(view);
    cairo_surface_t* surface = renderer_->surface();
    cairo_t* cr = cairo_create(surface);
    overlay_.draw(cr, renderer_->scale(), seconds());
    cairo_destroy(cr);
    // Cairo may hold back drawing; it must be flushed before the pixels are read directly.
    cairo_surface_flush(surface);
    if (!encoder_->write(cairo_image_surface_get_data(surface),
                         cairo_image_surface_get_stride(surface))) {
        // The encoder has stopped; finish() tells why. No more drawing for nothing.
        failed_ = true;
        return;
    }
    ++encoded_;
}

bool Movie::finish(const GameView& last, std::string* error) {
    detach();
    // Also covers a run too short for its first movie frame: at 30 fps, one game frame gives 30 <
    // 60.
    if (encoded_ == 0 && !failed_) {
        encode(last);
    }
    return encoder_->finish(error);
}

}  // namespace player
