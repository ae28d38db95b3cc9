#include "screen/field_editor.hpp"

#include <algorithm>

#include "machine/pc_keys.hpp"

namespace velmoria {

namespace {

// The field's cells are stored as glyphs rather than written as console
// text, so a stored line holding a control byte (a bell, a backspace) can
// neither beep on every key nor push the field out of its 60 cells.
void DrawField(Console& console, const std::string& text, int row, uint8_t attribute) {
    const int first = (row - 1) * ScreenColumns + (FieldColumn - 1);
    for (int i = 0; i < FieldWidth; ++i) {
        const uint8_t character = i < static_cast<int>(text.size()) ? static_cast<uint8_t>(text[i]) : ' ';
        console.StoreCell(first + i, character, attribute);
    }
    console.MoveCursor(FieldColumn + FieldWidth, row);
}

class FieldEdit {
public:
    FieldEdit(std::string& text, const EditOptions& options)
        : text_(text),
          refusesWhenFull_(options.Behaviour == EditorBehaviour::FullFieldRefusesKeys),
          limit_(refusesWhenFull_ ? std::clamp(options.Limit, 0, FieldWidth) : FieldWidth) {
        // A text of 60 characters opens on its first character, since 61
        // would stand behind the field.
        position_ = Length() + 1 > FieldWidth ? 1 : Length() + 1;
    }

    int Position() const { return position_; }

    void Extended(uint8_t scan) {
        switch (scan) {
            case PcScan::Home: position_ = 1; break;
            case PcScan::End: position_ = std::min(Length() + 1, FieldWidth); break;
            case PcScan::Insert: insertMode_ = !insertMode_; break;
            // clang-format off
            case PcScan::Left: if (position_ > 1) --position_; break;
            case PcScan::Right: if (Length() >= position_) ++position_; break;
            case PcScan::Delete: if (Length() >= position_) text_.erase(position_ - 1, 1); break;
            // clang-format on
            default: break;
        }
        firstKey_ = false;
    }

    void Ordinary(uint8_t key) {
        if (key == PcAscii::Backspace && position_ > 1) {
            text_.erase(position_ - 2, 1);
            --position_;
        } else if (key >= 32 && key <= 126) {
            Type(static_cast<char>(key));
        }
        firstKey_ = false;
    }

private:
    int Length() const { return static_cast<int>(text_.size()); }

    void Type(char c) {
        if (refusesWhenFull_ && Length() >= limit_) return;
        if (firstKey_) {
            text_.assign(1, c);
            position_ = 1;
        } else if (insertMode_) {
            if (!refusesWhenFull_ && Length() >= FieldWidth) text_.erase(FieldWidth - 1);
            // Behind a 59-character text the position can be 61: append.
            const int at = std::min(position_ - 1, Length());
            if (Length() < FieldWidth) text_.insert(text_.begin() + at, c);
        } else if (Length() >= position_) {
            text_[position_ - 1] = c;
        } else if (Length() < FieldWidth) {
            text_.push_back(c);
        }
        position_ = std::min(position_ + 1, refusesWhenFull_ ? limit_ : FieldWidth + 1);
    }

    std::string& text_;
    bool refusesWhenFull_;
    int limit_;
    int position_ = 1;
    bool insertMode_ = true;
    bool firstKey_ = true;
};

}  // namespace

int EditField(Console& console, std::string& text, int row, const EditOptions& options) {
    // The field that refuses keys when full also shows the cursor while it is edited.
    const bool showsCursor = options.Behaviour == EditorBehaviour::FullFieldRefusesKeys;
    if (showsCursor) console.SetCursorShape(options.SavedCursorShape);
    if (text.size() > static_cast<std::size_t>(FieldWidth)) text.resize(FieldWidth);
    const std::string savedText = text;
    FieldEdit edit(text, options);
    const uint8_t savedAttribute = console.TextColour();
    console.SetTextColour(options.EditColour);

    uint8_t key = 0;
    for (;;) {
        DrawField(console, text, row, options.EditColour);
        console.MoveCursor(edit.Position() + FieldColumn - 1, row);
        key = console.ReadKey();
        if (key == 0) {
            edit.Extended(console.ReadKey());
        } else if (key == PcAscii::Enter) {
            break;
        } else if (key == PcAscii::Esc) {
            text = savedText;
            break;
        } else {
            edit.Ordinary(key);
        }
    }

    console.SetTextColour(savedAttribute);
    DrawField(console, text, row, savedAttribute);
    if (showsCursor) console.SetCursorShape(HiddenCursorShape);
    return key;
}

}  // namespace velmoria
