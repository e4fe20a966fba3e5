// What every libFuzzer run of a target starts with, whatever its command line: linked into the
// targets of the fuzz build only.
#include <cstring>
#include <vector>

// The sanitizer runtime's own defaults; the tests' ASAN_OPTIONS (cmake/Sanitizers.cmake) say why.
extern "C" const char *__asan_default_options()
{
    return "intercept_tls_get_addr=0";
}

// The engine checks for leaks after every input that allocated more than it freed: it runs the
// input again and scans the whole heap. The windows a target keeps loaded grow caches, so that is
// nearly every input, at a few inputs a second. Unless the command line asks otherwise
// (-detect_leaks=1), leaks are looked for once, by the leak checker at the end of the run.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    for (int i = 1; i < *argc; ++i)
        if (std::strncmp((*argv)[i], "-detect_leaks=", 14) == 0)
            return 0;
    static char noLeakCheckPerInput[] = "-detect_leaks=0";
    static std::vector<char *> args;
    args.assign(*argv, *argv + *argc);
    args.push_back(noLeakCheckPerInput);
    args.push_back(nullptr);
    *argc = int(args.size()) - 1;
    *argv = args.data();
    return 0;
}
