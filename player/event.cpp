/*
 * Reads fields from a live event and copies an event into a form that outlives it. The lookups
 * return pointers and views into the caller's data, while keepEvent copies keys and texts into
 * JSON of its own.
 */
#include "player/event.h"

namespace player {

const FieldValue* Event::find(std::string_view key) const {
    for (const Field& f : fields) {
        if (f.key == key) {
            return &f.value;
        }
    }
    return nullptr;
}

std::string_view Event::text(std::string_view key) const {
    const FieldValue* v = find(key);
    return v != nullptr && v->kind == FieldValue::Kind::Text ? v->text : std::string_view();
}

TraceEvent keepEvent(const Event& event) {
    TraceEvent kept;
    kept.t = event.t;
    kept.frame = event.frame;
    kept.fields = nlohmann::json::object();
    kept.fields["type"] = std::string(event.type);
    for (const Field& f : event.fields) {
        // Creates the entry under an owned copy of the key; the switch then fills it from the one
        // member that the kind marks as set.
        nlohmann::json& slot = kept.fields[std::string(f.key)];
        switch (f.value.kind) {
            case FieldValue::Kind::Bool:
                slot = f.value.boolValue;
                break;
            case FieldValue::Kind::Int:
                slot = f.value.intValue;
                break;
            case FieldValue::Kind::Number:
                slot = f.value.number;
                break;
            case FieldValue::Kind::Text:
                slot = std::string(f.value.text);
                break;
            case FieldValue::Kind::Json:
                // Exceptions are off: text that does not parse gives a discarded value instead of
                // a throw.
                slot = nlohmann::json::parse(f.value.text, nullptr, false);
                break;
        }
    }
    return kept;
}

}  // namespace player
