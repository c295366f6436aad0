// gen-sample [FILE]: writes the description of the bundled sample data directory to FILE, or to
// standard output.
#include "sample/SampleGenerator.h"

#include <cstdio>
#include <fstream>
#include <iostream>

int main(int argc, char** argv) {
    if (argc > 2) {
        std::cerr << "usage: gen-sample [FILE]\n";
        return 2;
    }
    const std::string text = kelvo::fixture::sampleDescriptionText();
    if (argc == 1) {
        std::cout << text;
        std::cout.flush();
        if (!std::cout) {
            std::cerr << "gen-sample: cannot write to standard output\n";
            return 1;
        }
        return 0;
    }
    // Write beside the target and rename, so a failed write leaves the old file whole.
    const std::string target = argv[1];
    const std::string temp = target + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text;
        out.close();
        if (!out) {
            std::remove(temp.c_str());
            std::cerr << "gen-sample: " << target << ": cannot be written\n";
            return 1;
        }
    }
    if (std::rename(temp.c_str(), target.c_str()) != 0) {
        std::remove(temp.c_str());
        std::cerr << "gen-sample: " << target << ": cannot be replaced\n";
        return 1;
    }
    return 0;
}
