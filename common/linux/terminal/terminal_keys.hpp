#pragma once
// What a terminal sends for a key, decoded to the key a PC keyboard gives:
// an ASCII code, or 0 and a scan code. All key sequences are known through
// one table (terminal_keys.cpp); the terminal's own terminfo strings for
// the same keys are added to it at start-up.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/console_backend.hpp"

namespace velmoria {

struct KeySequence {
    std::string Bytes;
    KeyEvent Key;
};

// The terminal's sequences for the keys of the table, looked up by terminfo
// capability name ("kf1", "kcuu1", "kLFT5"); lookup returns null for none.
std::vector<KeySequence> TerminfoKeySequences(const std::function<const char*(const char*)>& lookup);

// How long a lone ESC waits for the rest of a key sequence.
constexpr int EscapeDelayMs = 50;

class KeyDecoder {
public:
    // terminalKeys: extra sequences (from terminfo). utf8: input is UTF-8,
    // else bytes are taken as they come.
    explicit KeyDecoder(std::vector<KeySequence> terminalKeys = {}, bool utf8 = true);

    void Feed(std::string_view bytes);
    // True while the bytes received may be the start of a longer sequence:
    // the caller waits EscapeDelayMs for more, then calls Expire, which takes
    // them as they stand (ESC alone is the ESC key).
    bool Waiting() const { return !pending_.empty(); }
    void Expire();

    bool HasKey() const { return !keys_.empty(); }
    KeyEvent Pop();
    // True once for every Ctrl-C typed (it is Ctrl-Break, not a key).
    bool TakeBreak();
    bool BreakWaiting() const { return breaks_ > 0; }
    void Clear();

private:
    void Decode(bool expired);

    std::vector<KeySequence> terminalKeys_;
    bool utf8_;
    std::string pending_;
    std::deque<KeyEvent> keys_;
    int breaks_ = 0;
};

}  // namespace velmoria
