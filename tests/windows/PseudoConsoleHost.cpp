// Runs a console program in a pseudo console, the way Windows Terminal hosts it: the program's
// console window exists but is never shown, and everything it writes leaves the console as a VT
// stream. The host records that stream, answers the program's queries as Windows Terminal does,
// sends one key once the program prompts for it, and reports how the run ended.
//
// Usage:
//   PseudoConsoleHost [options] -- <program> [arguments...]
//     --out FILE          the pseudo console's whole output stream (required)
//     --report FILE       key=value lines: exit code, bytes, answers, timeouts, console state
//     --trace FILE        when each piece of output arrived and each query was answered
//     --answer wt|none|no-esc
//                         answer DA1, CSI 16t and CSI 14t as Windows Terminal does, never, or
//                         with the answers' ESC left off (default wt)
//     --key cr|x          the key sent after the prompt (default cr)
//     --prompt TEXT       what the prompt looks like (default "Press any key to continue")
//     --timeout SECONDS   bound for the whole run; the program is killed after it (default 60)
//     --size COLSxROWS    the pseudo console's size (default 120x50)
//     --resize-drawing COLSxROWS
//                         resize the pseudo console once the first status line has come, while
//                         the program draws the curve
//     --resize-prompt COLSxROWS
//                         resize it again at the prompt, and send the key only once the program
//                         has shown the prompt again and then been quiet for a while
//     --state             before and after the program, run this host again in the same pseudo
//                         console to record the console's modes and code pages in the report
//   PseudoConsoleHost --exec PROGRAM [ARGUMENTS...]
//                         (in the pseudo console) run the program with the console's handles
//   PseudoConsoleHost --resize-console COLSxROWS
//                         (in the pseudo console) resize the console's buffer and window
//   PseudoConsoleHost --print-console-state FILE LABEL
//                         append the attached console's state to FILE as LABEL_name=value lines
//
// Exit status: 0 when the program ended by itself with status 0, 1 when it ended with another
// status, 2 when it was killed after the timeout, 3 when the host itself could not run it.
// The pseudo console calls are declared for Windows 10 1809 and later.
#define _WIN32_WINNT 0x0A00
#define NTDDI_VERSION 0x0A000006
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <utility>
#include <string>
#include <vector>

namespace {

struct Options {
    std::string out;
    std::string report;
    std::string trace;
    std::string answer = "wt";
    std::string key = "\r";
    std::string prompt = "Press any key to continue";
    double timeout = 60;
    SHORT columns = 120;
    SHORT rows = 50;
    COORD resizeDrawing{0, 0}; // no resize where 0 × 0
    COORD resizePrompt{0, 0};
    bool state = false;
    std::string commandLine;
};

// What the reader thread and the main thread share.
struct Shared {
    CRITICAL_SECTION lock;
    std::string output;
    HANDLE input = nullptr; // the pseudo console's input pipe, written by both threads
    HANDLE pipe = nullptr;  // the pseudo console's output pipe
    FILE* file = nullptr;
    std::string answerMode;
    SHORT columns = 120;
    SHORT rows = 50;
    size_t scanned = 0;
    int da1 = 0, cellSize = 0, areaSize = 0, kittyQueries = 0;
    bool eof = false;
    double started = 0;
    std::string trace; // when each read arrived and each query was seen
};

double Now() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

DWORD MillisecondsUntil(double deadline) {
    const double left = deadline - Now();
    return left <= 0 ? 0 : static_cast<DWORD>(left * 1000) + 1;
}

std::string Quote(const std::string& argument) {
    if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos)
        return argument;
    std::string quoted = "\"";
    size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled, the quote escaped.
        quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, '\\');
    return quoted + "\"";
}

void WriteAll(HANDLE handle, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        DWORD written = 0;
        if (!WriteFile(handle, bytes.data() + done, static_cast<DWORD>(bytes.size() - done),
                       &written, nullptr) ||
            written == 0)
            return;
        done += written;
    }
}

// The queries Windows Terminal answers, and the kitty query it leaves unanswered.
enum class Query { None, Attributes, CellSize, AreaSize, Kitty, Partial };

// Which query starts at `at`; Partial when the output ends in the middle of one.
Query QueryAt(const std::string& out, size_t at, size_t& length) {
    static const std::pair<const char*, Query> queries[] = {{"\x1b[c", Query::Attributes},
                                                            {"\x1b[0c", Query::Attributes},
                                                            {"\x1b[16t", Query::CellSize},
                                                            {"\x1b[14t", Query::AreaSize},
                                                            {"\x1b_Gi=31,", Query::Kitty}};
    bool partial = false;
    for (const auto& [text, query] : queries) {
        length = std::strlen(text);
        const size_t available = std::min(length, out.size() - at);
        if (out.compare(at, available, text, available) != 0)
            continue;
        if (available == length)
            return query;
        partial = true;
    }
    length = 0;
    return partial ? Query::Partial : Query::None;
}

std::string AnswerTo(Shared& shared, Query query) {
    std::string answer;
    switch (query) {
    case Query::Attributes:
        ++shared.da1;
        answer = "\x1b[?61;4;6;7;14;21;22;23;24;28;32;42c";
        break;
    case Query::CellSize:
        ++shared.cellSize;
        answer = "\x1b[6;20;10t";
        break;
    case Query::AreaSize:
        ++shared.areaSize;
        // A virtual cell of 10 x 20 pixels, as Windows Terminal reports it.
        answer = "\x1b[4;" + std::to_string(shared.rows * 20) + ";" +
                 std::to_string(shared.columns * 10) + "t";
        break;
    case Query::Kitty:
        // Windows Terminal has no kitty graphics: the query goes unanswered.
        ++shared.kittyQueries;
        return {};
    default:
        return {};
    }
    if (shared.answerMode == "none")
        return {};
    if (shared.answerMode == "no-esc")
        answer.erase(0, 1);
    return answer;
}

// Answers the queries in the output not scanned yet. A query cut across two reads is answered
// once its end has arrived, unless this is the end of the output.
std::string ScanQueries(Shared& shared, bool final) {
    std::string answers;
    size_t at = shared.scanned;
    while (at < shared.output.size()) {
        size_t length = 0;
        const Query query = QueryAt(shared.output, at, length);
        if (query == Query::Partial && !final)
            break;
        if (length) {
            const std::string answer = AnswerTo(shared, query);
            char line[96];
            std::snprintf(line, sizeof line, "%.3f query at %zu, %zu bytes answered\n",
                          Now() - shared.started, at, answer.size());
            shared.trace += line;
            answers += answer;
        }
        at += length ? length : 1;
    }
    shared.scanned = at;
    return answers;
}

DWORD WINAPI ReadOutput(void* parameter) {
    Shared& shared = *static_cast<Shared*>(parameter);
    char buffer[65536];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(shared.pipe, buffer, sizeof buffer, &got, nullptr) || got == 0)
            break;
        const double arrived = Now() - shared.started;
        std::fwrite(buffer, 1, got, shared.file);
        std::fflush(shared.file);
        EnterCriticalSection(&shared.lock);
        char line[96];
        std::snprintf(line, sizeof line, "%.3f read %lu bytes at %zu\n", arrived, got,
                      shared.output.size());
        shared.trace += line;
        shared.output.append(buffer, got);
        const std::string answers = ScanQueries(shared, false);
        LeaveCriticalSection(&shared.lock);
        WriteAll(shared.input, answers);
    }
    EnterCriticalSection(&shared.lock);
    ScanQueries(shared, true);
    shared.eof = true;
    LeaveCriticalSection(&shared.lock);
    return 0;
}

// Starts `commandLine` attached to the pseudo console.
HANDLE Start(HPCON console, const std::string& commandLine) {
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::vector<char> storage(size);
    auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
    if (!InitializeProcThreadAttributeList(attributes, 1, 0, &size))
        return nullptr;
    HANDLE process = nullptr;
    if (UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_PSEUDOCONSOLE, console,
                                  sizeof console, nullptr, nullptr)) {
        STARTUPINFOEXA startup{};
        startup.StartupInfo.cb = sizeof startup;
        startup.lpAttributeList = attributes;
        PROCESS_INFORMATION info{};
        std::vector<char> line(commandLine.begin(), commandLine.end());
        line.push_back('\0');
        if (CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE,
                           EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr, &startup.StartupInfo,
                           &info)) {
            CloseHandle(info.hThread);
            process = info.hProcess;
        } else {
            std::fprintf(stderr, "cannot start %s: error %lu\n", commandLine.c_str(),
                         GetLastError());
        }
    }
    DeleteProcThreadAttributeList(attributes);
    return process;
}

bool OutputHolds(Shared& shared, const std::string& text, size_t from) {
    EnterCriticalSection(&shared.lock);
    const bool found = shared.output.find(text, from) != std::string::npos;
    LeaveCriticalSection(&shared.lock);
    return found;
}

size_t OutputSize(Shared& shared) {
    EnterCriticalSection(&shared.lock);
    const size_t size = shared.output.size();
    LeaveCriticalSection(&shared.lock);
    return size;
}

// Resizes the console's screen buffer and window from inside the console, as conhost does when
// its pseudo console is resized: the program gets the same WINDOW_BUFFER_SIZE_EVENT.
int ResizeAttached(const char* size) {
    COORD to{};
    if (std::sscanf(size, "%hdx%hd", &to.X, &to.Y) != 2)
        return 3;
    HANDLE output =
        CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (output == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(output, &info))
        return 3;
    // The window must fit in the buffer at every step: shrink the window first, grow it last.
    const SMALL_RECT window{0, 0, static_cast<SHORT>(to.X - 1), static_cast<SHORT>(to.Y - 1)};
    const SMALL_RECT inBoth{0, 0, static_cast<SHORT>(std::min(to.X, info.dwSize.X) - 1),
                            static_cast<SHORT>(std::min(to.Y, info.dwSize.Y) - 1)};
    const bool done = SetConsoleWindowInfo(output, TRUE, &inBoth) &&
                      SetConsoleScreenBufferSize(output, to) &&
                      SetConsoleWindowInfo(output, TRUE, &window);
    return done ? 0 : 1;
}

// Resizes the pseudo console as the user resizes Windows Terminal's window; the answers to the
// text area query follow it. Where the system has no ResizePseudoConsole (Wine answers E_NOTIMPL)
// this host, run again in the console, resizes it from inside. Returns where in the output the new
// size begins.
size_t Resize(HPCON console, Shared& shared, COORD size, double deadline) {
    EnterCriticalSection(&shared.lock);
    shared.columns = size.X;
    shared.rows = size.Y;
    const size_t at = shared.output.size();
    LeaveCriticalSection(&shared.lock);
    const HRESULT resized = ResizePseudoConsole(console, size);
    bool inside = false;
    if (FAILED(resized)) {
        char self[MAX_PATH];
        if (GetModuleFileNameA(nullptr, self, MAX_PATH)) {
            HANDLE process =
                Start(console, Quote(self) + " --resize-console " + std::to_string(size.X) + "x" +
                                   std::to_string(size.Y));
            if (process) {
                DWORD status = 1;
                if (WaitForSingleObject(process, MillisecondsUntil(deadline)) == WAIT_OBJECT_0)
                    GetExitCodeProcess(process, &status);
                inside = status == 0;
                CloseHandle(process);
            }
        }
    }
    char line[160];
    std::snprintf(line, sizeof line, "%.3f resized to %dx%d at %zu (ResizePseudoConsole 0x%lx%s)\n",
                  Now() - shared.started, size.X, size.Y, at, static_cast<unsigned long>(resized),
                  inside ? ", then from inside the console" : "");
    EnterCriticalSection(&shared.lock);
    shared.trace += line;
    LeaveCriticalSection(&shared.lock);
    return at;
}

// Waits until output came after `from` and then none for `quiet` seconds: the program has
// answered the resize. False when the process ended or the deadline passed first.
bool AwaitAnswerToResize(Shared& shared, HANDLE process, size_t from, double quiet,
                         double deadline) {
    size_t seen = from;
    double since = Now();
    while (Now() < deadline) {
        if (WaitForSingleObject(process, 50) == WAIT_OBJECT_0)
            return false;
        const size_t size = OutputSize(shared);
        if (size != seen) {
            seen = size;
            since = Now();
        } else if (seen > from && Now() - since >= quiet) {
            return true;
        }
    }
    return false;
}

// Runs this host again in the pseudo console to record the console's state under `label`.
bool RecordState(HPCON console, const std::string& report, const char* label, double deadline) {
    char self[MAX_PATH];
    if (!GetModuleFileNameA(nullptr, self, MAX_PATH))
        return false;
    HANDLE process =
        Start(console, Quote(self) + " --print-console-state " + Quote(report) + " " + label);
    if (!process)
        return false;
    const bool ended = WaitForSingleObject(process, MillisecondsUntil(deadline)) == WAIT_OBJECT_0;
    if (!ended)
        TerminateProcess(process, 2);
    CloseHandle(process);
    return ended;
}

// Runs the program with the console's handles as its standard handles, and ends with its status.
// A program started straight into a pseudo console inherits the host's own standard handles (a
// file, /dev/null), or under Wine none at all when they are left null: this step in between,
// already attached to the pseudo console, hands the console's handles on. The program runs in a
// job that ends with this process, so killing this one kills it too.
int ExecAttached(const std::string& commandLine) {
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    HANDLE input =
        CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    &inheritable, OPEN_EXISTING, 0, nullptr);
    HANDLE output =
        CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    &inheritable, OPEN_EXISTING, 0, nullptr);
    if (input == INVALID_HANDLE_VALUE || output == INVALID_HANDLE_VALUE)
        return 253;
    HANDLE job = CreateJobObjectA(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (job)
        SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = output;
    startup.hStdError = output;
    PROCESS_INFORMATION info{};
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr,
                        nullptr, &startup, &info))
        return 254;
    if (job)
        AssignProcessToJobObject(job, info.hProcess);
    ResumeThread(info.hThread);
    CloseHandle(info.hThread);
    // The host kills this process long before; the bound is for a host that died.
    if (WaitForSingleObject(info.hProcess, 600000) != WAIT_OBJECT_0) {
        TerminateProcess(info.hProcess, 259);
        return 259;
    }
    DWORD status = 0;
    GetExitCodeProcess(info.hProcess, &status);
    return static_cast<int>(status);
}

int PrintConsoleState(const char* path, const char* label) {
    FILE* file = std::fopen(path, "ab");
    if (!file)
        return 3;
    // The console's own handles, whatever the standard handles are.
    HANDLE input =
        CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    HANDLE output =
        CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    DWORD inMode = 0, outMode = 0, pending = 0;
    const bool inOk = GetConsoleMode(input, &inMode);
    const bool outOk = GetConsoleMode(output, &outMode);
    GetNumberOfConsoleInputEvents(input, &pending);
    HWND window = GetConsoleWindow();
    std::fprintf(file, "%s_input_mode=%s0x%lx\n", label, inOk ? "" : "error:", inMode);
    std::fprintf(file, "%s_output_mode=%s0x%lx\n", label, outOk ? "" : "error:", outMode);
    std::fprintf(file, "%s_input_cp=%u\n", label, GetConsoleCP());
    std::fprintf(file, "%s_output_cp=%u\n", label, GetConsoleOutputCP());
    std::fprintf(file, "%s_window=%d\n", label, window != nullptr);
    std::fprintf(file, "%s_window_visible=%d\n", label, window && IsWindowVisible(window));
    // Input left in the console: a key or an answer the program did not take. The release of
    // the key that ended a pause stays behind and is harmless: only presses count.
    std::fprintf(file, "%s_pending_events=%lu\n", label, pending);
    std::string keys;
    int presses = 0;
    if (pending) {
        std::vector<INPUT_RECORD> records(pending);
        DWORD read = 0;
        PeekConsoleInputA(input, records.data(), pending, &read);
        for (DWORD i = 0; i < read; ++i) {
            const KEY_EVENT_RECORD& key = records[i].Event.KeyEvent;
            if (records[i].EventType == KEY_EVENT && key.bKeyDown) {
                ++presses;
                char hex[8];
                std::snprintf(hex, sizeof hex, "%02x",
                              static_cast<unsigned char>(key.uChar.AsciiChar));
                keys += hex;
            }
        }
    }
    std::fprintf(file, "%s_pending_presses=%d\n", label, presses);
    std::fprintf(file, "%s_pending_keys=%s\n", label, keys.c_str());
    std::fclose(file);
    return 0;
}

bool ParseSize(const std::string& value, COORD& size) {
    int columns = 0, rows = 0;
    if (std::sscanf(value.c_str(), "%dx%d", &columns, &rows) != 2 || columns < 20 || rows < 5 ||
        columns > 1000 || rows > 1000)
        return false;
    size = COORD{static_cast<SHORT>(columns), static_cast<SHORT>(rows)};
    return true;
}

bool ParseOptions(int argc, char** argv, Options& options) {
    int i = 1;
    for (; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--") {
            ++i;
            break;
        }
        if (option == "--state") {
            options.state = true;
            continue;
        }
        if (i + 1 >= argc)
            return false;
        const std::string value = argv[++i];
        if (option == "--out") {
            options.out = value;
        } else if (option == "--trace") {
            options.trace = value;
        } else if (option == "--report") {
            options.report = value;
        } else if (option == "--answer" &&
                   (value == "wt" || value == "none" || value == "no-esc")) {
            options.answer = value;
        } else if (option == "--key" && (value == "cr" || value == "x")) {
            options.key = value == "cr" ? "\r" : "x";
        } else if (option == "--prompt") {
            options.prompt = value;
        } else if (option == "--timeout") {
            options.timeout = std::atof(value.c_str());
        } else if (option == "--size") {
            COORD size{};
            if (!ParseSize(value, size))
                return false;
            options.columns = size.X;
            options.rows = size.Y;
        } else if (option == "--resize-drawing") {
            if (!ParseSize(value, options.resizeDrawing))
                return false;
        } else if (option == "--resize-prompt") {
            if (!ParseSize(value, options.resizePrompt))
                return false;
        } else {
            return false;
        }
    }
    for (; i < argc; ++i)
        options.commandLine += (options.commandLine.empty() ? "" : " ") + Quote(argv[i]);
    return !options.out.empty() && !options.commandLine.empty() && options.timeout > 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--print-console-state") == 0)
        return PrintConsoleState(argv[2], argv[3]);
    if (argc == 3 && std::strcmp(argv[1], "--resize-console") == 0)
        return ResizeAttached(argv[2]);
    if (argc >= 3 && std::strcmp(argv[1], "--exec") == 0) {
        std::string commandLine;
        for (int i = 2; i < argc; ++i)
            commandLine += (i > 2 ? " " : "") + Quote(argv[i]);
        return ExecAttached(commandLine);
    }
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: PseudoConsoleHost --out FILE [--report FILE] [--answer "
                     "wt|none|no-esc] [--key cr|x] [--prompt TEXT] [--timeout SECONDS] "
                     "[--size COLSxROWS] [--resize-drawing COLSxROWS] [--resize-prompt COLSxROWS] "
                     "[--state] -- PROGRAM [ARGUMENTS...]\n");
        return 3;
    }
    const double started = Now();
    const double deadline = started + options.timeout;

    Shared shared;
    InitializeCriticalSection(&shared.lock);
    shared.answerMode = options.answer;
    shared.started = started;
    shared.columns = options.columns;
    shared.rows = options.rows;
    shared.file = std::fopen(options.out.c_str(), "wb");
    if (!shared.file) {
        std::fprintf(stderr, "cannot write %s\n", options.out.c_str());
        return 3;
    }
    if (!options.report.empty()) {
        // The state records append to the report: start it empty.
        FILE* report = std::fopen(options.report.c_str(), "wb");
        if (!report)
            return 3;
        std::fclose(report);
    }

    HANDLE inputRead = nullptr, outputWrite = nullptr;
    if (!CreatePipe(&inputRead, &shared.input, nullptr, 0) ||
        !CreatePipe(&shared.pipe, &outputWrite, nullptr, 0)) {
        std::fprintf(stderr, "cannot create pipes: error %lu\n", GetLastError());
        return 3;
    }
    HPCON console = nullptr;
    const HRESULT created = CreatePseudoConsole(COORD{options.columns, options.rows}, inputRead,
                                                outputWrite, 0, &console);
    if (FAILED(created)) {
        std::fprintf(stderr, "CreatePseudoConsole failed: 0x%lx\n",
                     static_cast<unsigned long>(created));
        return 3;
    }
    // The pseudo console holds its own copies; ours would keep the output pipe from ending.
    CloseHandle(inputRead);
    CloseHandle(outputWrite);
    HANDLE reader = CreateThread(nullptr, 0, ReadOutput, &shared, 0, nullptr);
    if (!reader)
        return 3;

    bool stateBefore = true, stateAfter = true;
    if (options.state)
        stateBefore = RecordState(console, options.report, "before", deadline);

    const size_t from = OutputSize(shared);
    char self[MAX_PATH];
    if (!GetModuleFileNameA(nullptr, self, MAX_PATH))
        return 3;
    HANDLE process = Start(console, Quote(self) + " --exec " + options.commandLine);
    if (!process) {
        ClosePseudoConsole(console);
        return 3;
    }
    const double startedProgram = Now();
    bool prompted = false, timedOut = false;
    double promptAfter = -1;
    // Where the output at each new size begins; none where there was no resize.
    long long resizedDrawingAt = -1, resizedPromptAt = -1;
    bool resizedDrawingBeforePrompt = false;
    while (Now() < deadline) {
        if (options.resizeDrawing.X != 0 && resizedDrawingAt < 0 &&
            OutputHolds(shared, "u16XPos=", from)) {
            resizedDrawingBeforePrompt = !OutputHolds(shared, options.prompt, from);
            resizedDrawingAt =
                static_cast<long long>(Resize(console, shared, options.resizeDrawing, deadline));
        }
        if (OutputHolds(shared, options.prompt, from)) {
            prompted = true;
            promptAfter = Now() - startedProgram;
            break;
        }
        if (WaitForSingleObject(process, 20) == WAIT_OBJECT_0)
            break;
    }
    // Still running a moment after the prompt: it waits for the key.
    bool waitedForKey = false;
    if (prompted)
        waitedForKey = WaitForSingleObject(process, 300) == WAIT_TIMEOUT;
    bool answeredResize = false;
    if (waitedForKey && options.resizePrompt.X != 0) {
        // Quiet for a few seconds: under Wine the console renders the output again slowly.
        const size_t at = Resize(console, shared, options.resizePrompt, deadline);
        resizedPromptAt = static_cast<long long>(at);
        answeredResize =
            AwaitAnswerToResize(shared, process, at, 5, std::min(deadline, Now() + 180));
    }
    double keySent = -1;
    long long keySentAt = -1;
    if (WaitForSingleObject(process, 0) == WAIT_TIMEOUT) {
        keySent = Now();
        keySentAt = static_cast<long long>(OutputSize(shared));
        WriteAll(shared.input, options.key);
    }
    if (WaitForSingleObject(process, MillisecondsUntil(deadline)) != WAIT_OBJECT_0) {
        timedOut = true;
        TerminateProcess(process, 259);
        WaitForSingleObject(process, 5000);
    }
    const double ran = Now() - startedProgram;
    DWORD exitCode = 0;
    GetExitCodeProcess(process, &exitCode);
    CloseHandle(process);

    if (options.state) {
        // The after record gets time of its own even when the program used all of it up.
        stateAfter = RecordState(console, options.report, "after", Now() + 15);
    }

    // Closing the pseudo console flushes what it still holds into the output pipe, then ends it.
    ClosePseudoConsole(console);
    const bool readerEnded = WaitForSingleObject(reader, 10000) == WAIT_OBJECT_0;
    EnterCriticalSection(&shared.lock);
    const size_t bytes = shared.output.size();
    const int da1 = shared.da1, cellSize = shared.cellSize, areaSize = shared.areaSize,
              kittyQueries = shared.kittyQueries;
    LeaveCriticalSection(&shared.lock);
    if (readerEnded)
        std::fclose(shared.file);

    std::printf("exit code %lu%s after %.1f s, %zu bytes of output\n", exitCode,
                timedOut ? " (killed: timed out)" : "", ran, bytes);
    if (!options.trace.empty()) {
        FILE* trace = std::fopen(options.trace.c_str(), "wb");
        if (trace) {
            EnterCriticalSection(&shared.lock);
            std::fputs(shared.trace.c_str(), trace);
            LeaveCriticalSection(&shared.lock);
            std::fprintf(trace, "%.3f program started\n", startedProgram - started);
            if (keySent >= 0)
                std::fprintf(trace, "%.3f key sent\n", keySent - started);
            std::fclose(trace);
        }
    }
    if (!options.report.empty()) {
        FILE* report = std::fopen(options.report.c_str(), "ab");
        if (report) {
            std::fprintf(report, "exit_code=%lu\n", exitCode);
            std::fprintf(report, "timed_out=%d\n", timedOut);
            std::fprintf(report, "seconds=%.2f\n", ran);
            std::fprintf(report, "prompted=%d\n", prompted);
            std::fprintf(report, "prompt_after=%.2f\n", promptAfter);
            std::fprintf(report, "waited_for_key=%d\n", waitedForKey);
            std::fprintf(report, "bytes=%zu\n", bytes);
            std::fprintf(report, "output_ended=%d\n", readerEnded);
            std::fprintf(report, "da1_queries=%d\n", da1);
            std::fprintf(report, "cell_size_queries=%d\n", cellSize);
            std::fprintf(report, "area_size_queries=%d\n", areaSize);
            std::fprintf(report, "kitty_queries=%d\n", kittyQueries);
            std::fprintf(report, "state_recorded=%d\n", stateBefore && stateAfter);
            std::fprintf(report, "resized_drawing_at=%lld\n", resizedDrawingAt);
            std::fprintf(report, "resized_drawing_before_prompt=%d\n", resizedDrawingBeforePrompt);
            std::fprintf(report, "resized_prompt_at=%lld\n", resizedPromptAt);
            std::fprintf(report, "answered_resize=%d\n", answeredResize);
            std::fprintf(report, "key_sent_at=%lld\n", keySentAt);
            std::fclose(report);
        }
    }
    if (timedOut)
        return 2;
    return exitCode == 0 ? 0 : 1;
}
