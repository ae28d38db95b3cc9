// The restricted menu as an ordinary user's login shell, in a folder that
// root owns: what it refuses, what reaches a program and how it ends.
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "e2e_paths.hpp"
#include "temp_tree.hpp"
#include "vterm_terminal.hpp"

using namespace velmoria;

namespace {

struct Account {
    uid_t Uid;
    gid_t Gid;
};

// Only root can make the account and give the folder to root.
std::optional<Account> KioskAccount() {
    constexpr const char* Name = "velmoria-test-kiosk";
    if (geteuid() != 0) return std::nullopt;
    if (getpwnam(Name) == nullptr && std::system("cd / && useradd -M -N velmoria-test-kiosk >/dev/null 2>&1") != 0) {
        return std::nullopt;
    }
    const passwd* user = getpwnam(Name);
    if (user == nullptr) return std::nullopt;
    return Account{user->pw_uid, user->pw_gid};
}

constexpr const char* NoAccount = "needs root to make the account and a folder it may not write";

// kiosk/ is the account's home: root's, with a menu, a program that shows
// what it was given, a listed subdirectory and one the account may write.
// out/ is the account's own, where a command that got through would write.
class Kiosk : public TempTree {
public:
    explicit Kiosk(Account account) : account_(account) {
        chmod(Root().c_str(), 0755);
        File("kiosk/MENU.SYS",
             "Kiosk\r\n"
             "SHOW.BAT\r\np\r\nShow what it got\r\n\r\n\r\n"
             "SUB\r\nd\r\nThe subdirectory\r\n\r\n\r\n"
             "OPEN\r\nd\r\nA folder the account may write\r\n\r\n\r\n");
        File("kiosk/SHOW.BAT", "#!/bin/sh\necho \"args: $*\"\necho \"shell: $SHELL\"\n", 0755);
        File("kiosk/SUB/MENU.SYS", "Sub\r\nINNER.BAT\r\np\r\nInside the subdirectory\r\n\r\n\r\n");
        File("kiosk/SUB/INNER.BAT", "#!/bin/sh\necho inner\n", 0755);
        File("kiosk/OPEN/MENU.SYS", "Open\r\n");
        chmod(Path("kiosk/OPEN").c_str(), 0777);
        Dir("out");
        EXPECT_EQ(chown(Path("out").c_str(), account.Uid, account.Gid), 0);
        Dir("bin");
        Link("bin/rmenu", ProgramPath("menu"));
        Link("bin/-rmenu", ProgramPath("menu"));
    }

    // The menu started as the account in kiosk/, by the name given (the
    // link's, or menu with args).
    SpawnOptions AsAccount(const std::string& program, std::vector<std::string> args = {}) const {
        std::vector<std::string> all{"--reuid=" + std::to_string(account_.Uid),
                                     "--regid=" + std::to_string(account_.Gid), "--clear-groups", "--", program};
        all.insert(all.end(), args.begin(), args.end());
        return SpawnOptions{.Path = "/usr/bin/setpriv",
                            .Args = all,
                            // Both would lead it elsewhere, were they heeded.
                            .Env = {"DOS_DRIVES=C=/", "COMSPEC=/bin/sh", "SHELL=/bin/bash"},
                            .Cwd = Path("kiosk"),
                            .StderrPath = Path("stderr")};
    }

private:
    Account account_;
};

bool MenuShown(VtermTerminal& term) { return term.WaitForText("F10:exit to DOS", 10000) && term.WaitStable(200); }

std::string Row(const VtermTerminal& term, int row) {
    const std::string screen = term.ScreenText();
    std::size_t begin = 0;
    for (int r = 1; r < row && begin != std::string::npos; ++r) {
        begin = screen.find('\n', begin);
        if (begin != std::string::npos) ++begin;
    }
    if (begin == std::string::npos) return {};
    return screen.substr(begin, screen.find('\n', begin) - begin);
}

void ExpectCleanEnd(VtermTerminal& term, const std::string& code = "exit 0") {
    const auto end = term.WaitExit(5000);
    ASSERT_TRUE(end) << term.ScreenText();
    EXPECT_EQ(Describe(*end), code);
    EXPECT_TRUE(SameModes(term.ModesBefore(), term.ModesNow()))
        << DescribeModeDifference(term.ModesBefore(), term.ModesNow());
    EXPECT_FALSE(term.AltScreen());
    EXPECT_TRUE(term.CursorVisible());
}

TEST(RestrictedMenu, OnlyWhatIsListedRunsAndOnlyAsPlainWords) {
    const std::optional<Account> account = KioskAccount();
    if (!account) GTEST_SKIP() << NoAccount;
    Kiosk kiosk(*account);
    VtermTerminal term;
    ASSERT_TRUE(term.Start(kiosk.AsAccount(kiosk.Path("bin/rmenu")))) << term.Error();
    ASSERT_TRUE(MenuShown(term)) << term.ScreenText();
    EXPECT_NE(term.ScreenText().find("Show what it got"), std::string::npos) << term.ScreenText();

    // Neither the editors nor the drive question: a notice until the next key.
    for (NamedKey key : {NamedKey::F3, NamedKey::F4, NamedKey::F8}) {
        term.SendKey(key);
        ASSERT_TRUE(term.WaitForText("Not available in a restricted menu")) << term.ScreenText();
        term.SendKey(NamedKey::Home);
        ASSERT_TRUE(term.WaitUntil([&] { return Row(term, 25).find("Not available") == std::string::npos; }))
            << term.ScreenText();
        EXPECT_EQ(term.ScreenText().find("Enter Drive"), std::string::npos);
        EXPECT_NE(term.ScreenText().find("Show what it got"), std::string::npos) << term.ScreenText();
    }
    EXPECT_FALSE(kiosk.Exists("kiosk/MENU.BAK"));

    // What the interpreter would act on runs nothing at all.
    for (const char* typed : {"x | touch ../out/piped", "x > ../out/written", "x < MENU.SYS"}) {
        term.SendKey(NamedKey::Enter);
        ASSERT_TRUE(term.WaitForText("Enter Parameters >")) << term.ScreenText();
        term.SendText(typed);
        term.SendKey(NamedKey::Enter);
        ASSERT_TRUE(term.WaitForText("are not accepted here")) << typed << "\n" << term.ScreenText();
        EXPECT_EQ(term.ScreenText().find("args:"), std::string::npos) << typed;
        term.SendKey(NamedKey::Home);
        ASSERT_TRUE(term.WaitUntil([&] { return Row(term, 25).find("not accepted") == std::string::npos; }));
    }
    EXPECT_FALSE(kiosk.Exists("out/piped"));
    EXPECT_FALSE(kiosk.Exists("out/written"));

    term.SendKey(NamedKey::Enter);
    ASSERT_TRUE(term.WaitForText("Enter Parameters >")) << term.ScreenText();
    term.SendText("one two");
    term.SendKey(NamedKey::Enter);
    ASSERT_TRUE(term.WaitForText("Press any key to continue...")) << term.ScreenText();
    EXPECT_NE(term.ScreenText().find("args: one two"), std::string::npos) << term.ScreenText();
    EXPECT_NE(term.ScreenText().find("shell: /usr/sbin/nologin"), std::string::npos) << term.ScreenText();
    term.SendChar(U'k');
    ASSERT_TRUE(MenuShown(term)) << term.ScreenText();

    // A listed subdirectory is entered and ESC comes back; one the account
    // may write is not entered.
    term.SendKey(NamedKey::Down);
    term.SendKey(NamedKey::Enter);
    ASSERT_TRUE(term.WaitForText("Inside the subdirectory")) << term.ScreenText();
    term.SendKey(NamedKey::Escape);
    ASSERT_TRUE(term.WaitForText("Show what it got")) << term.ScreenText();
    ASSERT_TRUE(term.WaitStable(200));
    term.SendKey(NamedKey::Down);
    term.SendKey(NamedKey::Down);
    term.SendKey(NamedKey::Enter);
    ASSERT_TRUE(term.WaitForText("OPEN is writable")) << term.ScreenText();
    EXPECT_NE(term.ScreenText().find("Kiosk"), std::string::npos) << term.ScreenText();

    // ESC at the start ends the session.
    term.SendKey(NamedKey::Escape);
    ExpectCleanEnd(term);
}

// The login shell's name, and menu told to be restricted, are the same
// program; ssh's "run this command" is refused before anything is shown.
TEST(RestrictedMenu, StartsByEveryName) {
    const std::optional<Account> account = KioskAccount();
    if (!account) GTEST_SKIP() << NoAccount;
    Kiosk kiosk(*account);
    for (const auto& [program, args] : {std::pair<std::string, std::vector<std::string>>{kiosk.Path("bin/-rmenu"), {}},
                                        {ProgramPath("menu"), {"--restricted"}}}) {
        VtermTerminal term;
        ASSERT_TRUE(term.Start(kiosk.AsAccount(program, args))) << term.Error();
        ASSERT_TRUE(MenuShown(term)) << program << "\n" << term.ScreenText();
        term.SendKey(NamedKey::F4);
        ASSERT_TRUE(term.WaitForText("Not available in a restricted menu")) << program << "\n" << term.ScreenText();
        term.SendKey(NamedKey::F10);
        ExpectCleanEnd(term);
    }
    VtermTerminal term;
    ASSERT_TRUE(term.Start(kiosk.AsAccount(kiosk.Path("bin/-rmenu"), {"-c", "touch ../out/ran"}))) << term.Error();
    const auto end = term.WaitExit(5000);
    ASSERT_TRUE(end);
    EXPECT_EQ(Describe(*end), "exit 1");
    EXPECT_FALSE(kiosk.Exists("out/ran"));
}

// Hang-up, a terminating signal and Ctrl-C each end the session with the
// terminal as it was.
TEST(RestrictedMenu, EndsOnSignalsWithTheTerminalRestored) {
    const std::optional<Account> account = KioskAccount();
    if (!account) GTEST_SKIP() << NoAccount;
    Kiosk kiosk(*account);
    for (int signal : {SIGHUP, SIGTERM, 0}) {
        VtermTerminal term;
        ASSERT_TRUE(term.Start(kiosk.AsAccount(kiosk.Path("bin/rmenu")))) << term.Error();
        ASSERT_TRUE(MenuShown(term)) << term.ScreenText();
        if (signal == 0) {
            term.SendChar(U'c', Ctrl);
        } else {
            ASSERT_TRUE(term.SendSignal(signal));
        }
        const auto end = term.WaitExit(5000);
        ASSERT_TRUE(end) << "signal " << signal << "\n" << term.ScreenText();
        EXPECT_TRUE(SameModes(term.ModesBefore(), term.ModesNow()))
            << DescribeModeDifference(term.ModesBefore(), term.ModesNow());
        EXPECT_FALSE(term.AltScreen());
    }
}

// Anything the account could change, or a folder without its list, stops
// the start with exit 1 and names what is wrong.
TEST(RestrictedMenu, RefusesToStartWhereTheAccountCouldChangeWhatRuns) {
    const std::optional<Account> account = KioskAccount();
    if (!account) GTEST_SKIP() << NoAccount;
    struct Case {
        const char* What;
        std::function<void(Kiosk&)> Spoil;
        std::string Named;  // below the tree's root
    };
    const Case cases[] = {
        {"start folder writable", [](Kiosk& k) { chmod(k.Path("kiosk").c_str(), 0777); }, "kiosk is writable"},
        {"MENU.SYS the account's",
         [a = *account](Kiosk& k) { EXPECT_EQ(chown(k.Path("kiosk/MENU.SYS").c_str(), a.Uid, a.Gid), 0); },
         "kiosk/MENU.SYS"},
        {"program writable", [](Kiosk& k) { chmod(k.Path("kiosk/SHOW.BAT").c_str(), 0777); },
         "kiosk/SHOW.BAT is writable"},
        {"program a link in the account's folder",
         [](Kiosk& k) {
             k.File("out/real.sh", "#!/bin/sh\n", 0755);
             unlink(k.Path("kiosk/SHOW.BAT").c_str());
             k.Link("kiosk/SHOW.BAT", k.Path("out/real.sh"));
         },
         "out is writable"},
        {"no MENU.SYS", [](Kiosk& k) { unlink(k.Path("kiosk/MENU.SYS").c_str()); }, "no C:\\MENU.SYS"},
    };
    for (const Case& c : cases) {
        Kiosk kiosk(*account);
        c.Spoil(kiosk);
        VtermTerminal term;
        ASSERT_TRUE(term.Start(kiosk.AsAccount(kiosk.Path("bin/rmenu")))) << term.Error();
        const auto end = term.WaitExit(5000);
        ASSERT_TRUE(end) << c.What << "\n" << term.ScreenText();
        EXPECT_EQ(Describe(*end), "exit 1") << c.What;
        const std::string said = kiosk.Read("stderr");
        EXPECT_NE(said.find(c.Named), std::string::npos) << c.What << ": " << said;
        EXPECT_FALSE(term.AltScreen()) << c.What;
    }
}

}  // namespace
