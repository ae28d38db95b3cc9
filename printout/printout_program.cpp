#include "printout_program.hpp"

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "machine/program_about.hpp"
#include "output_file.hpp"
#include "pdf_pages.hpp"
#include "printer_model.hpp"
#include "text_pages.hpp"

namespace velmoria {

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// False, with the reason set, when the input could not be read to its end.
bool Feed(std::FILE* in, PrinterModel& printer, std::string& reason) {
    std::string block(1 << 16, '\0');
    for (;;) {
        const size_t got = std::fread(block.data(), 1, block.size(), in);
        if (got > 0) printer.Feed(std::string_view(block.data(), got));
        if (got < block.size()) {
            if (std::ferror(in)) {
                reason = std::strerror(errno);
                return false;
            }
            return true;
        }
    }
}

}  // namespace

int RunPrintout(const PrintoutOptions& options, const PrintoutStreams& streams) {
    switch (options.What) {
        case PrintoutOptions::Action::Help: std::fputs(PrintoutHelp().c_str(), streams.Out); return 0;
        case PrintoutOptions::Action::Version:
            std::fprintf(streams.Out, "%s\n", VersionText("printout").c_str());
            return 0;
        case PrintoutOptions::Action::Usage:
            std::fprintf(streams.Err, "printout: %s (printout --help shows the usage)\n", options.Problem.c_str());
            return 2;
        case PrintoutOptions::Action::Print: break;
    }
    if (!options.Text && options.Output.empty() && streams.OutIsTerminal) {
        std::fprintf(streams.Err,
                     "printout: will not write a PDF to the terminal; use -o FILE.pdf, a pipe (printout | lp) "
                     "or --text\n");
        return 1;
    }

    SheetSize paper = options.Paper;
    std::string problem;
    // Text pages need a sheet only to end where it does.
    const bool sheetNeeded = !options.Text || options.ExactSize;
    if (!options.PaperNamed && sheetNeeded && !SystemPaperSize(paper, problem)) {
        std::fprintf(streams.Err, "printout: %s\n", problem.c_str());
        return 1;
    }
    // Scaled to fit, any sheet takes the printer's line; at its own size,
    // what does not fit across would be lost.
    if (options.ExactSize && paper.Width < PrintLineWidth * 72.0 / StepsPerInchAcross) {
        std::fprintf(streams.Err,
                     "printout: at --actual-size the printer's 8-inch line does not fit across a sheet %.2f inches "
                     "wide\n",
                     paper.Width / 72);
        return 1;
    }

    const bool namedInput = !options.Input.empty() && options.Input != "-";
    const std::string inputName = namedInput ? options.Input : "standard input";
    FilePtr opened;
    std::FILE* in = streams.In;
    if (namedInput) {
        opened.reset(std::fopen(options.Input.c_str(), "rb"));
        if (!opened) {
            std::fprintf(streams.Err, "printout: cannot open %s: %s\n", inputName.c_str(), std::strerror(errno));
            return 1;
        }
        in = opened.get();
    }
    const bool namedOutput = !options.Output.empty() && options.Output != "-";
    if (namedOutput ? IsSameRegularFile(fileno(in), options.Output)
                    : IsSameRegularFile(fileno(in), fileno(streams.Out))) {
        std::fprintf(streams.Err, "printout: %s is the input %s; the pages must go elsewhere\n",
                     namedOutput ? options.Output.c_str() : "standard output", inputName.c_str());
        return 1;
    }

    OutputFile output(namedOutput ? options.Output : "", streams.Out);
    const WriteBytes write = [&output](std::string_view bytes) { return output.Write(bytes); };
    // At the printer's own size a page also ends where its sheet does.
    const int32_t sheetLength = options.ExactSize ? static_cast<int32_t>(paper.Height * StepsPerInchDown / 72) : 0;
    std::string reason;
    bool readOk = true;
    bool written = true;
    bool nothing = false;
    if (options.Text) {
        TextPages pages(write);
        PrinterModel printer(pages, sheetLength);
        readOk = Feed(in, printer, reason);
        printer.Finish();
        written = pages.Good();
        nothing = pages.Empty();
    } else {
        std::string fontProblem;
        auto pages = PdfPages::Open(write, paper, options.ExactSize, fontProblem);
        if (!pages) {
            std::fprintf(streams.Err, "printout: %s\n", fontProblem.c_str());
            return 1;
        }
        PrinterModel printer(*pages, sheetLength);
        readOk = Feed(in, printer, reason);
        printer.Finish();
        std::string pdfProblem;
        if (!pages->Finish(pdfProblem)) {
            if (pdfProblem.empty()) {
                nothing = true;
            } else {
                written = false;
            }
        }
    }

    // A file is put in place only whole: after a read error it is dropped.
    if (!readOk) {
        std::fprintf(streams.Err, "printout: cannot read %s: %s\n", inputName.c_str(), reason.c_str());
        return 1;
    }
    written = written && output.Complete();
    if (!written) {
        const std::string why = output.Reason().empty() ? "write error" : output.Reason();
        std::fprintf(streams.Err, "printout: cannot write %s: %s\n", output.Name().c_str(), why.c_str());
        return 1;
    }
    if (nothing) {
        std::fprintf(streams.Err, "printout: nothing to print: %s holds no printable character\n", inputName.c_str());
        return 1;
    }
    return 0;
}

}  // namespace velmoria
