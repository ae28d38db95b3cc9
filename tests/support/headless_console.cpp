#include "headless_console.hpp"

#include <cstdio>
#include <cstdlib>

#include "machine/cp437.hpp"

namespace velmoria {

std::vector<ScriptStep> Text(std::string_view text) {
    std::vector<ScriptStep> steps;
    for (char c : text) steps.push_back(Key(static_cast<uint8_t>(c)));
    return steps;
}

ScriptStep Key(uint8_t ascii) { return ScriptStep{ScriptStep::Kind::Key, KeyEvent{ascii, 0}, 0, 0}; }
ScriptStep Ext(uint8_t scan) { return ScriptStep{ScriptStep::Kind::Key, KeyEvent{0, scan}, 0, 0}; }
ScriptStep Enter() { return Key(PcAscii::Enter); }
ScriptStep Esc() { return Key(PcAscii::Esc); }
ScriptStep Backspace() { return Key(PcAscii::Backspace); }
ScriptStep Break() { return ScriptStep{ScriptStep::Kind::Break, {}, 0, 0}; }
ScriptStep Idle(int count) { return ScriptStep{ScriptStep::Kind::Idle, {}, count, 0}; }
ScriptStep Snap() { return ScriptStep{ScriptStep::Kind::Snapshot, {}, 0, 0}; }
ScriptStep SetFlags(uint16_t flags) { return ScriptStep{ScriptStep::Kind::Flags, {}, 0, flags}; }

KeyScript& KeyScript::Add(const std::vector<ScriptStep>& steps) {
    steps_.insert(steps_.end(), steps.begin(), steps.end());
    return *this;
}

KeyScript& KeyScript::Add(std::initializer_list<ScriptStep> steps) {
    steps_.insert(steps_.end(), steps.begin(), steps.end());
    return *this;
}

HeadlessBackend::HeadlessBackend(KeyScript script, int videoMode, uint8_t initialAttribute)
    : videoMode_(videoMode), initialAttribute_(initialAttribute) {
    for (auto& cell : presented_) cell = Cell{' ', initialAttribute};
    Feed(script);
    OnScriptEnd = [] {
        std::fputs("headless console: the key script ran out\n", stderr);
        std::abort();
    };
}

void HeadlessBackend::Feed(const KeyScript& script) {
    script_.insert(script_.end(), script.Steps().begin(), script.Steps().end());
}

void HeadlessBackend::Present(const Screen& cells, int cursorColumn, int cursorRow, bool cursorVisible) {
    presented_ = cells;
    cursorColumn_ = cursorColumn;
    cursorRow_ = cursorRow;
    cursorVisible_ = cursorVisible;
    presentedFocus_ = focus_;
    if (OnPresent) OnPresent(cells);
}

void HeadlessBackend::Teletype(std::string_view bytes, uint8_t) { transcript_.append(bytes); }

void HeadlessBackend::TeletypeGlyphs(std::string_view bytes, uint8_t) { transcript_ += Cp437ToUtf8(bytes); }

void HeadlessBackend::Advance() {
    while (!script_.empty() && idleLeft_ == 0) {
        ScriptStep& step = script_.front();
        if (step.What == ScriptStep::Kind::Key || step.What == ScriptStep::Kind::Break) return;
        if (step.What == ScriptStep::Kind::Idle) {
            idleLeft_ = step.Count;
        } else if (step.What == ScriptStep::Kind::Snapshot) {
            snapshots_.push_back(presented_);
            snapshotFoci_.push_back(presentedFocus_);
        } else {
            flags_ = step.Value;
        }
        script_.pop_front();
    }
}

bool HeadlessBackend::WaitKey(int) {
    Advance();
    if (idleLeft_ > 0) {
        --idleLeft_;
        return false;
    }
    if (script_.empty()) OnScriptEnd();
    return script_.front().What == ScriptStep::Kind::Key;
}

KeyEvent HeadlessBackend::NextKey() {
    Advance();
    idleLeft_ = 0;
    if (script_.empty() || script_.front().What != ScriptStep::Kind::Key) {
        OnScriptEnd();
        return KeyEvent{PcAscii::Esc, 0};
    }
    const KeyEvent key = script_.front().Key;
    script_.pop_front();
    return key;
}

bool HeadlessBackend::CheckBreak() {
    // Only a break at the head of the script: snapshots wait for the next
    // key wait, when the screen has been presented.
    if (idleLeft_ == 0 && !script_.empty() && script_.front().What == ScriptStep::Kind::Break) {
        script_.pop_front();
        return true;
    }
    return false;
}

std::string RowText(const Screen& screen, int row, int column, int length) {
    std::string text;
    for (int c = column; c < column + length && c <= ScreenColumns; ++c)
        text.push_back(static_cast<char>(screen[(row - 1) * ScreenColumns + (c - 1)].Character));
    return text;
}

std::string ScreenText(const Screen& screen, bool withAttributes) {
    std::string text;
    char hex[4];
    for (int row = 1; row <= ScreenRows; ++row) {
        text += RowText(screen, row);
        text += '\n';
        if (!withAttributes) continue;
        for (int c = 0; c < ScreenColumns; ++c) {
            std::snprintf(hex, sizeof hex, "%02X", screen[(row - 1) * ScreenColumns + c].Attribute);
            text += hex;
        }
        text += '\n';
    }
    return text;
}

}  // namespace velmoria
