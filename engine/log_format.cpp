#include "engine/log_format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace engine {
namespace {

template <class Int>
void appendInteger(std::string& out, Int v) {
    char text[24];
    const auto r = std::to_chars(text, text + sizeof text, v);
    out.append(text, r.ptr);
}

// %f: six decimals of the exact value, rounded to nearest with ties to even, as printf does.
// Directly when the product with 1e6 decides the rounding beyond doubt, else by snprintf.
void appendFixed(std::string& out, double v) {
    const double scaled = std::fabs(v) * 1e6;
    if (std::isfinite(v) && scaled < 1e15) {
        const auto truncated = static_cast<long long>(scaled);
        const double fraction = scaled - static_cast<double>(truncated);
        // The product is off the exact one by at most half its ulp (at most scaled * 2^-53): a
        // fraction farther than twice that from one half rounds the same either way.
        if (std::fabs(fraction - 0.5) > scaled * 2.3e-16) {
            const long long units = truncated + (fraction > 0.5 ? 1 : 0);
            if (std::signbit(v)) {
                out += '-';
            }
            appendInteger(out, units / 1000000);
            char decimals[8];
            long long rest = units % 1000000;
            for (int i = 6; i >= 1; --i) {
                decimals[i] = static_cast<char>('0' + rest % 10);
                rest /= 10;
            }
            decimals[0] = '.';
            out.append(decimals, 7);
            return;
        }
    }
    char text[512];
    const int n = std::snprintf(text, sizeof text, "%f", v);
    if (n > 0 && static_cast<size_t>(n) < sizeof text) {
        out.append(text, static_cast<size_t>(n));
    } else {
        // Only values near the largest doubles print longer than the buffer.
        std::string big(static_cast<size_t>(std::max(n, 0)) + 1, '\0');
        std::snprintf(big.data(), big.size(), "%f", v);
        out.append(big.c_str());
    }
}

// Writes the line when every conversion in it is a simple one; false (with `out` half written)
// at the first that is not.
bool formatSimple(std::string& out, const char* format, va_list args) {
    const char* p = format;
    for (;;) {
        const char* percent = std::strchr(p, '%');
        if (percent == nullptr) {
            out.append(p);
            return true;
        }
        out.append(p, static_cast<size_t>(percent - p));
        p = percent + 1;
        const bool isLong = *p == 'l';
        if (isLong) {
            ++p;
        }
        switch (*p) {
            case 'd':
            case 'i':
                if (isLong) {
                    appendInteger(out, va_arg(args, long));
                } else {
                    appendInteger(out, va_arg(args, int));
                }
                break;
            case 'u':
                if (isLong) {
                    appendInteger(out, va_arg(args, unsigned long));
                } else {
                    appendInteger(out, va_arg(args, unsigned));
                }
                break;
            case 's': {
                if (isLong) {
                    return false;
                }
                const char* text = va_arg(args, const char*);
                out += text != nullptr ? text : "(null)";
                break;
            }
            case 'c':
                if (isLong) {
                    return false;
                }
                out += static_cast<char>(static_cast<unsigned char>(va_arg(args, int)));
                break;
            case 'f':
                if (isLong) {
                    return false;
                }
                appendFixed(out, va_arg(args, double));
                break;
            case '%':
                if (isLong) {
                    return false;
                }
                out += '%';
                break;
            default:
                return false;
        }
        ++p;
    }
}

}  // namespace

std::string_view formatLogText(std::string& out, const char* format, va_list args) {
    out.clear();
    if (format == nullptr) {
        return out;
    }
    // The simple conversions read a copy of the arguments, so that a format they do not know
    // can still go to vsnprintf whole.
    va_list simple;
    va_copy(simple, args);
    const bool written = formatSimple(out, format, simple);
    va_end(simple);
    if (written) {
        return out;
    }
    if (out.capacity() < 256) {
        out.reserve(256);
    }
    out.resize(out.capacity());
    va_list copy;
    va_copy(copy, args);
    // NOLINTNEXTLINE(clang-analyzer-valist.Uninitialized): `copy` is set by va_copy above.
    const int n = std::vsnprintf(out.data(), out.size() + 1, format, copy);
    va_end(copy);
    if (n < 0) {
        out = std::string("(unformattable log line: ") + format + ")";
        return out;
    }
    if (static_cast<size_t>(n) > out.size()) {
        out.resize(static_cast<size_t>(n));
        std::vsnprintf(out.data(), out.size() + 1, format, args);
    }
    out.resize(static_cast<size_t>(n));
    return out;
}

}  // namespace engine
