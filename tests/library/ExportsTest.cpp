// The library exports exactly its entry points: read from the ELF dynamic symbol table of the file.
#include "LibraryApi.h"

#include <cstring>
#include <elf.h>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

// Compares the names a shared library really exports with a written list of entry points. One
// helper reads the 64-bit ELF file and collects the defined global and weak names from its dynamic
// symbol table, the other reads the list. The tests then ask for equal sets, for each listed name
// to resolve at run time, and for the names with an underscore and a number to appear as written.
std::set<std::string> definedDynamicSymbols(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::set<std::string> names;
    // A file that could not be opened leaves the vector empty and ends here too.
    if (file.size() < sizeof(Elf64_Ehdr)) return names;
    Elf64_Ehdr header;
    std::memcpy(&header, file.data(), sizeof header);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64)
        return names;
    auto section = [&](std::size_t i) {
        Elf64_Shdr s;
        // Headers are copied out because the bytes in the vector need not be aligned for the
        // struct. The step is the entry size the file states.
        std::memcpy(&s, file.data() + header.e_shoff + i * header.e_shentsize, sizeof s);
        return s;
    };
    for (std::size_t i = 0; i < header.e_shnum; ++i) {
        const Elf64_Shdr symbols = section(i);
        if (symbols.sh_type != SHT_DYNSYM) continue;
        // For a symbol table, sh_link is the index of the section that holds its names.
        const Elf64_Shdr strings = section(symbols.sh_link);
        for (std::size_t k = 0; k < symbols.sh_size / sizeof(Elf64_Sym); ++k) {
            Elf64_Sym sym;
            std::memcpy(&sym, file.data() + symbols.sh_offset + k * sizeof sym, sizeof sym);
            const unsigned bind = ELF64_ST_BIND(sym.st_info);
            // Undefined entries are imports from other libraries, and local ones cannot be linked
            // against.
            if (sym.st_shndx == SHN_UNDEF || (bind != STB_GLOBAL && bind != STB_WEAK)) continue;
            names.insert(file.data() + strings.sh_offset + sym.st_name);
        }
    }
    return names;
}

std::set<std::string> entryPointList() {
    std::ifstream in(BRELLIN32_ENTRY_POINTS);
    std::set<std::string> names;
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') names.insert(line);
    return names;
}

TEST(ExportsTest, ExactlyTheEntryPoints) {
    const std::set<std::string> expected = entryPointList();
    // The fixed count also stops the comparison from passing on two empty sets if neither file
    // could be read.
    ASSERT_EQ(expected.size(), 122u);
    EXPECT_EQ(definedDynamicSymbols(BRELLIN32_PATH), expected);
}

TEST(ExportsTest, EveryEntryPointResolvesByName) {
    for (const std::string& name : entryPointList())
        EXPECT_NE(libtest::entryPoint(name.c_str()), nullptr) << name;
}

TEST(ExportsTest, DecoratedNameAppearsWithAnUnderscore) {
    const std::set<std::string> exported = definedDynamicSymbols(BRELLIN32_PATH);
    for (const char* decorated : {"_MyPrint_12", "_SharedFieldBody_16", "_FormFields_16",
                                  "_DumpOneCDRecord_16", "_NeuCDRecordAction_16"})
        EXPECT_EQ(exported.count(decorated), 1u) << decorated;
}

} // namespace
