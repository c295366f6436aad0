#pragma once

// Pairs of names and whether they are one name without regard to case: the keyed list, the mappings
// and the agent names all answer the same.
struct FoldPair {
    const char* a;
    const char* b;
    bool same;
};

inline constexpr FoldPair kFoldPairs[] = {
    {"Weiß", "WEISS", true},
    {"Weiß", "weiss", true},
    {"Groß", "GROSS", true},
    {"Straße", "STRAẞE", true}, // the capital sharp s
    {"Müller", "MÜLLER", true},
    {"Ǆemal", "ǆemal", true},
    {"ﬁle", "FILE", true},        // a ligature folds to its letters
    {"ΣΊΣΥΦΟΣ", "σίσυφος", true}, // final sigma
    {"Anna/Firma", "ANNA/FIRMA", true},
    {"", "", true},
    {"Weiß", "Weis", false},
    {"Müller", "Muller", false},
    {"Anna", "Anna ", false},
    {"İstanbul", "istanbul", false}, // the default folding, not the Turkish one
};
