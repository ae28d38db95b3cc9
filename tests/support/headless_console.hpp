#pragma once
// A console backend without a device: an in-memory screen and a scripted
// keyboard, so whole programs run in tests.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "machine/console_backend.hpp"
#include "machine/pc_keys.hpp"

namespace velmoria {

// One step of a keyboard script.
struct ScriptStep {
    enum class Kind { Key, Break, Idle, Snapshot, Flags };
    Kind What = Kind::Key;
    KeyEvent Key{};
    int Count = 0;       // Idle: key tests that answer "no key"
    uint16_t Value = 0;  // Flags: the new keyboard flag word
};

// Script builders, for example {Text("abc"), Ext(PcScan::F1), Enter(), Snap()}.
std::vector<ScriptStep> Text(std::string_view text);
ScriptStep Key(uint8_t ascii);
ScriptStep Ext(uint8_t scan);
ScriptStep Enter();
ScriptStep Esc();
ScriptStep Backspace();
ScriptStep Break();
ScriptStep Idle(int count);
ScriptStep Snap();
ScriptStep SetFlags(uint16_t flags);

class KeyScript {
public:
    KeyScript() = default;
    KeyScript(std::initializer_list<ScriptStep> steps) { Add(steps); }
    // clang-format off
    KeyScript& Add(ScriptStep step) { steps_.push_back(step); return *this; }
    // clang-format on
    KeyScript& Add(const std::vector<ScriptStep>& steps);
    KeyScript& Add(std::initializer_list<ScriptStep> steps);
    const std::vector<ScriptStep>& Steps() const { return steps_; }

private:
    std::vector<ScriptStep> steps_;
};

// A focus position, 1-based; {0, 0} none.
struct ScreenFocus {
    int Column = 0, Row = 0;
    friend bool operator==(const ScreenFocus&, const ScreenFocus&) = default;
};

class HeadlessBackend : public ConsoleBackend {
public:
    explicit HeadlessBackend(KeyScript script = {}, int videoMode = 3, uint8_t initialAttribute = 0x07);

    void Feed(const KeyScript& script);
    // Called when a program asks for a key after the script has run out.
    // By default it reports the fault and aborts.
    std::function<void()> OnScriptEnd;
    // Called with every screen presented: for what a program shows while it
    // asks for no key.
    std::function<void(const Screen&)> OnPresent;

    // What the program showed: the last presented screen, the screens taken
    // at Snapshot steps, and everything written as teletype text.
    const Screen& Presented() const { return presented_; }
    const std::vector<Screen>& Snapshots() const { return snapshots_; }
    const std::string& Transcript() const { return transcript_; }
    int CursorColumn() const { return cursorColumn_; }
    int CursorRow() const { return cursorRow_; }
    bool CursorVisible() const { return cursorVisible_; }
    // The focus as last presented, and at each Snapshot step.
    ScreenFocus Focus() const { return presentedFocus_; }
    const std::vector<ScreenFocus>& SnapshotFoci() const { return snapshotFoci_; }
    bool Quiet = false;
    int ChildSessions() const { return childSessions_; }
    int Beeps() const { return beeps_; }

    int VideoMode() override { return videoMode_; }
    uint8_t InitialAttribute() override { return initialAttribute_; }
    void Present(const Screen& cells, int cursorColumn, int cursorRow, bool cursorVisible) override;
    // clang-format off
    void SetFocus(int column, int row) override { focus_ = {column, row}; }
    // clang-format on
    bool QuietMode() override { return Quiet; }
    void Teletype(std::string_view bytes, uint8_t attribute) override;
    // Glyph text goes into the transcript as its glyphs in UTF-8, so that a
    // test can tell it from control bytes.
    void TeletypeGlyphs(std::string_view bytes, uint8_t attribute) override;
    void Beep() override { ++beeps_; }
    bool WaitKey(int timeoutMs) override;
    KeyEvent NextKey() override;
    void DiscardTypeAhead() override {}
    uint16_t KeyboardFlags() override { return flags_; }
    bool CheckBreak() override;
    void BeginChildSession() override { ++childSessions_; }
    void EndChildSession() override {}

private:
    // Acts on the script's non-key steps until a key or a break is next.
    void Advance();

    std::deque<ScriptStep> script_;
    int videoMode_;
    uint8_t initialAttribute_;
    Screen presented_{};
    std::vector<Screen> snapshots_;
    std::string transcript_;
    int cursorColumn_ = 1;
    int cursorRow_ = 1;
    bool cursorVisible_ = true;
    ScreenFocus focus_, presentedFocus_;
    std::vector<ScreenFocus> snapshotFoci_;
    uint16_t flags_ = 0;
    int idleLeft_ = 0;
    int childSessions_ = 0;
    int beeps_ = 0;
};

// The screen as text, one line per row (trailing blanks kept), for test
// messages; with attributes, each row is followed by its attribute bytes in hex.
std::string ScreenText(const Screen& screen, bool withAttributes = false);
// Row text (1-based) from a column, length characters.
std::string RowText(const Screen& screen, int row, int column = 1, int length = ScreenColumns);

}  // namespace velmoria
