/* An i2c-tools command's name on Windows (i2cget.exe, ...), where a zip
 * holds no links: runs dravo.exe from this program's own folder as
 *   "<folder>\dravo.exe" -q COMMAND <the rest of this command line>
 * the rest kept character for character, waits for it and exits with its
 * exit code. COMMAND is compiled in (DRAVO_COMMAND, a wide string).
 *
 * Built without the C runtime (kernel32 alone, entry point launch): a few
 * KB beside each dravo.exe. So no memset or memcpy, no large stack frame
 * (no __chkstk): buffers come from the process heap. */
#include <windows.h>

#ifndef DRAVO_COMMAND
#error DRAVO_COMMAND must name the command, e.g. L"i2cget"
#endif

/* The largest command line and module path Windows has. */
#define MOST_CHARS 32768

static DWORD length(const WCHAR* text) {
    DWORD n = 0;
    while (text[n]) ++n;
    return n;
}

/* Appends text at *end, which moves past it. */
static void append(WCHAR** end, const WCHAR* text) {
    while (*text) *(*end)++ = *text++;
    **end = 0;
}

/* What follows the program's name in a command line, by the rules of
 * argv[0]: quotes toggle, and a space or tab outside them ends it. */
static const WCHAR* afterProgramName(const WCHAR* line) {
    BOOL quoted = FALSE;
    for (; *line; ++line) {
        if (*line == L'"')
            quoted = !quoted;
        else if (!quoted && (*line == L' ' || *line == L'\t'))
            break;
    }
    return line;
}

/* dravo handles Ctrl-C and Ctrl-Break itself (it shares the console); this
 * program stays to pass on its exit code. */
static BOOL WINAPI waitForDravo(DWORD event) {
    return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
}

static void writeError(const char* text) {
    DWORD written;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), text, (DWORD)lstrlenA(text), &written, NULL);
}

/* "i2cget: cannot start C:\x\dravo.exe (Windows error 2)", exit 1. */
static void cannotStart(const WCHAR* program, DWORD error) {
    char* text = HeapAlloc(GetProcessHeap(), 0, 4 * MOST_CHARS);
    char number[16];
    int at = (int)sizeof number - 1;
    if (text == NULL) ExitProcess(1);
    number[at] = 0;
    do {
        number[--at] = (char)('0' + error % 10);
        error /= 10;
    } while (error != 0);
    WideCharToMultiByte(CP_ACP, 0, DRAVO_COMMAND L": cannot start ", -1, text, MOST_CHARS, NULL,
                        NULL);
    writeError(text);
    WideCharToMultiByte(CP_ACP, 0, program, -1, text, 4 * MOST_CHARS, NULL, NULL);
    writeError(text);
    writeError(" (Windows error ");
    writeError(number + at);
    writeError(")\r\n");
    ExitProcess(1);
}

void launch(void) {
    HANDLE heap = GetProcessHeap();
    WCHAR* program = HeapAlloc(heap, 0, MOST_CHARS * sizeof(WCHAR));
    WCHAR* line = HeapAlloc(heap, 0, (2 * MOST_CHARS + 64) * sizeof(WCHAR));
    const WCHAR* rest = afterProgramName(GetCommandLineW());
    WCHAR* end;
    DWORD size;
    STARTUPINFOW startup;
    PROCESS_INFORMATION process;
    DWORD code = 1;

    if (program == NULL || line == NULL) ExitProcess(1);
    size = GetModuleFileNameW(NULL, program, MOST_CHARS);
    if (size == 0 || size == MOST_CHARS) cannotStart(L"dravo.exe", GetLastError());
    /* dravo.exe in place of this program's file name. */
    end = program + size;
    while (end > program && end[-1] != L'\\' && end[-1] != L'/') --end;
    *end = 0;
    append(&end, L"dravo.exe");

    end = line;
    append(&end, L"\"");
    append(&end, program);
    append(&end, L"\" -q " DRAVO_COMMAND);
    if (length(rest) > MOST_CHARS) cannotStart(program, ERROR_FILENAME_EXCED_RANGE);
    append(&end, rest);

    SetConsoleCtrlHandler(waitForDravo, TRUE);
    /* Its standard handles and console are this program's. */
    GetStartupInfoW(&startup);
    if (!CreateProcessW(program, line, NULL, NULL, TRUE, 0, NULL, NULL, &startup, &process))
        cannotStart(program, GetLastError());
    WaitForSingleObject(process.hProcess, INFINITE);
    GetExitCodeProcess(process.hProcess, &code);
    ExitProcess(code);
}
