// inventory's catalogues through printout: piped straight into it as the
// printer command, and printed to a file that printout reads afterwards.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e_paths.hpp"
#include "shell_run.hpp"
#include "temp_tree.hpp"
#include "vterm_terminal.hpp"

using namespace velmoria;

namespace {

// clang-format off
bool HavePoppler() { return std::system("command -v pdftotext >/dev/null 2>&1 && command -v pdfinfo >/dev/null 2>&1") == 0; }
// clang-format on

// Two small drives, "first" with a folder in it.
void MakeTwoDrives(const TempTree& temp) {
    temp.File("first/readme.txt", std::string(12, 'x'));
    temp.File("first/games/chess.exe", std::string(3000, 'x'));
    temp.File("second/data.dat", std::string(7, 'x'));
}

// Catalogues of the drives in one run, the printer going where lpt1 says.
void CatalogueDrives(const TempTree& temp, const std::string& lpt1, const std::string& drives,
                     const std::vector<std::string>& letters, const std::vector<std::string>& env = {}) {
    VtermTerminal term;
    std::vector<std::string> environment = {"DOS_LPT1=" + lpt1, "DOS_DRIVES=" + drives};
    environment.insert(environment.end(), env.begin(), env.end());
    ASSERT_TRUE(term.Start({.Path = ProgramPath("inventory"), .Env = environment, .Cwd = temp.Root()})) << term.Error();
    for (const std::string& drive : letters) {
        ASSERT_TRUE(term.WaitUntil([&] { return term.ScreenText().find("Enter Drive:") != std::string::npos; }));
        term.SendText(drive);
        ASSERT_TRUE(term.WaitForText("Enter Title:")) << term.ScreenText();
        term.SendText("disk " + drive);
        term.SendKey(NamedKey::Enter);
    }
    // The prompt once more after the last catalogue.
    ASSERT_TRUE(term.WaitUntil([&] {
        const std::string screen = term.ScreenText();
        size_t prompts = 0;
        for (auto at = screen.find("Enter Drive:"); at != std::string::npos; at = screen.find("Enter Drive:", at + 1))
            ++prompts;
        return prompts == letters.size() + 1;
    })) << term.ScreenText();
    term.SendKey(NamedKey::Escape);
    const auto end = term.WaitExit();
    ASSERT_TRUE(end) << term.ScreenText();
    EXPECT_EQ(Describe(*end), "exit 0");
}

void CatalogueTwoDrives(const TempTree& temp, const std::string& lpt1) {
    CatalogueDrives(temp, lpt1, "D=" + temp.Path("first") + ";E=" + temp.Path("second"), {"d", "e"});
}

void ExpectCatalogues(const std::string& pdf) {
    EXPECT_NE(Shell("pdfinfo '" + pdf + "'").find("Pages:           2"), std::string::npos);
    // At the printer's own size on letter, one text column is one condensed
    // cell: the frame comes back with every column in place, after the
    // quarter-inch margin.
    const std::string text = Shell("pdftotext -layout -fixed 4.2 '" + pdf + "' -");
    const std::string border = "    +" + std::string(87, '-') + "+";
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    size_t borders = 0;
    for (const std::string& line : lines) borders += line == border || line == "\f" + border;
    EXPECT_EQ(borders, 4u) << text;
    EXPECT_NE(text.find("    |  DISK D "), std::string::npos) << text;
    EXPECT_NE(text.find("    |  DISK E "), std::string::npos) << text;
    EXPECT_NE(text.find("\n    |  GAMES" + std::string(80, ' ') + "|\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n    |   CHESS.EXE      3000" + std::string(65, ' ') + "|\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n    |   DATA.DAT          7" + std::string(65, ' ') + "|\n"), std::string::npos) << text;
}

TEST(PrintoutEndToEnd, InventoryPipedIntoPrintout) {
    if (!HavePoppler()) GTEST_SKIP() << "poppler-utils is not installed (scripts/test.sh installs it)";
    TempTree temp;
    MakeTwoDrives(temp);
    const std::string pdf = temp.Path("x.pdf");
    // inventory waits for its printer command: the document is complete
    // when it has ended.
    CatalogueTwoDrives(temp, "|'" + ProgramPath("printout") + "' --paper letter --actual-size -o '" + pdf + "'");
    ExpectCatalogues(pdf);
}

TEST(PrintoutEndToEnd, PrinterFileReadAfterwards) {
    if (!HavePoppler()) GTEST_SKIP() << "poppler-utils is not installed (scripts/test.sh installs it)";
    TempTree temp;
    MakeTwoDrives(temp);
    const std::string printer = temp.Path("LPT1.PRN");
    CatalogueTwoDrives(temp, printer);
    const std::string pdf = temp.Path("x.pdf");
    ASSERT_EQ(std::system(
                  ("'" + ProgramPath("printout") + "' --paper letter --actual-size -o '" + pdf + "' '" + printer + "'")
                      .c_str()),
              0);
    ExpectCatalogues(pdf);
    const std::string text = Shell("'" + ProgramPath("printout") + "' --text '" + printer + "'");
    EXPECT_NE(text.find("\n|   CHESS.EXE      3000"), std::string::npos) << text;
    EXPECT_NE(text.find("\f\n"), std::string::npos);
}

}  // namespace

namespace {

std::string Squeezed(const std::string& line) {
    std::string out;
    std::istringstream words(line);
    for (std::string word; words >> word;) out += (out.empty() ? "" : " ") + word;
    return out;
}

// The text's lines, blanks squeezed; the free space, which changes from
// one catalogue to the next, left out.
std::vector<std::string> TextLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        line = Squeezed(line);
        // The figure and its unit letter (K, M, G, ...) before " Free".
        const auto free = line.find(" Free");
        if (free != std::string::npos && free > 0) {
            const auto start = line.rfind(' ', free - 1) + 1;
            line.erase(start, free - start);
        }
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

// A print server of its own: cupsd on a configuration, spool and socket in
// a temporary tree, with one cups-pdf queue writing into that tree. cups-pdf
// reads its settings only from /etc/cups, so the queue's own settings file
// is there while the server runs. The server is stopped by its PID.
class PrivateCups {
public:
    PrivateCups(const TempTree& temp) : temp_(temp), queue_("velmoria-" + std::to_string(getpid())) {
        // The filters run as the user lp, who must reach the spool.
        chmod(temp.Root().c_str(), 0711);
        for (const char* dir : {"conf/ppd", "spool/tmp", "cache", "state", "log", "out"}) temp.Dir(dir);
        chmod(temp.Path("out").c_str(), 0755);
        temp.File("conf/cupsd.conf", "Listen " + Socket() +
                                         "\nLogLevel warn\nBrowsing No\nBrowseLocalProtocols none\n"
                                         "DefaultAuthType None\nWebInterface No\n"
                                         "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                         "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n"
                                         "</Policy>\n");
        temp.File("conf/cups-files.conf",
                  "ServerRoot " + temp.Path("conf") + "\nRequestRoot " + temp.Path("spool") + "\nTempDir " +
                      temp.Path("spool/tmp") + "\nCacheDir " + temp.Path("cache") + "\nStateDir " + temp.Path("state") +
                      "\nErrorLog " + temp.Path("log/error_log") + "\nAccessLog " + temp.Path("log/access_log") +
                      "\nPageLog " + temp.Path("log/page_log") + "\nFileDevice No\nSandboxing Relaxed\n");
        std::ofstream(PdfSettings()) << "Out " << temp.Path("out") << "\nAnonDirName " << temp.Path("out") << "\nSpool "
                                     << temp.Path("spool/pdf") << "\nLog " << temp.Path("log") << "\nUserUMask 0022\n";
        const std::string conf = temp.Path("conf/cupsd.conf");
        const std::string files = temp.Path("conf/cups-files.conf");
        const char* argv[] = {"cupsd", "-f", "-c", conf.c_str(), "-s", files.c_str(), nullptr};
        if (posix_spawn(&pid_, "/usr/sbin/cupsd", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) pid_ = -1;
    }

    ~PrivateCups() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (waitpid(pid_, &status, WNOHANG) == 0) {
                if (std::chrono::steady_clock::now() > deadline) {
                    kill(pid_, SIGKILL);
                    waitpid(pid_, &status, 0);
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        std::remove(PdfSettings().c_str());
    }

    // The server answers and the queue takes jobs.
    bool Start(std::string& error) {
        if (pid_ <= 0) {
            error = "cupsd could not be started";
            return false;
        }
        for (int i = 0; i < 200 && Shell(Client("lpstat") + " -r 2>&1").find("scheduler is running") != 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        error = Shell(Client("lpadmin") + " -p " + queue_ + " -E -v cups-pdf:/" + queue_ +
                      " -P /usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd 2>&1 | grep -v deprecated");
        return error.empty();
    }

    // True when the queue has done its jobs, within the time given.
    bool WaitUntilDone(int seconds) const {
        for (int i = 0; i < seconds * 10; ++i) {
            if (Shell(Client("lpstat") + " -o " + queue_ + " 2>&1").empty() &&
                !Shell("ls '" + temp_.Path("out") + "'").empty())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    std::string Socket() const { return temp_.Path("cups.sock"); }
    const std::string& Queue() const { return queue_; }
    std::string ErrorLog() const { return temp_.Read("log/error_log"); }

private:
    std::string Client(const std::string& command) const { return "CUPS_SERVER='" + Socket() + "' " + command; }
    std::string PdfSettings() const { return "/etc/cups/cups-pdf-" + queue_ + ".conf"; }

    const TempTree& temp_;
    std::string queue_;
    pid_t pid_ = -1;
};

// Pages in the PDF, by pdfinfo.
int PageCount(const std::string& pdf) {
    const std::string info = Shell("pdfinfo '" + pdf + "'");
    const auto at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
}

}  // namespace

// A catalogue printed as the README says, through a real print server: the
// queue's PDF keeps the text and the font, every line, and the margin.
TEST(PrintoutEndToEnd, ThroughAPrintServerTheTextStaysText) {
    if (geteuid() != 0) GTEST_SKIP() << "a print server of the test's own runs only as root";
    if (access("/usr/sbin/cupsd", X_OK) != 0 || access("/usr/lib/cups/backend/cups-pdf", F_OK) != 0 || !HavePoppler())
        GTEST_SKIP()
            << "cups, printer-driver-cups-pdf and poppler-utils are not installed (scripts/test.sh installs them)";
    TempTree temp;
    // Three folders of 120 files: a catalogue of two pages.
    for (const char* folder : {"alpha", "beta", "gamma"}) {
        for (int i = 0; i < 120; ++i) temp.File(std::string("disk/") + folder + "/f" + std::to_string(i) + ".dat", "x");
    }
    PrivateCups cups(temp);
    std::string error;
    ASSERT_TRUE(cups.Start(error)) << error << cups.ErrorLog();

    const std::vector<std::string> env = {"CUPS_SERVER=" + cups.Socket(), "PAPERSIZE=a4"};
    CatalogueDrives(temp, "|'" + ProgramPath("printout") + "' | lp -d " + cups.Queue(), "D=" + temp.Path("disk"), {"d"},
                    env);
    ASSERT_TRUE(cups.WaitUntilDone(40)) << cups.ErrorLog();
    const std::string pdf = temp.Path("out/") + Shell("ls '" + temp.Path("out") + "' | head -n 1");
    const std::string printed = pdf.substr(0, pdf.size() - 1);

    // The same catalogue into a file, for the lines it holds.
    CatalogueDrives(temp, temp.Path("LPT1.PRN"), "D=" + temp.Path("disk"), {"d"});
    const std::vector<std::string> expected =
        TextLines(Shell("'" + ProgramPath("printout") + "' --text '" + temp.Path("LPT1.PRN") + "'"));
    ASSERT_GT(expected.size(), 90u);
    EXPECT_EQ(TextLines(Shell("pdftotext -layout '" + printed + "' -")), expected);
    EXPECT_EQ(PageCount(printed), 2);
    EXPECT_NE(Shell("pdfinfo '" + printed + "'").find("595 x 842 pts (A4)"), std::string::npos);

    // The font is embedded, and no page became a picture.
    const std::string fonts = Shell("pdffonts '" + printed + "'");
    EXPECT_NE(fonts.find("DejaVuSansMono"), std::string::npos) << fonts;
    EXPECT_NE(fonts.find(" yes yes "), std::string::npos) << fonts;
    EXPECT_EQ(TextLines(Shell("pdfimages -list '" + printed + "'")).size(), 2u);

    // No ink within 5 mm of an edge: at 72 pixels an inch, 14 pixels.
    ASSERT_EQ(Shell("pdftoppm -mono -r 72 '" + printed + "' '" + temp.Path("page") + "'"), "");
    for (const char* page : {"page-1.pbm", "page-2.pbm"}) {
        const std::string pbm = temp.Read(page);
        std::istringstream header(pbm);
        std::string magic;
        int width = 0;
        int height = 0;
        header >> magic >> width >> height;
        ASSERT_EQ(magic, "P4") << page;
        const std::string bits = pbm.substr(static_cast<size_t>(header.tellg()) + 1);
        const int stride = (width + 7) / 8;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const bool ink = (static_cast<unsigned char>(bits[y * stride + x / 8]) >> (7 - x % 8)) & 1;
                const bool edge = x < 14 || y < 14 || x >= width - 14 || y >= height - 14;
                if (ink && edge) {
                    ADD_FAILURE() << page << ": ink at " << x << "," << y;
                    return;
                }
            }
        }
    }
}
