#pragma once
// The PC keyboard's codes, named once for the terminal key decoder, the
// programs and the test scripts. An extended key reads as ASCII 0 and one of
// these scan codes; an ordinary key as its ASCII code.
#include <cstdint>

namespace velmoria {

namespace PcScan {
constexpr uint8_t Esc = 0x01;
constexpr uint8_t Backspace = 0x0E;
constexpr uint8_t Tab = 0x0F;
constexpr uint8_t Enter = 0x1C;
constexpr uint8_t Space = 0x39;
// The typewriter keys, by the character they carry unshifted.
constexpr uint8_t Digit1 = 0x02;
constexpr uint8_t Digit2 = 0x03;
constexpr uint8_t Digit3 = 0x04;
constexpr uint8_t Digit4 = 0x05;
constexpr uint8_t Digit5 = 0x06;
constexpr uint8_t Digit6 = 0x07;
constexpr uint8_t Digit7 = 0x08;
constexpr uint8_t Digit8 = 0x09;
constexpr uint8_t Digit9 = 0x0A;
constexpr uint8_t Digit0 = 0x0B;
constexpr uint8_t Minus = 0x0C;
constexpr uint8_t Equals = 0x0D;
constexpr uint8_t Q = 0x10;
constexpr uint8_t W = 0x11;
constexpr uint8_t E = 0x12;
constexpr uint8_t R = 0x13;
constexpr uint8_t T = 0x14;
constexpr uint8_t Y = 0x15;
constexpr uint8_t U = 0x16;
constexpr uint8_t I = 0x17;
constexpr uint8_t O = 0x18;
constexpr uint8_t P = 0x19;
constexpr uint8_t LeftBracket = 0x1A;
constexpr uint8_t RightBracket = 0x1B;
constexpr uint8_t A = 0x1E;
constexpr uint8_t S = 0x1F;
constexpr uint8_t D = 0x20;
constexpr uint8_t F = 0x21;
constexpr uint8_t G = 0x22;
constexpr uint8_t H = 0x23;
constexpr uint8_t J = 0x24;
constexpr uint8_t K = 0x25;
constexpr uint8_t L = 0x26;
constexpr uint8_t Semicolon = 0x27;
constexpr uint8_t Quote = 0x28;
constexpr uint8_t Backquote = 0x29;
constexpr uint8_t Backslash = 0x2B;
constexpr uint8_t Z = 0x2C;
constexpr uint8_t X = 0x2D;
constexpr uint8_t C = 0x2E;
constexpr uint8_t V = 0x2F;
constexpr uint8_t B = 0x30;
constexpr uint8_t N = 0x31;
constexpr uint8_t M = 0x32;
constexpr uint8_t Comma = 0x33;
constexpr uint8_t Period = 0x34;
constexpr uint8_t Slash = 0x35;
// Alt with a typewriter key gives that key's scan code.
constexpr uint8_t AltRightBracket = 0x1B;
constexpr uint8_t AltD = 0x20;
constexpr uint8_t AltB = 0x30;
// Alt with these has codes of its own.
constexpr uint8_t AltMinus = 0x82;
constexpr uint8_t AltEquals = 0x83;
constexpr uint8_t AltTab = 0xA5;

// F1 ... F10 are consecutive: F(n) is F1 + n - 1.
constexpr uint8_t F1 = 0x3B;
constexpr uint8_t F2 = 0x3C;
constexpr uint8_t F3 = 0x3D;
constexpr uint8_t F4 = 0x3E;
constexpr uint8_t F5 = 0x3F;
constexpr uint8_t F6 = 0x40;
constexpr uint8_t F7 = 0x41;
constexpr uint8_t F8 = 0x42;
constexpr uint8_t F9 = 0x43;
constexpr uint8_t F10 = 0x44;
constexpr uint8_t F11 = 0x85;
constexpr uint8_t F12 = 0x86;
// Shift, Ctrl and Alt with F1 ... F10 are consecutive.
constexpr uint8_t ShiftF1 = 0x54;
constexpr uint8_t ShiftF2 = 0x55;
constexpr uint8_t ShiftF3 = 0x56;
constexpr uint8_t ShiftF4 = 0x57;
constexpr uint8_t ShiftF5 = 0x58;
constexpr uint8_t ShiftF6 = 0x59;
constexpr uint8_t ShiftF7 = 0x5A;
constexpr uint8_t ShiftF8 = 0x5B;
constexpr uint8_t ShiftF9 = 0x5C;
constexpr uint8_t ShiftF10 = 0x5D;
constexpr uint8_t CtrlF1 = 0x5E;
constexpr uint8_t CtrlF2 = 0x5F;
constexpr uint8_t CtrlF3 = 0x60;
constexpr uint8_t CtrlF4 = 0x61;
constexpr uint8_t CtrlF5 = 0x62;
constexpr uint8_t CtrlF6 = 0x63;
constexpr uint8_t CtrlF7 = 0x64;
constexpr uint8_t CtrlF8 = 0x65;
constexpr uint8_t CtrlF9 = 0x66;
constexpr uint8_t CtrlF10 = 0x67;
constexpr uint8_t AltF1 = 0x68;
constexpr uint8_t AltF2 = 0x69;
constexpr uint8_t AltF3 = 0x6A;
constexpr uint8_t AltF4 = 0x6B;
constexpr uint8_t AltF5 = 0x6C;
constexpr uint8_t AltF6 = 0x6D;
constexpr uint8_t AltF7 = 0x6E;
constexpr uint8_t AltF8 = 0x6F;
constexpr uint8_t AltF9 = 0x70;
constexpr uint8_t AltF10 = 0x71;
constexpr uint8_t ShiftF11 = 0x87;
constexpr uint8_t ShiftF12 = 0x88;
constexpr uint8_t CtrlF11 = 0x89;
constexpr uint8_t CtrlF12 = 0x8A;
constexpr uint8_t AltF11 = 0x8B;
constexpr uint8_t AltF12 = 0x8C;

constexpr uint8_t Home = 0x47;
constexpr uint8_t Up = 0x48;
constexpr uint8_t PageUp = 0x49;
constexpr uint8_t Left = 0x4B;
constexpr uint8_t Right = 0x4D;
constexpr uint8_t End = 0x4F;
constexpr uint8_t Down = 0x50;
constexpr uint8_t PageDown = 0x51;
constexpr uint8_t Insert = 0x52;
constexpr uint8_t Delete = 0x53;
// Shift with these is the key alone; Ctrl and Alt have codes of their own.
constexpr uint8_t CtrlLeft = 0x73;
constexpr uint8_t CtrlRight = 0x74;
constexpr uint8_t CtrlEnd = 0x75;
constexpr uint8_t CtrlPageDown = 0x76;
constexpr uint8_t CtrlHome = 0x77;
constexpr uint8_t CtrlPageUp = 0x84;
constexpr uint8_t CtrlUp = 0x8D;
constexpr uint8_t CtrlDown = 0x91;
constexpr uint8_t CtrlInsert = 0x92;
constexpr uint8_t CtrlDelete = 0x93;
constexpr uint8_t AltHome = 0x97;
constexpr uint8_t AltUp = 0x98;
constexpr uint8_t AltPageUp = 0x99;
constexpr uint8_t AltLeft = 0x9B;
constexpr uint8_t AltRight = 0x9D;
constexpr uint8_t AltEnd = 0x9F;
constexpr uint8_t AltDown = 0xA0;
constexpr uint8_t AltPageDown = 0xA1;
constexpr uint8_t AltInsert = 0xA2;
constexpr uint8_t AltDelete = 0xA3;

// The number 1 ... 10 of a function key, 0 for any other scan code.
constexpr int FunctionKeyNumber(uint8_t scan) { return scan >= F1 && scan <= F10 ? scan - F1 + 1 : 0; }
}  // namespace PcScan

// The lock keys' bits of the BIOS keyboard flag word.
namespace PcLockFlag {
constexpr uint16_t ScrollLock = 0x10;
constexpr uint16_t NumLock = 0x20;
constexpr uint16_t CapsLock = 0x40;
}  // namespace PcLockFlag

namespace PcAscii {
// Ctrl+A ... Ctrl+Z are 01h ... 1Ah.
constexpr uint8_t CtrlAt = 0x00;
constexpr uint8_t CtrlA = 0x01;
constexpr uint8_t CtrlC = 0x03;
constexpr uint8_t Backspace = 0x08;
constexpr uint8_t Tab = 0x09;
constexpr uint8_t LineFeed = 0x0A;
constexpr uint8_t Enter = 0x0D;
constexpr uint8_t CtrlZ = 0x1A;
constexpr uint8_t Esc = 0x1B;
constexpr uint8_t CtrlBackslash = 0x1C;
constexpr uint8_t CtrlRightBracket = 0x1D;
constexpr uint8_t CtrlCaret = 0x1E;
constexpr uint8_t CtrlUnderscore = 0x1F;
constexpr uint8_t Space = 0x20;
constexpr uint8_t Delete = 0x7F;
}  // namespace PcAscii

}  // namespace velmoria
