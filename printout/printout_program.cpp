#include "printout_program.hpp"

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "machine/program_about.hpp"
#include "pdf_pages.hpp"
#include "printer_model.hpp"
#include "text_pages.hpp"

namespace velmoria {

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// The output file is created with the first byte written, so that a run
// that prints nothing leaves no empty document behind.
class Output {
public:
    Output(const PrintoutOptions& options, std::FILE* standard)
        : path_(options.Output.empty() || options.Output == "-" ? "" : options.Output), standard_(standard) {}

    bool Write(std::string_view bytes) {
        if (failed_) return false;
        std::FILE* to = standard_;
        if (!path_.empty()) {
            if (!file_) {
                file_.reset(std::fopen(path_.c_str(), "wb"));
                if (!file_) return Fail();
            }
            to = file_.get();
        }
        if (std::fwrite(bytes.data(), 1, bytes.size(), to) != bytes.size()) return Fail();
        return true;
    }

    bool Close() {
        if (failed_) return false;
        std::FILE* to = path_.empty() ? standard_ : file_.get();
        if (to && std::fflush(to) != 0) return Fail();
        if (file_ && std::fclose(file_.release()) != 0) return Fail();
        return true;
    }

    std::string Name() const { return path_.empty() ? "standard output" : path_; }
    std::string Reason() const { return reason_; }

private:
    bool Fail() {
        if (!failed_) reason_ = std::strerror(errno);
        failed_ = true;
        return false;
    }

    std::string path_;
    std::FILE* standard_;
    FilePtr file_;
    bool failed_ = false;
    std::string reason_;
};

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
    case PrintoutOptions::Action::Help:
        std::fputs(PrintoutHelp().c_str(), streams.Out);
        return 0;
    case PrintoutOptions::Action::Version:
        std::fprintf(streams.Out, "%s\n", VersionText("printout").c_str());
        return 0;
    case PrintoutOptions::Action::Usage:
        std::fprintf(streams.Err, "printout: %s (printout --help shows the usage)\n", options.Problem.c_str());
        return 2;
    case PrintoutOptions::Action::Print:
        break;
    }
    if (!options.Text && options.Output.empty() && streams.OutIsTerminal) {
        std::fprintf(streams.Err,
                     "printout: will not write a PDF to the terminal; use -o FILE.pdf, a pipe (printout | lp) "
                     "or --text\n");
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

    Output output(options, streams.Out);
    const WriteBytes write = [&output](std::string_view bytes) { return output.Write(bytes); };
    std::string reason;
    bool readOk = true;
    bool written = true;
    bool nothing = false;
    if (options.Text) {
        TextPages pages(write);
        PrinterModel printer(pages, options.Paper);
        readOk = Feed(in, printer, reason);
        printer.Finish();
        written = pages.Good();
    } else {
        std::string fontProblem;
        auto pages = PdfPages::Open(write, fontProblem);
        if (!pages) {
            std::fprintf(streams.Err, "printout: %s\n", fontProblem.c_str());
            return 1;
        }
        PrinterModel printer(*pages, options.Paper);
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
    written = output.Close() && written;

    if (!readOk) {
        std::fprintf(streams.Err, "printout: cannot read %s: %s\n", inputName.c_str(), reason.c_str());
        return 1;
    }
    if (!written) {
        const std::string why = output.Reason().empty() ? "write error" : output.Reason();
        std::fprintf(streams.Err, "printout: cannot write %s: %s\n", output.Name().c_str(), why.c_str());
        return 1;
    }
    if (nothing) {
        std::fprintf(streams.Err, "printout: nothing to print: %s holds no printable character\n",
                     inputName.c_str());
        return 1;
    }
    return 0;
}

}  // namespace velmoria
