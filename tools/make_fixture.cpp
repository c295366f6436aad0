// make-fixture DESCRIPTION.json DATA_DIR: builds a data directory from a JSON description.
#include "fixture/FixtureBuilder.h"

#include <iostream>

// Exits with 2 for a wrong number of arguments and 1 when building fails, so scripts can tell the
// two apart. The reason for a failure comes from buildFixtureFromFile through error.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: make-fixture DESCRIPTION.json DATA_DIR\n"
                     "Builds the data directory DATA_DIR (which must not exist or be empty) from the "
                     "description.\n";
        return 2;
    }
    std::string error;
    if (!kelvo::fixture::buildFixtureFromFile(argv[1], argv[2], error)) {
        std::cerr << "make-fixture: " << error << "\n";
        return 1;
    }
    return 0;
}
