/*
 * Gathers input files from the command-line arguments, expanding folders, and passes the bytes of
 * each readable file to the fuzz target. The value the target returns is ignored, so the exit
 * status speaks only of files that could not be opened and of runs that had no input.
 */
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

// Without libFuzzer, a fuzz target runs every file it is given (folders recursively) once, so
// the seed corpus and the regression inputs run with every build.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fs = std::filesystem;

namespace {

int runFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return 1;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    int failures = 0;
    int inputs = 0;
    for (int i = 1; i < argc; ++i) {
        const fs::path arg(argv[i]);
        if (fs::is_directory(arg)) {
            std::vector<fs::path> files;
            for (const auto& entry : fs::recursive_directory_iterator(arg))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
            // Directory iteration has no specified order, so sorting keeps the run order of a
            // folder repeatable.
            std::sort(files.begin(), files.end());
            for (const auto& f : files) {
                failures += runFile(f);
                ++inputs;
            }
        } else {
            failures += runFile(arg);
            ++inputs;
        }
    }
    std::printf("ran %d inputs\n", inputs);
    // An unreadable file counts as an input but also as a failure; an empty folder gives status 1
    // too.
    return failures == 0 && inputs > 0 ? 0 : 1;
}
