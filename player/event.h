#pragma once
// Trace events as they happen. An Event is a view that lives only while the driver tells its
// listeners about it: the fields borrow their keys and texts from the caller, so recording one
// allocates nothing. A listener that wants to keep an event turns it into a TraceEvent.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace player {

// One field value. `Json` is a value already written as JSON text (an object or an array), with
// its numbers already rounded for the trace.
struct FieldValue {
    enum class Kind : uint8_t { Bool, Int, Number, Text, Json };
    Kind kind = Kind::Int;
    bool boolValue = false;
    int64_t intValue = 0;
    double number = 0;
    std::string_view text;

    FieldValue() = default;
    FieldValue(bool v) : kind(Kind::Bool), boolValue(v) {}   // NOLINT(google-explicit-constructor)
    FieldValue(int v) : kind(Kind::Int), intValue(v) {}      // NOLINT(google-explicit-constructor)
    FieldValue(int64_t v) : kind(Kind::Int), intValue(v) {}  // NOLINT(google-explicit-constructor)
    FieldValue(float v) : kind(Kind::Number), number(v) {}   // NOLINT(google-explicit-constructor)
    FieldValue(double v) : kind(Kind::Number), number(v) {}  // NOLINT(google-explicit-constructor)
    FieldValue(std::string_view v) : kind(Kind::Text), text(v) {}    // NOLINT
    FieldValue(const char* v) : kind(Kind::Text), text(v) {}         // NOLINT
    FieldValue(const std::string& v) : kind(Kind::Text), text(v) {}  // NOLINT
    static FieldValue json(std::string_view written) {
        FieldValue v(written);
        v.kind = Kind::Json;
        return v;
    }
};

struct Field {
    std::string_view key;
    FieldValue value;
};

// The most fields one event carries (besides its type).
inline constexpr size_t kMaxEventFields = 8;

// One event: game clock, frame count, type and the fields in ascending key order.
struct Event {
    double t = 0;
    uint64_t frame = 0;
    std::string_view type;
    std::span<const Field> fields;

    // The field named `key`; null when the event has none.
    [[nodiscard]] const FieldValue* find(std::string_view key) const;
    // The text of field `key`; "" when it is missing or not a text.
    [[nodiscard]] std::string_view text(std::string_view key) const;
};

// An event kept after it happened (the tour report and tests keep them): the fields as JSON,
// "type" among them.
struct TraceEvent {
    double t = 0;
    uint64_t frame = 0;
    nlohmann::json fields;
    [[nodiscard]] std::string type() const { return fields.value("type", ""); }
};

[[nodiscard]] TraceEvent keepEvent(const Event& event);

}  // namespace player
