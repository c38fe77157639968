/* A stand-in for the OpenSSL program. QV_FAKE_OPENSSL_MODE says what it does with the file after
 * "-out": "write" writes it, "fail" writes it and ends with status 1, "relative" writes it only
 * when it is a relative path, "key" writes it only for "genrsa", "relative-key" only for "genrsa" with a relative path,
 * anything else leaves it alone. QV_FAKE_OPENSSL_RECORD names a file that gets, per run, one "arg:" line per argument,
 * the working directory and, for "req", what arrived on standard input. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#ifdef _WIN32
#include <direct.h>
#define getcwd _getcwd
#else
#include <unistd.h>
#endif

int main(int argc, char** argv)
{
    const char* mode = getenv("QV_FAKE_OPENSSL_MODE");
    const char* record = getenv("QV_FAKE_OPENSSL_RECORD");
    const char* out = NULL;
    int i;
    for (i = 1; i + 1 < argc; ++i) {
        if (strcmp(argv[i], "-out") == 0) {
            out = argv[i + 1];
        }
    }
    if (record != NULL) {
        FILE* f = fopen(record, "a");
        char cwd[1024] = "";
        if (f != NULL) {
            for (i = 1; i < argc; ++i) {
                fprintf(f, "arg:%s\n", argv[i]);
            }
            if (getcwd(cwd, sizeof cwd) != NULL) {
                fprintf(f, "cwd:%s\n", cwd);
            }
            if (argc > 1 && strcmp(argv[1], "req") == 0) {
                int c;
                fputs("stdin:", f);
                while ((c = getchar()) != EOF) {
                    fputc(c, f);
                }
                fputc('\n', f);
            }
            fputs("end\n", f);
            fclose(f);
        }
    }
    int absolute = out != NULL && (out[0] == '/' || out[0] == '\\' || (out[0] != '\0' && out[1] == ':'));
    int make =
        mode != NULL &&
        (strcmp(mode, "write") == 0 || strcmp(mode, "fail") == 0 || (strcmp(mode, "relative") == 0 && !absolute) ||
         (strcmp(mode, "key") == 0 && argc > 1 && strcmp(argv[1], "genrsa") == 0) ||
         (strcmp(mode, "relative-key") == 0 && !absolute && argc > 1 && strcmp(argv[1], "genrsa") == 0));
    if (make && out != NULL) {
        FILE* f = fopen(out, "w");
        if (f != NULL) {
            fputs("made by the stand-in\n", f);
            fclose(f);
        }
    }
    return mode != NULL && strcmp(mode, "fail") == 0 ? 1 : 0;
}
