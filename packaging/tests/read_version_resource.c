/*
 * Prints the version resource of a Windows file, one field a line, as
 * packaging/windows/version-resources.txt expects them:
 *   read_version_resource FILE
 * Exit 1 when the file has no version resource.
 */
#include <stdio.h>
#include <stdlib.h>
#include <windows.h>

/* The strings are looked up and printed in this order, which the expected text has to follow. */
static const char* const kFields[] = {"FileVersion",     "ProductVersion",   "ProductName",
                                      "FileDescription", "OriginalFilename", "InternalName"};

int main(int argc, char** argv) {
    DWORD ignored = 0;
    DWORD size;
    char* info;
    VS_FIXEDFILEINFO* fixed = NULL;
    WORD* translation = NULL;
    UINT length = 0;
    size_t i;

    if (argc != 2) {
        fprintf(stderr, "usage: read_version_resource FILE\n");
        return 2;
    }
    /* A size of 0 means no version information; info then stays NULL and the test below stops
       before any query. */
    size = GetFileVersionInfoSizeA(argv[1], &ignored);
    info = size ? (char*)malloc(size) : NULL;
    /* The order matters: the block must be filled before it is queried. The queries return
       pointers into info, so it is freed only after the last print. The 4 bytes are one language
       and code page pair; further pairs are not looked at. */
    if (info == NULL || !GetFileVersionInfoA(argv[1], 0, size, info) ||
        !VerQueryValueA(info, "\\", (void**)&fixed, &length) || length < sizeof *fixed ||
        !VerQueryValueA(info, "\\VarFileInfo\\Translation", (void**)&translation, &length) ||
        length < 4) {
        printf("no version resource (error %lu)\n", GetLastError());
        return 1;
    }
    /* Each DWORD packs two parts, high word first: 0x00010002 prints as 1.2. */
    printf("fixed file version %u.%u.%u.%u, product version %u.%u.%u.%u%s\n",
           HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS),
           HIWORD(fixed->dwFileVersionLS), LOWORD(fixed->dwFileVersionLS),
           HIWORD(fixed->dwProductVersionMS), LOWORD(fixed->dwProductVersionMS),
           HIWORD(fixed->dwProductVersionLS), LOWORD(fixed->dwProductVersionLS),
           (fixed->dwFileFlags & VS_FF_DEBUG) ? ", debug" : "");
    printf("language %04x, code page %u\n", translation[0], translation[1]);
    for (i = 0; i < sizeof kFields / sizeof kFields[0]; ++i) {
        /* The longest query takes 42 bytes: 16 for the prefix, 8 hex digits, a backslash, 16 for
           OriginalFilename and the terminator. */
        char query[80];
        char* text = NULL;
        /* The code page is hex here though printed in decimal above: language 0x0409 with code
           page 1200 gives 040904b0. */
        sprintf(query, "\\StringFileInfo\\%04x%04x\\%s", translation[0], translation[1],
                kFields[i]);
        /* An absent or zero-length string is printed as missing and leaves the exit code at 0. */
        if (VerQueryValueA(info, query, (void**)&text, &length) && length > 0)
            printf("%s: %s\n", kFields[i], text);
        else
            printf("%s missing\n", kFields[i]);
    }
    free(info);
    return 0;
}
