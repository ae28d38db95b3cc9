#pragma once
// The one-line field editor at column 19 of a row, drawn 60 cells wide, in
// two behaviours (menu's fields refuse keys when full, describe's let the
// last character fall off).
#include <cstdint>
#include <string>

#include "machine/console.hpp"

namespace velmoria {

constexpr int FieldColumn = 19;
constexpr int FieldWidth = 60;

enum class EditorBehaviour {
    FullFieldRefusesKeys,   // limit from the caller, cursor shown while editing
    LastCharacterFallsOff,  // limit 60, the 60th character falls off on insert, cursor shape untouched
};

struct EditOptions {
    EditorBehaviour Behaviour = EditorBehaviour::FullFieldRefusesKeys;
    int Limit = FieldWidth;                         // FullFieldRefusesKeys only
    uint16_t SavedCursorShape = NormalCursorShape;  // FullFieldRefusesKeys only: the shape shown while editing
    uint8_t EditColour = 0x2F;
};

// Edits text in place (a longer text is first cut to 60 characters); returns
// 13 (Enter) or 27 (ESC, text restored). The field is drawn in EditColour
// while editing and in the caller's TextColour after; the cursor is left on
// column 79 of the row.
int EditField(Console& console, std::string& text, int row, const EditOptions& options);

}  // namespace velmoria
