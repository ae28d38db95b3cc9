#include "screen/field_editor.hpp"

#include <gtest/gtest.h>

#include "headless_console.hpp"

using namespace velmoria;

namespace {

constexpr int FieldRow = 7;

// Sixty distinct characters, so a dropped or replaced one shows.
const std::string Sixty = [] {
    std::string text;
    for (int i = 0; i < 60; ++i) text.push_back(static_cast<char>('!' + i));
    return text;
}();

struct EditCase {
    const char* name;
    EditorBehaviour behaviour;
    int limit;
    std::string text;
    KeyScript keys;  // the ending key included
    std::string result;
    int position;  // where the cursor stood for the ending key
    int endKey;
};

constexpr auto M = EditorBehaviour::FullFieldRefusesKeys;
constexpr auto D = EditorBehaviour::LastCharacterFallsOff;

std::vector<EditCase> Cases() {
    return {
        {"first key replaces (menu)", M, 60, "hello", KeyScript{Key('x'), Enter()}, "x", 2, 13},
        {"first key replaces (describe)", D, 60, "hello", KeyScript{Key('x'), Enter()}, "x", 2, 13},
        {"cursor key first edits in place", M, 60, "hello", KeyScript{Ext(PcScan::Left), Key('x'), Enter()}, "hellxo",
         6, 13},
        {"ignored byte first also ends the replace", D, 60, "abc", KeyScript{Key(200), Key('x'), Enter()}, "abcx", 5,
         13},
        {"overwrite after Ins", M, 60, "hello",
         KeyScript{Ext(PcScan::Home), Ext(PcScan::Insert), Key('a'), Key('b'), Enter()}, "abllo", 3, 13},
        {"overwrite appends behind the text", D, 60, "ab", KeyScript{Ext(PcScan::Insert), Key('c'), Enter()}, "abc", 4,
         13},
        {"menu full field refuses the first key", M, 5, "hello", KeyScript{Key('x'), Enter()}, "hello", 6, 13},
        {"menu full field refuses in overwrite", M, 5, "hello",
         KeyScript{Ext(PcScan::Home), Ext(PcScan::Insert), Key('x'), Enter()}, "hello", 1, 13},
        {"menu Backspace makes room", M, 5, "hello", KeyScript{Backspace(), Key('x'), Enter()}, "hellx", 5, 13},
        {"menu 60 characters refuse the first key", M, 60, Sixty, KeyScript{Key('x'), Enter()}, Sixty, 1, 13},
        {"describe 60 characters: the first key replaces", D, 60, Sixty, KeyScript{Key('x'), Enter()}, "x", 2, 13},
        {"60 characters open on the first", D, 60, Sixty, KeyScript{Enter()}, Sixty, 1, 13},
        {"End on 60 characters stops on the 60th", M, 60, Sixty, KeyScript{Ext(PcScan::End), Enter()}, Sixty, 60, 13},
        {"Right still reaches 61", M, 60, Sixty,
         KeyScript{Ext(PcScan::End), Ext(PcScan::Right), Ext(PcScan::Right), Enter()}, Sixty, 61, 13},
        {"describe insert in the middle drops the 60th", D, 60, Sixty,
         KeyScript{Ext(PcScan::Right), Ext(PcScan::Right), Ext(PcScan::Right), Key('x'), Enter()},
         Sixty.substr(0, 3) + "x" + Sixty.substr(3, 56), 5, 13},
        {"describe at 61 each key replaces the last", D, 60, Sixty,
         KeyScript{Ext(PcScan::End), Ext(PcScan::Right), Key('x'), Key('y'), Enter()}, Sixty.substr(0, 59) + "y", 61,
         13},
        {"describe on the 60th inserts before it and drops it", D, 60, Sixty,
         KeyScript{Ext(PcScan::End), Key('x'), Enter()}, Sixty.substr(0, 59) + "x", 61, 13},
        {"describe overwrite at 61 changes nothing", D, 60, Sixty,
         KeyScript{Ext(PcScan::End), Ext(PcScan::Right), Ext(PcScan::Insert), Key('x'), Enter()}, Sixty, 61, 13},
        {"limit 30 keeps the cursor on the 30th", M, 30, "", KeyScript{}.Add(Text(std::string(31, 'p'))).Add(Enter()),
         std::string(30, 'p'), 30, 13},
        {"nothing to do at the ends", M, 60, "abc",
         KeyScript{Ext(PcScan::Home), Backspace(), Ext(PcScan::Left), Ext(PcScan::End), Ext(PcScan::Delete),
                   Ext(PcScan::Right), Enter()},
         "abc", 4, 13},
        {"Del and Backspace", D, 60, "abcdef",
         KeyScript{Ext(PcScan::Home), Ext(PcScan::Right), Ext(PcScan::Delete), Ext(PcScan::Right), Backspace(),
                   Enter()},
         "adef", 2, 13},
        {"control and high bytes and other extended keys are ignored", M, 60, "abc",
         KeyScript{Ext(PcScan::Left), Key(1), Key(9), Key(10), Key(31), Key(127), Key(128), Key(255), Ext(PcScan::F1),
                   Ext(PcScan::Up), Ext(PcScan::Down), Enter()},
         "abc", 3, 13},
        {"ESC after edits gives the text back", M, 60, "hello",
         KeyScript{Ext(PcScan::Left), Backspace(), Key('z'), Key('z'), Ext(PcScan::Delete), Ext(PcScan::Insert),
                   Key('q'), Esc()},
         "hello", 7, 27},
        {"ESC after the text was replaced", D, 60, Sixty, KeyScript{Key('x'), Esc()}, Sixty, 2, 27},
    };
}

TEST(FieldEditor, KeySequences) {
    for (const EditCase& c : Cases()) {
        HeadlessBackend backend(c.keys);
        Console console(backend, ConsoleMode::FullScreen);
        EditOptions options;
        options.Behaviour = c.behaviour;
        options.Limit = c.limit;
        std::string text = c.text;
        const int key = EditField(console, text, FieldRow, options);
        EXPECT_EQ(text, c.result) << c.name;
        // The ending key was read with the cursor in the field.
        EXPECT_EQ(backend.CursorColumn(), c.position + FieldColumn - 1) << c.name;
        EXPECT_EQ(backend.CursorRow(), FieldRow) << c.name;
        EXPECT_EQ(key, c.endKey) << c.name;
    }
}

TEST(FieldEditor, EveryCallStartsInInsertMode) {
    HeadlessBackend backend({Ext(PcScan::Insert), Enter(), Ext(PcScan::Home), Key('x'), Enter()});
    Console console(backend, ConsoleMode::FullScreen);
    std::string text = "abc";
    EditField(console, text, FieldRow, EditOptions{});
    EditField(console, text, FieldRow, EditOptions{});
    EXPECT_EQ(text, "xabc");
}

struct DrawCase {
    const char* name;
    EditorBehaviour behaviour;
    uint16_t shapeBefore, shapeAfter;
};

// The field covers columns 19-78 however short the text; what stood there
// before and around it must show that.
TEST(FieldEditor, DrawsTheFieldInEditColourThenInTheCallersColour) {
    const DrawCase cases[] = {
        // menu keeps its cursor hidden and shows it only while editing.
        {"menu", EditorBehaviour::FullFieldRefusesKeys, HiddenCursorShape, HiddenCursorShape},
        {"describe", EditorBehaviour::LastCharacterFallsOff, 0x0D0E, 0x0D0E},
    };
    for (const auto& c : cases) {
        HeadlessBackend backend({Ext(PcScan::End), Backspace(), Backspace(), Key('!'), Snap(), Enter()});
        Console console(backend, ConsoleMode::FullScreen);
        console.SetTextColour(0x1A);
        console.ClearScreen();
        console.MoveCursor(1, 24);
        console.Write(std::string(80, 'Z'));
        console.SetCursorShape(c.shapeBefore);

        EditOptions options;
        options.Behaviour = c.behaviour;
        options.EditColour = 0x2F;
        options.SavedCursorShape = 0x0607;
        std::string text = "hello";
        EXPECT_EQ(EditField(console, text, 24, options), 13) << c.name;
        EXPECT_EQ(text, "hel!") << c.name;

        const std::string field = "hel!" + std::string(56, ' ');
        ASSERT_EQ(backend.Snapshots().size(), 1u) << c.name;
        const Screen& editing = backend.Snapshots()[0];
        EXPECT_EQ(RowText(editing, 24), std::string(18, 'Z') + field + "ZZ") << c.name;
        for (int column = 1; column <= 80; ++column) {
            const bool inField = column >= 19 && column <= 78;
            EXPECT_EQ(editing[23 * 80 + column - 1].Attribute, inField ? 0x2F : 0x1A) << c.name << " column " << column;
        }
        EXPECT_TRUE(backend.CursorVisible()) << c.name;

        console.Flush();
        const Screen& after = backend.Presented();
        EXPECT_EQ(RowText(after, 24), std::string(18, 'Z') + field + "ZZ") << c.name;
        for (int column = 1; column <= 80; ++column)
            EXPECT_EQ(after[23 * 80 + column - 1].Attribute, 0x1A) << c.name << " column " << column;
        EXPECT_EQ(console.TextColour(), 0x1A) << c.name;
        EXPECT_EQ(console.GetCursorShape(), c.shapeAfter) << c.name;
    }
}

}  // namespace
