// Replays a fuzz target's inputs, without libFuzzer: every file named, and
// every file of every folder named, is handed to LLVMFuzzerTestOneInput
// once; a path given as "?path" may be missing (a target with no
// reproducer yet). Built with the usual compiler and AddressSanitizer, it is how the
// tests keep each kept input and each reproducer of a past fault passing.

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <cstring>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace fs = std::filesystem;

namespace {

// The input being replayed, named on stderr when it ends the program (an
// abort, a sanitizer's report with abort_on_error, a crash).
char g_current[4096];

void nameTheInput(int signal)
{
    const char prefix[] = "replay: fault on ";
    (void)!write(2, prefix, sizeof prefix - 1);
    (void)!write(2, g_current, strlen(g_current));
    (void)!write(2, "\n", 1);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

} // namespace

int main(int argc, char** argv)
{
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool optional = !arg.empty() && arg[0] == '?';
        const fs::path path(optional ? arg.substr(1) : arg);
        if (optional && !fs::exists(path))
            continue;
        if (fs::is_directory(path)) {
            for (const auto& entry : fs::directory_iterator(path))
                if (entry.is_regular_file())
                    inputs.push_back(entry.path());
        } else if (fs::is_regular_file(path)) {
            inputs.push_back(path);
        } else {
            std::fprintf(stderr, "replay: no such input %s\n", argv[i]);
            return 2;
        }
    }
    std::sort(inputs.begin(), inputs.end());
    for (const int signal : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL})
        std::signal(signal, nameTheInput);
    for (const fs::path& path : inputs) {
        std::snprintf(g_current, sizeof g_current, "%s", path.c_str());
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // An empty buffer is still a valid pointer, as libFuzzer hands it.
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    std::printf("replay: %zu inputs, no fault\n", inputs.size());
    return 0;
}
