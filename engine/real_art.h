#pragma once
// Readers for the files of a real-art folder: the size of a PNG image (from its header) and the
// few values of a particle definition (a property list) that the engine uses.
#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>
#include <string_view>

#include "engine/geometry.h"
#include "engine/particles.h"

namespace engine {

// The largest real image the engine takes, on each side: a decoded image of that size already
// takes 64 MB, and every screen fits in far less.
inline constexpr uint32_t kMaxImageSide = 4096;

// The largest particle definition the engine reads: a property list of a few dozen values (even
// with an image embedded in it) is far smaller. A larger file is refused before it is read.
inline constexpr size_t kMaxParticleDefinitionBytes = size_t{4} << 20;

// The width and height of a PNG file, read from its IHDR chunk (pixels, used as points). An image
// wider or higher than kMaxImageSide is refused ("too large"), however small its file is; so is a
// file that is not whole: every chunk up to IEND must be there and match its CRC, with image
// data on the way. The pixels are not decoded.
bool readPngSize(const std::string& path, Size* size, std::string* reason);
// The same, from the start of an open file: a caller that decodes the image afterwards checks and
// decodes the one file it opened, whatever happens at its name in between.
bool readPngSize(std::istream& in, Size* size, std::string* reason);

// Whether the file starts as a TrueType or OpenType font (or a collection of them) does; false
// with a reason when it does not. The glyphs are not read.
bool checkFontFile(const std::string& path, std::string* reason);

// Reads "duration", "particleLifespan", "maxParticles", "startParticleSize" and "speed" from a
// property list into `def`, leaving the fields of absent keys as they are. False with a reason
// when the text is not a readable property list or a value is not a usable number.
bool parseParticlePlist(std::string_view text, ParticleDefinition* def, std::string* reason);

}  // namespace engine
