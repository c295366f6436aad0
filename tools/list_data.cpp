// list-data DATA_DIR: prints the settings, servers, databases and views of a data directory.
#include "listing/DataListing.h"

#include <iostream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: list-data DATA_DIR\n";
        return 2;
    }
    std::string error;
    const bool ok = kelvo::fixture::listData(argv[1], std::cout, error);
    std::cout.flush();
    if (!ok) {
        std::cerr << "list-data: " << error << "\n";
        return 1;
    }
    return 0;
}
