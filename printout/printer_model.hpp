#pragma once
// The printer: a dot-matrix impact printer of the PC's era, fed its bytes
// one block at a time, which puts characters on continuous paper and hands
// every finished line and page to a back end. It holds one line at a time,
// so memory stays the same however long the input is.
#include <cstdint>
#include <string_view>

#include "print_page.hpp"

namespace velmoria {

// The page length the printer starts with: 11 inches, whatever sheets its
// pages are printed on later.
constexpr int32_t PowerOnPageLength = 11 * StepsPerInchDown;

class PrinterModel {
public:
    // sheetLength, when not 0, is the sheet a page is printed on at its exact
    // size: a page then also ends where that sheet ends.
    explicit PrinterModel(PageSink& sink, int32_t sheetLength = 0);
    PrinterModel(const PrinterModel&) = delete;
    PrinterModel& operator=(const PrinterModel&) = delete;

    void Feed(std::string_view bytes);
    // The end of the input: the line and page in hand go out; a sequence cut
    // off by the end is dropped, and so are the empty pages after the last
    // one printed on.
    void Finish();

private:
    enum class Pitch : uint8_t { Pica, Elite };
    enum class Parse : uint8_t { Text, Escape, Parameters, SkipCount, SkipToNul };

    void Byte(uint8_t byte);
    void Control(uint8_t byte);
    void Escape(uint8_t command);
    void Command(uint8_t command, const uint8_t* parameters);
    void Print(uint8_t byte);

    void PowerOn();
    int32_t CellWidth() const;
    CellStyle Style() const;
    void CarriageReturn();
    // Ends the line in hand and moves the paper down; rows counts the line
    // feeds a text rendering shows for the move.
    void Advance(int32_t steps, int32_t rows);
    void NextPage();
    void SetPageLength(int32_t steps);
    void PassPageEnds();
    int32_t LengthInHand() const;
    void KeepLineOnOnePage();
    void FlushLine();
    // Begins the page in hand, after the blank ones passed over, if not yet.
    void OpenPage();
    void EndPaper();

    PageSink& sink_;
    int32_t sheetLength_;
    int32_t leftEdge_;
    int32_t rightEdge_;

    // Print modes, as set by the codes.
    Pitch pitch_ = Pitch::Pica;
    bool condensed_ = false;
    bool doubleWidth_ = false;
    bool lineDoubleWidth_ = false;  // until the next line feed
    bool bold_ = false;
    bool italic_ = false;
    bool underline_ = false;
    int32_t lineSpacing_ = 36;
    int32_t pageLength_ = 0;

    // The print head on the page in hand.
    int32_t x_ = 0;
    int32_t y_ = 0;
    int32_t row_ = 0;
    PrintedLine line_;
    int32_t lineRight_ = 0;  // where the cells struck so far end
    long cellsOnPage_ = 0;

    bool pageOpen_ = false;
    int32_t openLength_ = 0;    // the length the page in hand was begun with
    long long blankPages_ = 0;  // passed over with nothing printed on them

    Parse parse_ = Parse::Text;
    uint8_t command_ = 0;
    uint8_t parameters_[4] = {};
    int parameterCount_ = 0;
    int parametersNeeded_ = 0;
    uint64_t skip_ = 0;
};

}  // namespace velmoria
