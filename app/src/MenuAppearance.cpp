/*
 * Keeps a small state number for each row of menu items and toolbar keys and carries it over to a
 * form. SetEvent changes the numbers for an event code, ApplyMenuState splits them into visible
 * and enabled, and the command records supply the names behind the rows. State builds up: an event
 * writes only the rows it lists, so the result depends on the events before it. The functions at
 * the end place, strip and find the & marks in captions.
 */
#include "app/MenuAppearance.h"

#include "app/ViewCommandTable.h"

#include <initializer_list>

namespace {
using Names = std::array<const char*, MenuAppearance::kEntries + 1>;

/// The menu items and toolbar keys by their rows in the tables, as the command records give them.
struct Rows {
    // Rows count from 1, so slot 0 stays null, as does a row that no record names.
    Names menus{};
    Names buttons{};
};

const Rows& RowsOfRecords() {
    // Built once, at the first call. It stores the records' own name pointers, so the records must
    // last as long as the program uses them.
    static const Rows rows = [] {
        // Indexed by button number, with 0 standing for no key; a record's number must stay within
        // 0 to 16.
        static const char* const kKeys[] = {nullptr, "k1",  "k2",  "k3",  "k4",  "k5",  "k6",  "k7", "k8",
                                            "k9",    "k10", "k11", "k12", "k13", "k14", "k15", "k16"};
        Rows r;
        for (const ViewCommandRecord& record : ViewCommandRecords()) {
            // If two records carry the same row, the later one wins.
            if (record.stateIndex > 0) r.menus[record.stateIndex] = record.name;
            for (const ViewButton& button : record.buttons)
                if (button.stateIndex > 0) r.buttons[button.stateIndex] = kKeys[button.number];
        }
        return r;
    }();
    return rows;
}

// The order the state is shown in: menus, then (graph views only) buttons.
constexpr int kMenuOrder[] = {1,  3,  4,  11, 12, 13, 9,  14, 15, 10, 40, 41, 42, 33,
                              24, 23, 43, 26, 29, 16, 19, 22, 28, 25, 36, 37, 38, 39,
                              30, 17, 18, 34, 35, 27, 31, 32, 44, 45, 46, 47, 48};
// A button row left out here never reaches the form, whatever state it holds, so a new row has to
// be added here too.
constexpr int kButtonOrder[] = {1, 2, 5, 9, 12, 13, 14, 15, 16};

using Entries = std::initializer_list<int>;

struct Change {
    // Bit 2 means visible and bit 4 enabled: 7 is both, 3 is visible but greyed, 1 is neither.
    int16_t value;
    Entries menus;
    Entries buttons;
};
} // namespace

// Sets the state before the first event. Rows that kMenuOrder shows but these lists omit get their
// first value from an event, such as row 22 from events 4 to 6.
MenuAppearance::MenuAppearance() : trace_("MenuAppearance") {
    for (int i : {1, 3, 9, 10, 12, 13, 14, 15, 16, 17, 18, 19, 25, 26, 27, 28, 29, 30, 40, 41, 42, 43, 44})
        menu_[i] = 7;
    for (int i : {4, 11, 33, 45, 46, 47, 48})
        menu_[i] = 3;
    for (int i : {1, 2, 5, 9})
        button_[i] = 1;
    button_[12] = 7;
    for (int i : {13, 14, 15, 16})
        button_[i] = 3;
}

const char* MenuAppearance::MenuName(int index) {
    return index >= 1 && index <= kEntries ? RowsOfRecords().menus[index] : nullptr;
}

const char* MenuAppearance::ButtonKey(int index) {
    return index >= 1 && index <= kEntries ? RowsOfRecords().buttons[index] : nullptr;
}

// Changes the stored state alone; the form follows at the next ApplyMenuState. An unknown code
// changes nothing.
void MenuAppearance::SetEvent(int16_t nMode) {
    auto apply = [this](std::initializer_list<Change> changes) {
        for (const Change& c : changes) {
            for (int i : c.menus)
                menu_[i] = c.value;
            for (int i : c.buttons)
                button_[i] = c.value;
        }
    };
    switch (nMode) {
    case 1:
        // Remembered because events 9, 10 and 13 act only while the last family set is 3.
        viewFamily_ = 1;
        apply({{7, {11, 12, 14, 17, 18, 25, 36, 39, 40}, {}},
               {3, {9, 10, 13, 15, 34, 35, 37, 38, 41, 42}, {}},
               {1, {}, {5, 9}}});
        break;
    case 2:
        viewFamily_ = 2;
        // Mirrors event 1: rows 12 and 14 drop from 7 to 3 while 13 and 15 rise from 3 to 7.
        apply({{7, {11, 13, 15, 25, 34, 36, 39, 41}, {}},
               {3, {9, 10, 12, 14, 17, 18, 35, 37, 38, 40, 42}, {}},
               {1, {}, {5, 9}}});
        break;
    case 3:
        viewFamily_ = 3;
        apply({{7, {9, 10, 11, 12, 13, 14, 15, 17, 18, 25, 34, 35, 36, 39, 40, 41, 42}, {5, 9}},
               {3, {37, 38}, {}}});
        break;
    case 4:
        apply({{7, {1, 3, 26, 29}, {}}, {3, {4, 11, 16, 22, 25, 27, 28, 30, 31, 32}, {}}});
        break;
    case 5:
        apply({{7, {1, 3, 4, 11, 16, 19, 26, 27, 28, 29, 30}, {}}, {3, {22, 31, 32}, {}}});
        break;
    case 6:
        apply({{7, {1, 4, 11, 16, 19, 22, 26, 27, 28, 29, 30, 31, 32}, {}}, {3, {3}, {}}});
        break;
    case 7:
        apply({{7, {33}, {}}, {3, {43}, {}}});
        break;
    case 8:
        apply({{3, {33, 43}, {}}, {1, {}, {1, 2}}});
        break;
    case 17:
        apply({{7, {43}, {}}, {3, {44, 45, 46, 47, 48}, {}}, {1, {}, {12, 13, 14, 15, 16}}});
        break;
    case 9:
        // Events 9 and 10 swap buttons 5 and 9, so that one is shown and the other hidden; event
        // 13 hides both and greys row 35.
        if (viewFamily_ == 3) apply({{7, {35, 37, 38}, {5}}, {1, {}, {9}}});
        break;
    case 10:
        if (viewFamily_ == 3) apply({{7, {35, 37, 38}, {9}}, {1, {}, {5}}});
        break;
    case 13:
        if (viewFamily_ == 3) apply({{3, {35}, {}}, {1, {}, {5, 9}}});
        break;
    case 11:
        // Events 11 and 12 are opposites: here row 23 and button 2 become usable while row 24 is
        // greyed and button 1 disappears.
        apply({{7, {23}, {2}}, {3, {24}, {}}, {1, {}, {1}}});
        break;
    case 12:
        apply({{3, {23}, {}}, {7, {24}, {1}}, {1, {}, {2}}});
        break;
    case 21:
        // In events 21 to 23 menu rows 44 to 48 and buttons 12 to 16 run in step: row 44 always
        // gets the value of button 12, row 45 that of button 13, and so on.
        apply({{3, {44}, {12}}, {7, {45, 46, 47, 48}, {13, 14, 15, 16}}});
        break;
    case 23:
        apply({{7, {44, 45}, {12, 13}}, {3, {46, 47, 48}, {14, 15, 16}}});
        break;
    case 22:
        apply({{7, {44}, {12}}, {3, {45, 46, 47, 48}, {13, 14, 15, 16}}});
        break;
    default:
        break;
    }
}

void MenuAppearance::RefreshMenu(int16_t nMode, AppearanceTarget& form) {
    SetEvent(nMode);
    ApplyMenuState(form);
}

void MenuAppearance::ApplyMenuState(AppearanceTarget& form) const {
    for (int i : kMenuOrder) {
        const int16_t v = menu_[i];
        // Any other value, such as 0, leaves the item as the form has it. A value of 3 passes and
        // gives visible (3 & 2 = 2) but disabled (3 & 4 = 0).
        if (v != 1 && v != 3 && v != 5 && v != 7) continue;
        form.SetMenuVisible(MenuName(i), (v & 2) != 0);
        form.SetMenuEnabled(MenuName(i), (v & 4) != 0);
    }
    if (!form.IsGraphView()) return;
    for (int i : kButtonOrder) {
        const int16_t v = button_[i];
        if (v != 1 && v != 3 && v != 7) continue;
        form.SetButtonVisible(ButtonKey(i), (v & 2) != 0);
        form.SetButtonEnabled(ButtonKey(i), (v & 4) != 0);
    }
}

namespace {
QString Folded(QChar c) {
    // Works on a string because upper case can be longer than one character: ß becomes SS.
    return QString(c).toUpper();
}
} // namespace

// Goes through the captions in order, so earlier ones have first claim on a letter. Each tries its
// preferred letter, then the first free start of a word, then any free letter or digit. Without
// wishes, "File" and "Find" become "&File" and "F&ind", since F is taken by then.
QStringList MarkMnemonics(const QStringList& captions, const QList<QChar>& preferred) {
    QStringList marked;
    QList<QString> used;
    for (qsizetype i = 0; i < captions.size(); ++i) {
        const QString& text = captions[i];
        auto free = [&](qsizetype at) {
            return at >= 0 && at < text.size() && text[at].isLetterOrNumber() &&
                   !used.contains(Folded(text[at]));
        };
        qsizetype at = -1;
        // value() gives a null character past the end of the list, so preferred may be shorter
        // than captions.
        const QChar wish = preferred.value(i);
        if (!wish.isNull()) {
            // The preferred letter as written first, then in the other letter case.
            qsizetype p = text.indexOf(wish);
            if (p < 0) p = text.indexOf(wish, 0, Qt::CaseInsensitive);
            if (free(p)) at = p;
        }
        for (qsizetype p = 0; at < 0 && p < text.size(); ++p)
            if ((p == 0 || text[p - 1].isSpace()) && free(p)) at = p;
        for (qsizetype p = 0; at < 0 && p < text.size(); ++p)
            if (free(p)) at = p;
        QString out;
        for (qsizetype p = 0; p < text.size(); ++p) {
            if (p == at) out += u'&';
            out += text[p];
            // An & that belongs to the text is doubled, or Qt would take it for a mnemonic mark.
            if (text[p] == u'&') out += u'&';
        }
        // A caption with no free letter stays unmarked and blocks nothing for those after it.
        if (at >= 0) used.append(Folded(text[at]));
        marked.append(out);
    }
    return marked;
}

// Undoes the marking: "&File" gives "File" and "A && B" gives "A & B". A single & at the very end
// is kept.
QString PlainCaption(const QString& caption) {
    QString plain;
    for (qsizetype p = 0; p < caption.size(); ++p) {
        if (caption[p] == u'&' && p + 1 < caption.size()) ++p;
        plain += caption[p];
    }
    return plain;
}

// Returns the marked letter in upper case, or a null character if there is none. Doubled marks are
// stepped over as a pair, so "A && &Bild" gives B.
QChar MnemonicOf(const QString& caption) {
    for (qsizetype p = 0; p + 1 < caption.size(); ++p) {
        if (caption[p] != u'&') continue;
        if (caption[p + 1] != u'&') return Folded(caption[p + 1]).at(0);
        ++p;
    }
    return {};
}
