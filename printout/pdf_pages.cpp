#include "pdf_pages.hpp"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <map>
#include <utility>
#include <vector>

#include "machine/cp437.hpp"
#include "machine/program_about.hpp"
#include "pdf_page_groups.hpp"

namespace velmoria {

namespace {

constexpr const char* FontFamily = "DejaVu Sans Mono";
// The size of the characters from top to bottom, the same at every pitch
// as on a 9-pin head: capitals 7 dots of 1/72 inch tall, the baseline 7
// points below the top of the head.
constexpr double EmPoints = 9.6;
constexpr double BaselinePoints = 7.0;
constexpr double UnderlineOffset = 1.2;
constexpr double UnderlineThickness = 0.5;
// Kept free of ink on every side of a sheet scaled to fit.
constexpr double SheetMarginPoints = 0.2 * 72;

double AcrossToPoints(int32_t steps) { return steps * 72.0 / StepsPerInchAcross; }
double DownToPoints(int32_t steps) { return steps * 72.0 / StepsPerInchDown; }

struct PatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;
struct FaceDeleter {
    void operator()(cairo_font_face_t* f) const { cairo_font_face_destroy(f); }
};
using FacePtr = std::unique_ptr<cairo_font_face_t, FaceDeleter>;
struct ScaledDeleter {
    void operator()(cairo_scaled_font_t* f) const { cairo_scaled_font_destroy(f); }
};
using ScaledPtr = std::unique_ptr<cairo_scaled_font_t, ScaledDeleter>;

enum Variant { Regular, Bold, Italic, BoldItalic, VariantCount };

Variant VariantOf(const CellStyle& style) {
    if (style.Bold) return style.Italic ? BoldItalic : Bold;
    return style.Italic ? Italic : Regular;
}

PatternPtr MatchFont(int weight, int slant) {
    PatternPtr pattern(FcNameParse(reinterpret_cast<const FcChar8*>(FontFamily)));
    if (!pattern) return nullptr;
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, weight);
    FcPatternAddInteger(pattern.get(), FC_SLANT, slant);
    FcPatternAddInteger(pattern.get(), FC_SPACING, FC_MONO);
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    PatternPtr match(FcFontMatch(nullptr, pattern.get(), &result));
    if (!match || result != FcResultMatch) return nullptr;
    FcChar8* file = nullptr;
    if (FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch) return nullptr;
    return match;
}

cairo_status_t WriteToSink(void* closure, const unsigned char* data, unsigned int length) {
    auto& out = *static_cast<PageGroupBlanker*>(closure);
    return out.Write(std::string_view(reinterpret_cast<const char*>(data), length)) ? CAIRO_STATUS_SUCCESS
                                                                                    : CAIRO_STATUS_WRITE_ERROR;
}

// How far the ink of any character reaches past the printer's page: above
// the top of the head and below its height, and to either side of its cell.
struct InkReach {
    double Above = 0;
    double Below = 0;
    double Left = 0;
    double Right = 0;
};

// The pitches a cell is struck at, in steps: 10 and 12 characters an inch,
// condensed, and each of them doubled.
struct Pitch {
    int32_t Width;
    bool Doubled;
};
constexpr Pitch Pitches[] = {{36, false}, {30, false}, {21, false}, {18, false},
                             {72, true},  {60, true},  {42, true},  {36, true}};

}  // namespace

struct PdfPages::State {
    explicit State(WriteBytes write) : Out(std::move(write)) {}

    PageGroupBlanker Out;
    SheetSize Sheet;
    bool ExactSize = false;
    InkReach Reach;
    double PageScale = 1;
    struct Face {
        PatternPtr Pattern;
        FacePtr CairoFace;
        // Per code page 437 byte: the font's glyph and its advance at 1 point.
        std::array<unsigned long, 256> Glyph{};
        std::array<double, 256> Advance{};
        // Its ink at 1 point across: left and right of the glyph's origin, and
        // at the font's size, above and below the baseline.
        std::array<double, 256> InkLeft{};
        std::array<double, 256> InkRight{};
        std::array<double, 256> InkTop{};
        std::array<double, 256> InkBottom{};
    };
    std::array<Face, VariantCount> Faces;
    // Scaled fonts by variant and horizontal scale (a few pitches each).
    std::map<std::pair<int, int64_t>, ScaledPtr> Scaled;
    cairo_font_options_t* Options = nullptr;
    cairo_surface_t* Surface = nullptr;
    cairo_t* Cairo = nullptr;
    bool PageOpen = false;
    int Pages = 0;

    // Reused for each run of cells.
    std::vector<cairo_glyph_t> Glyphs;
    std::vector<cairo_text_cluster_t> Clusters;
    std::string Utf8;

    ~State() {
        if (Cairo) cairo_destroy(Cairo);
        if (Surface) cairo_surface_destroy(Surface);
        Scaled.clear();
        for (Face& face : Faces) {
            face.CairoFace.reset();
            face.Pattern.reset();
        }
        if (Options) cairo_font_options_destroy(Options);
        // cairo keeps the faces it has seen in caches of its own, which hold
        // fontconfig's patterns; both let them go only on request.
        cairo_debug_reset_static_data();
        FcFini();
    }

    cairo_scaled_font_t* ScaledFont(Variant variant, double xScale) {
        const auto key = std::make_pair(static_cast<int>(variant), static_cast<int64_t>(xScale * 1000 + 0.5));
        auto found = Scaled.find(key);
        if (found != Scaled.end()) return found->second.get();
        cairo_matrix_t font;
        cairo_matrix_t device;
        cairo_matrix_init(&font, xScale, 0, 0, EmPoints, 0, 0);
        cairo_matrix_init_scale(&device, PageScale, PageScale);
        ScaledPtr scaled(cairo_scaled_font_create(Faces[variant].CairoFace.get(), &font, &device, Options));
        cairo_scaled_font_t* raw = scaled.get();
        Scaled.emplace(key, std::move(scaled));
        return raw;
    }

    bool LoadFace(Variant variant, int weight, int slant, std::string& error) {
        Face& face = Faces[variant];
        face.Pattern = MatchFont(weight, slant);
        if (!face.Pattern) {
            error = std::string("no font found for \"") + FontFamily + "\" (install fonts-dejavu-core)";
            return false;
        }
        face.CairoFace.reset(cairo_ft_font_face_create_for_pattern(face.Pattern.get()));
        if (cairo_font_face_status(face.CairoFace.get()) != CAIRO_STATUS_SUCCESS) {
            error = "the font could not be loaded";
            return false;
        }
        cairo_scaled_font_t* unit = ScaledFont(variant, 1.0);
        for (int byte = 0x20; byte < 0x100; ++byte) {
            std::string utf8;
            AppendUtf8(utf8, Cp437(static_cast<uint8_t>(byte)).Unicode);
            cairo_glyph_t* glyphs = nullptr;
            int count = 0;
            if (cairo_scaled_font_text_to_glyphs(unit, 0, 0, utf8.data(), static_cast<int>(utf8.size()), &glyphs,
                                                 &count, nullptr, nullptr, nullptr) == CAIRO_STATUS_SUCCESS &&
                count >= 1) {
                face.Glyph[byte] = glyphs[0].index;
                cairo_text_extents_t extents;
                cairo_scaled_font_glyph_extents(unit, glyphs, 1, &extents);
                face.Advance[byte] = extents.x_advance;
                if (extents.width > 0 && extents.height > 0) {
                    face.InkLeft[byte] = extents.x_bearing;
                    face.InkRight[byte] = extents.x_bearing + extents.width;
                    face.InkTop[byte] = extents.y_bearing;
                    face.InkBottom[byte] = extents.y_bearing + extents.height;
                }
            }
            cairo_glyph_free(glyphs);
        }
        return true;
    }

    // Narrowed to fit its cell, never widened; double width is the
    // single-width character stretched to twice its width.
    static double XScale(const Face& face, double cellPoints, bool doubleWidth) {
        const double single = doubleWidth ? cellPoints / 2 : cellPoints;
        const double natural = face.Advance['M'] * EmPoints;
        const double xScale = natural > single ? EmPoints * single / natural : EmPoints;
        return doubleWidth ? 2 * xScale : xScale;
    }

    void MeasureInkReach() {
        for (const Face& face : Faces) {
            for (int byte = 0x21; byte < 0x100; ++byte) {
                Reach.Above = std::max(Reach.Above, -(BaselinePoints + face.InkTop[byte]));
                Reach.Below =
                    std::max(Reach.Below, BaselinePoints + face.InkBottom[byte] - DownToPoints(PrintHeadHeight));
                for (const Pitch& pitch : Pitches) {
                    const double cell = AcrossToPoints(pitch.Width);
                    const double xScale = XScale(face, cell, pitch.Doubled);
                    const double origin = (cell - face.Advance[byte] * xScale) / 2;
                    Reach.Left = std::max(Reach.Left, -(origin + face.InkLeft[byte] * xScale));
                    Reach.Right = std::max(Reach.Right, origin + face.InkRight[byte] * xScale - cell);
                }
            }
        }
    }

    // Where the printer's page of this length goes on the sheet.
    void PlacePage(int32_t length) {
        double scale = 1;
        double left;
        double top;
        if (ExactSize) {
            left = (Sheet.Width - AcrossToPoints(PrintLineWidth)) / 2 - AcrossToPoints(PrintSideMargin);
            top = 0;
        } else {
            const double inkLeft = AcrossToPoints(PrintSideMargin) - Reach.Left;
            const double inkWidth = AcrossToPoints(PrintLineWidth) + Reach.Left + Reach.Right;
            const double inkHeight = Reach.Above + DownToPoints(std::max(length, PrintHeadHeight)) + Reach.Below;
            scale = std::min({1.0, (Sheet.Width - 2 * SheetMarginPoints) / inkWidth,
                              (Sheet.Height - 2 * SheetMarginPoints) / inkHeight});
            left = (Sheet.Width - scale * inkWidth) / 2 - scale * inkLeft;
            top = SheetMarginPoints + scale * Reach.Above;
        }
        if (scale != PageScale) {
            Scaled.clear();
            PageScale = scale;
        }
        cairo_identity_matrix(Cairo);
        cairo_translate(Cairo, left, top);
        cairo_scale(Cairo, scale, scale);
    }

    // One run of cells of the same style and pitch, as one piece of text.
    void DrawRun(const PrintedCell* cells, size_t count, double top) {
        const CellStyle& style = cells[0].Style;
        const Variant variant = VariantOf(style);
        const Face& face = Faces[variant];
        const double cellPoints = AcrossToPoints(cells[0].Width);
        const double xScale = XScale(face, cellPoints, style.DoubleWidth);
        cairo_scaled_font_t* scaled = ScaledFont(variant, xScale);

        Glyphs.clear();
        Clusters.clear();
        Utf8.clear();
        const double baseline = top + BaselinePoints;
        for (size_t i = 0; i < count; ++i) {
            const PrintedCell& cell = cells[i];
            const double advance = face.Advance[cell.Byte] * xScale;
            const double x = AcrossToPoints(cell.Left) + (cellPoints - advance) / 2;
            Glyphs.push_back(cairo_glyph_t{face.Glyph[cell.Byte], x, baseline});
            const size_t before = Utf8.size();
            AppendUtf8(Utf8, Cp437(cell.Byte).Unicode);
            Clusters.push_back(cairo_text_cluster_t{static_cast<int>(Utf8.size() - before), 1});
        }
        cairo_set_scaled_font(Cairo, scaled);
        cairo_show_text_glyphs(Cairo, Utf8.data(), static_cast<int>(Utf8.size()), Glyphs.data(),
                               static_cast<int>(Glyphs.size()), Clusters.data(), static_cast<int>(Clusters.size()),
                               cairo_text_cluster_flags_t(0));
        if (style.Underline) {
            const double left = AcrossToPoints(cells[0].Left);
            const double right = AcrossToPoints(cells[count - 1].Left + cells[count - 1].Width);
            cairo_rectangle(Cairo, left, baseline + UnderlineOffset, right - left, UnderlineThickness);
            cairo_fill(Cairo);
        }
    }
};

PdfPages::PdfPages(std::unique_ptr<State> state) : state_(std::move(state)) {}

PdfPages::~PdfPages() = default;

std::unique_ptr<PdfPages> PdfPages::Open(WriteBytes write, SheetSize sheet, bool exactSize, std::string& error) {
    if (!FcInit()) {
        error = "fontconfig could not be started";
        return nullptr;
    }
    auto state = std::make_unique<State>(std::move(write));
    state->Sheet = sheet;
    state->ExactSize = exactSize;
    state->Options = cairo_font_options_create();
    // Outlines as the font has them: hinting would move glyphs off their cells.
    cairo_font_options_set_hint_style(state->Options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(state->Options, CAIRO_HINT_METRICS_OFF);
    if (!state->LoadFace(Regular, FC_WEIGHT_REGULAR, FC_SLANT_ROMAN, error) ||
        !state->LoadFace(Bold, FC_WEIGHT_BOLD, FC_SLANT_ROMAN, error) ||
        !state->LoadFace(Italic, FC_WEIGHT_REGULAR, FC_SLANT_OBLIQUE, error) ||
        !state->LoadFace(BoldItalic, FC_WEIGHT_BOLD, FC_SLANT_OBLIQUE, error)) {
        return nullptr;
    }
    state->MeasureInkReach();
    return std::unique_ptr<PdfPages>(new PdfPages(std::move(state)));
}

void PdfPages::BeginPage(const PageSize& size) {
    State& s = *state_;
    if (!s.Surface) {
        s.Surface = cairo_pdf_surface_create_for_stream(WriteToSink, &s.Out, s.Sheet.Width, s.Sheet.Height);
        cairo_pdf_surface_set_metadata(s.Surface, CAIRO_PDF_METADATA_CREATOR, VersionText("printout").c_str());
        s.Cairo = cairo_create(s.Surface);
    }
    s.PlacePage(size.Height);
    cairo_set_source_rgb(s.Cairo, 0, 0, 0);
    s.PageOpen = true;
}

void PdfPages::Line(const PrintedLine& line) {
    State& s = *state_;
    if (!s.PageOpen || line.Cells.empty()) return;
    const double top = DownToPoints(line.Top);
    const auto& cells = line.Cells;
    size_t start = 0;
    for (size_t i = 1; i <= cells.size(); ++i) {
        if (i == cells.size() || !(cells[i].Style == cells[start].Style) || cells[i].Width != cells[start].Width) {
            s.DrawRun(&cells[start], i - start, top);
            start = i;
        }
    }
}

void PdfPages::EndPage() {
    State& s = *state_;
    if (!s.PageOpen) return;
    cairo_show_page(s.Cairo);
    s.PageOpen = false;
    ++s.Pages;
}

bool PdfPages::Finish(std::string& error) {
    State& s = *state_;
    error.clear();
    if (!s.Surface) return false;
    EndPage();
    cairo_status_t status = cairo_status(s.Cairo);
    cairo_surface_finish(s.Surface);
    if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(s.Surface);
    if (!s.Out.Flush() && status == CAIRO_STATUS_SUCCESS) status = CAIRO_STATUS_WRITE_ERROR;
    if (status != CAIRO_STATUS_SUCCESS) {
        error = cairo_status_to_string(status);
        return false;
    }
    return true;
}

}  // namespace velmoria
