#include "app/MenuAppearance.h"

#include <initializer_list>

namespace {
const char* const kMenuNames[MenuAppearance::kEntries + 1] = {
    nullptr,
    "mnuFile",                          // 1
    nullptr,                            // 2
    "mnuFileDatabaseOpen",              // 3
    "mnuFileDatabaseClose",             // 4
    nullptr,                            // 5
    nullptr,                            // 6
    nullptr,                            // 7
    nullptr,                            // 8
    "mnuViewWorkstepAgentTask",         // 9
    "mnuViewSingleAgentTask",           // 10
    "mnuView",                          // 11
    "mnuViewWorkstepAgent",             // 12
    "mnuViewWorkstepTask",              // 13
    "mnuViewSingleAgent",               // 14
    "mnuViewSingleTask",                // 15
    "mnuFilter",                        // 16
    "mnuFilterCalculationHierarchy",    // 17
    "mnuFilterCalculationAgent",        // 18
    "mnuFilterPresentationDocument",    // 19
    nullptr,                            // 20
    nullptr,                            // 21
    "mnuFilterCalculationDiffWorkflow", // 22
    "mnuViewArrangeCircle",             // 23
    "mnuViewArrangeCluster",            // 24
    "mnuStatistic",                     // 25
    "mnuExtras",                        // 26
    "mnuExtrasNodeCaption",             // 27
    "mnuExtrasEdgeCaption",             // 28
    "mnuExtrasOptions",                 // 29
    "mnuWindow",                        // 30
    "mnuCalcDiffWorkflow",              // 31
    "mnuShowDiffWorkflow",              // 32
    "mnuViewArrange",                   // 33
    "mnuFilterCalculationTasks",        // 34
    "mnuShowTasksOrAgents",             // 35
    "mnuStatisticWorkstepOverview",     // 36
    "mnuStatisticSingleOverview",       // 37
    "mnuStatisticSingleOneAT",          // 38
    "mnuStatisticSingleOneVersusOther", // 39
    "mnuViewOneAgent",                  // 40
    "mnuViewOneTask",                   // 41
    "mnuViewOneAgentTask",              // 42
    "mnuViewSelectOneAgent",            // 43
    "mnuAnimationStart",                // 44
    "mnuAnimationStop",                 // 45
    "mnuAnimationPause",                // 46
    "mnuAnimationSlower",               // 47
    "mnuAnimationFaster",               // 48
    nullptr,                            // 49
    nullptr,                            // 50
};

const char* ButtonKeyOf(int index) {
    switch (index) {
    case 1:
        return "k1";
    case 2:
        return "k2";
    case 5:
        return "k5";
    case 9:
        return "k9";
    case 12:
        return "k13";
    case 13:
        return "k15";
    case 14:
        return "k16";
    case 15:
        return "k12";
    case 16:
        return "k14";
    default:
        return nullptr;
    }
}

// The order the state is shown in: menus, then (graph views only) buttons.
constexpr int kMenuOrder[] = {1,  3,  4,  11, 12, 13, 9,  14, 15, 10, 40, 41, 42, 33,
                              24, 23, 43, 26, 29, 16, 19, 22, 28, 25, 36, 37, 38, 39,
                              30, 17, 18, 34, 35, 27, 31, 32, 44, 45, 46, 47, 48};
constexpr int kButtonOrder[] = {1, 2, 5, 9, 12, 13, 14, 15, 16};

using Entries = std::initializer_list<int>;

struct Change {
    int16_t value;
    Entries menus;
    Entries buttons;
};
} // namespace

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
    return index >= 1 && index <= kEntries ? kMenuNames[index] : nullptr;
}

const char* MenuAppearance::ButtonKey(int index) {
    return ButtonKeyOf(index);
}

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
        viewFamily_ = 1;
        apply({{7, {11, 12, 14, 17, 18, 25, 36, 39, 40}, {}},
               {3, {9, 10, 13, 15, 34, 35, 37, 38, 41, 42}, {}},
               {1, {}, {5, 9}}});
        break;
    case 2:
        viewFamily_ = 2;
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
        if (viewFamily_ == 3) apply({{7, {35, 37, 38}, {5}}, {1, {}, {9}}});
        break;
    case 10:
        if (viewFamily_ == 3) apply({{7, {35, 37, 38}, {9}}, {1, {}, {5}}});
        break;
    case 13:
        if (viewFamily_ == 3) apply({{3, {35}, {}}, {1, {}, {5, 9}}});
        break;
    case 11:
        apply({{7, {23}, {2}}, {3, {24}, {}}, {1, {}, {1}}});
        break;
    case 12:
        apply({{3, {23}, {}}, {7, {24}, {1}}, {1, {}, {2}}});
        break;
    case 21:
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
        if (v != 1 && v != 3 && v != 5 && v != 7) continue;
        form.SetMenuVisible(kMenuNames[i], (v & 2) != 0);
        form.SetMenuEnabled(kMenuNames[i], (v & 4) != 0);
    }
    if (!form.IsGraphView()) return;
    for (int i : kButtonOrder) {
        const int16_t v = button_[i];
        if (v != 1 && v != 3 && v != 7) continue;
        form.SetButtonVisible(ButtonKeyOf(i), (v & 2) != 0);
        form.SetButtonEnabled(ButtonKeyOf(i), (v & 4) != 0);
    }
}
