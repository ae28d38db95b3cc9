#include "program_harness.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

#include "machine/program_exit.hpp"

namespace velmoria {

namespace {

constexpr int ScriptEndCode = 201;

void Put(std::string& out, const void* data, std::size_t size) { out.append(static_cast<const char*>(data), size); }

void PutString(std::string& out, std::string_view text) {
    const uint64_t size = text.size();
    Put(out, &size, sizeof size);
    out.append(text);
}

void PutScreen(std::string& out, const Screen& screen) { Put(out, screen.data(), sizeof(Screen)); }

struct Reader {
    const std::string& in;
    std::size_t at = 0;
    void Get(void* data, std::size_t size) {
        if (at + size > in.size()) {
            std::memset(data, 0, size);
            at = in.size();
            return;
        }
        std::memcpy(data, in.data() + at, size);
        at += size;
    }
    std::string GetString() {
        uint64_t size = 0;
        Get(&size, sizeof size);
        std::string text(in, at, static_cast<std::size_t>(size));
        at += text.size();
        return text;
    }
};

void WriteAll(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace

ProgramRun RunProgram(const KeyScript& keys, const ProgramBody& body, HarnessOptions options) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        alarm(options.TimeoutSeconds);
        HeadlessBackend backend(keys, options.VideoMode, options.InitialAttribute);
        bool scriptEnded = false;
        backend.OnScriptEnd = [&] {
            scriptEnded = true;
            ExitProgram(ScriptEndCode);
        };
        AddExitHook([&, fd = fds[1]](int code, std::string_view lastWords) {
            std::string out;
            const int32_t exitCode = code;
            const uint8_t ended = scriptEnded ? 1 : 0;
            Put(out, &exitCode, sizeof exitCode);
            Put(out, &ended, sizeof ended);
            PutString(out, lastWords);
            PutScreen(out, backend.Presented());
            const uint64_t count = backend.Snapshots().size();
            Put(out, &count, sizeof count);
            for (const Screen& s : backend.Snapshots()) PutScreen(out, s);
            PutString(out, backend.Transcript());
            const int32_t cursor[3] = {backend.CursorColumn(), backend.CursorRow(), backend.CursorVisible() ? 1 : 0};
            Put(out, cursor, sizeof cursor);
            std::vector<ScreenFocus> foci = backend.SnapshotFoci();
            foci.push_back(backend.Focus());
            const uint64_t focusCount = foci.size();
            Put(out, &focusCount, sizeof focusCount);
            Put(out, foci.data(), foci.size() * sizeof(ScreenFocus));
            WriteAll(fd, out);
            close(fd);
            _exit(code);
        });
        // Ended as on the terminal: through the one exit routine, with the
        // console still there to flush its last writes.
        Console console(backend, options.Mode);
        ExitProgram(body(console, backend));
    }
    close(fds[1]);
    std::string data;
    char chunk[65536];
    for (;;) {
        const ssize_t n = read(fds[0], chunk, sizeof chunk);
        if (n <= 0) break;
        data.append(chunk, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);

    ProgramRun run;
    Reader reader{data};
    int32_t exitCode = -1;
    uint8_t ended = 0;
    reader.Get(&exitCode, sizeof exitCode);
    reader.Get(&ended, sizeof ended);
    run.LastWords = reader.GetString();
    reader.Get(run.Final.data(), sizeof(Screen));
    uint64_t count = 0;
    reader.Get(&count, sizeof count);
    for (uint64_t i = 0; i < count && reader.at < data.size(); ++i) {
        run.Snapshots.emplace_back();
        reader.Get(run.Snapshots.back().data(), sizeof(Screen));
    }
    run.Transcript = reader.GetString();
    int32_t cursor[3] = {0, 0, 0};
    reader.Get(cursor, sizeof cursor);
    run.CursorColumn = cursor[0];
    run.CursorRow = cursor[1];
    run.CursorVisible = cursor[2] != 0;
    uint64_t focusCount = 0;
    reader.Get(&focusCount, sizeof focusCount);
    for (uint64_t i = 0; i < focusCount && reader.at < data.size(); ++i) {
        run.SnapshotFoci.emplace_back();
        reader.Get(&run.SnapshotFoci.back(), sizeof(ScreenFocus));
    }
    if (!run.SnapshotFoci.empty()) {
        run.Focus = run.SnapshotFoci.back();
        run.SnapshotFoci.pop_back();
    }
    run.ScriptEnded = ended != 0;
    if (WIFEXITED(status)) {
        run.ExitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        run.Signal = WTERMSIG(status);
    }
    return run;
}

}  // namespace velmoria
