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
// Alt with a typewriter key gives that key's scan code.
constexpr uint8_t AltRightBracket = 0x1B;
constexpr uint8_t AltD = 0x20;
constexpr uint8_t AltB = 0x30;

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
// Shift, Ctrl and Alt with F1 ... F10 are consecutive from these.
constexpr uint8_t ShiftF1 = 0x54;
constexpr uint8_t CtrlF1 = 0x5E;
constexpr uint8_t AltF1 = 0x68;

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
constexpr uint8_t CtrlC = 0x03;
constexpr uint8_t Backspace = 0x08;
constexpr uint8_t Tab = 0x09;
constexpr uint8_t Enter = 0x0D;
constexpr uint8_t Esc = 0x1B;
constexpr uint8_t Space = 0x20;
}  // namespace PcAscii

}  // namespace velmoria
