// Feeds every corpus file to a fuzz target without libFuzzer, so the normal
// test run checks the kept inputs. Arguments: files or folders; none: the
// target's corpus folder in the source tree.

#include "FuzzCheck.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

int main(int argc, char **argv)
{
    std::vector<std::string> roots(argv + 1, argv + argc);
    if (roots.empty())
        roots.push_back(TALVEX_FUZZ_CORPUS);

    std::vector<fs::path> files;
    for (const std::string &root : roots) {
        if (fs::is_directory(root)) {
            for (const auto &entry : fs::recursive_directory_iterator(root)) {
                if (entry.is_regular_file())
                    files.push_back(entry.path());
            }
        } else if (fs::is_regular_file(root)) {
            files.push_back(root);
        } else {
            std::fprintf(stderr, "no such corpus file or folder: %s\n", root.c_str());
            return 1;
        }
    }
    if (files.empty()) {
        std::fprintf(stderr, "no corpus inputs found\n");
        return 1;
    }
    std::sort(files.begin(), files.end());

    const uint8_t none = 0;
    LLVMFuzzerTestOneInput(&none, 0); // the empty input, as libFuzzer always tries it
    for (const fs::path &file : files) {
        std::ifstream in(file, std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                      std::istreambuf_iterator<char>()};
        if (!in.good() && !in.eof()) {
            std::fprintf(stderr, "cannot read %s\n", file.c_str());
            return 1;
        }
        const std::string name = file.string();
        talvex::fuzz::inputName = name.c_str();
        LLVMFuzzerTestOneInput(
            bytes.empty() ? &none : reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
    }
    talvex::fuzz::inputName = nullptr;
    std::printf("%zu corpus inputs replayed, every property held\n", files.size());
    return 0;
}
