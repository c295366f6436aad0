// The menu and toolbar state of a graph view as event sequences against a recording window.
#include "app/MenuAppearance.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>

namespace {
// Visibility and enabling are held apart because the form sets them in separate calls. Both start
// true, so a control that received only one of the two calls keeps true for the other.
struct State {
    bool visible = true; // a freshly designed form shows and enables everything
    bool enabled = true;
    bool operator==(const State&) const = default;
};

// Stands in for the window and keeps both the final state of each control and the order of the
// calls that led there. An entry appears in a map only once a setter has touched it.
class RecordingForm : public AppearanceTarget {
  public:
    explicit RecordingForm(bool graphView = true) : graphView_(graphView) {}
    // A key's presence is evidence in itself: tests use contains and isEmpty to tell an untouched
    // control from one that was set to visible and enabled.
    QMap<QString, State> Menus, Buttons;
    // One entry per setter call in order of arrival: mv and me for menu visible and enabled, bv
    // and be for the same on buttons, then a space and the name.
    QStringList Calls;
    // The subscript creates the entry with its defaults on first touch; the comma then logs the
    // call within the same statement.
    void SetMenuVisible(const char* n, bool v) override { Menus[n].visible = v, Calls << QString("mv ") + n; }
    void SetMenuEnabled(const char* n, bool e) override { Menus[n].enabled = e, Calls << QString("me ") + n; }
    bool IsGraphView() const override { return graphView_; }
    void SetButtonVisible(const char* k, bool v) override {
        Buttons[k].visible = v, Calls << QString("bv ") + k;
    }
    void SetButtonEnabled(const char* k, bool e) override {
        Buttons[k].enabled = e, Calls << QString("be ") + k;
    }

    // A name that was never set comes back as a default State, which equals kOn. Expecting kOn
    // therefore does not prove that the menu was touched; use Menus.contains for that.
    State Menu(const char* name) const { return Menus.value(name); }
    State Button(const char* key) const { return Buttons.value(key); }

  private:
    bool graphView_;
};

constexpr State kOn{true, true};
constexpr State kGrey{true, false};
constexpr State kHidden{false, false};

// All events go to one form, so what comes back is the sum of the whole sequence. The appearance
// belongs to the caller and keeps its state, so a test can send it further events afterwards.
RecordingForm Replay(std::initializer_list<int16_t> events, MenuAppearance& appearance) {
    RecordingForm form;
    for (int16_t e : events)
        appearance.RefreshMenu(e, form);
    return form;
}

TEST(MenuAppearance, NewAgentInteractionViewOfAWorkflowWithBothFields) {
    MenuAppearance appearance;
    RecordingForm form = Replay({12, 3, 9, 7, 5}, appearance);
    const char* grey[] = {"mnuViewArrangeCircle", "mnuViewSelectOneAgent", "mnuFilterCalculationDiffWorkflow",
                          "mnuCalcDiffWorkflow",  "mnuShowDiffWorkflow",   "mnuAnimationStop",
                          "mnuAnimationPause",    "mnuAnimationSlower",    "mnuAnimationFaster"};
    int managed = 0;
    // Entries count from 1 up to and including kEntries. Numbers without a menu give a null name
    // and must be skipped before strcmp sees them.
    for (int i = 1; i <= MenuAppearance::kEntries; ++i) {
        const char* name = MenuAppearance::MenuName(i);
        if (!name) continue;
        ++managed;
        // The names are C strings from different places, so their text is compared; == would
        // compare addresses.
        const bool isGrey =
            std::any_of(std::begin(grey), std::end(grey), [&](const char* g) { return !strcmp(g, name); });
        EXPECT_EQ(form.Menu(name), isGrey ? kGrey : kOn) << name;
    }
    // Pins the number of named entries, so a menu added to or dropped from the table shows up here
    // even if its state would pass the loop.
    EXPECT_EQ(managed, 41);
    for (const char* k : {"k1", "k5", "k13"})
        EXPECT_EQ(form.Button(k), kOn) << k;
    // k1/k2 and k5/k9 behave as pairs of which at most one shows in these tests. Here k1 and k5
    // show; event 11 brings k2 in place of k1, and event 10 instead of 9 brings k9 in place of k5.
    for (const char* k : {"k12", "k14", "k15", "k16"})
        EXPECT_EQ(form.Button(k), kGrey) << k;
    for (const char* k : {"k2", "k9"})
        EXPECT_EQ(form.Button(k), kHidden) << k;

    // A second workflow: Open greys, the three difference items come alive.
    RecordingForm after;
    // The same appearance goes on from the five events above, but writes to an empty form, so what
    // is read below comes from event 6 alone.
    appearance.RefreshMenu(6, after);
    EXPECT_EQ(after.Menu("mnuFileDatabaseOpen"), kGrey);
    for (const char* n : {"mnuFilterCalculationDiffWorkflow", "mnuCalcDiffWorkflow", "mnuShowDiffWorkflow"})
        EXPECT_EQ(after.Menu(n), kOn) << n;
}

TEST(MenuAppearance, EventSequencesGiveTheirStates) {
    // The initializer lists do not own their elements: the arrays behind them live as long as
    // `cases`. A Case copied out of this test would point at dead storage.
    struct Case {
        const char* name;
        std::initializer_list<int16_t> events;
        std::initializer_list<std::pair<const char*, State>> menus;
        std::initializer_list<std::pair<const char*, State>> buttons;
    };
    // Only the controls listed in a case are checked, and an empty list checks none. The animation
    // cases share the start 3, 9, 7, 5: adding 21 greys Start and enables Stop, a following 23
    // enables Start again and greys Pause, and a following 22 enables Start and greys Stop.
    const Case cases[] = {
        {"one in the centre hides the animation",
         {3, 10, 17, 5},
         {{"mnuAnimationStart", kGrey},
          {"mnuAnimationStop", kGrey},
          {"mnuAnimationFaster", kGrey},
          {"mnuViewSelectOneAgent", kOn}},
         {{"k13", kHidden}, {"k15", kHidden}, {"k16", kHidden}, {"k12", kHidden}, {"k14", kHidden}}},
        {"step sequence hides the layout buttons",
         {3, 13, 8, 5},
         {{"mnuViewArrange", kGrey}, {"mnuViewSelectOneAgent", kGrey}, {"mnuShowTasksOrAgents", kGrey}},
         {{"k1", kHidden}, {"k2", kHidden}, {"k5", kHidden}, {"k9", kHidden}}},
        {"agent event in an agents-only workflow changes nothing",
         {1, 9, 7, 5},
         {{"mnuShowTasksOrAgents", kGrey},
          {"mnuStatisticSingleOverview", kGrey},
          {"mnuViewSingleTask", kGrey}},
         {{"k5", kHidden}, {"k9", kHidden}}},
        {"task view of both shows the task list button",
         {3, 10, 7, 5},
         {{"mnuShowTasksOrAgents", kOn}, {"mnuStatisticSingleOneAT", kOn}},
         {{"k5", kHidden}, {"k9", kOn}}},
        {"tasks only",
         {2, 10, 7, 5},
         {{"mnuViewSingleAgent", kGrey},
          {"mnuViewSingleTask", kOn},
          {"mnuFilterCalculationTasks", kOn},
          {"mnuFilterCalculationAgent", kGrey}},
         {}},
        {"running animation",
         {3, 9, 7, 5, 21},
         {{"mnuAnimationStart", kGrey}, {"mnuAnimationStop", kOn}, {"mnuAnimationFaster", kOn}},
         {{"k13", kGrey}, {"k15", kOn}, {"k16", kOn}, {"k12", kOn}, {"k14", kOn}}},
        {"paused animation",
         {3, 9, 7, 5, 21, 23},
         {{"mnuAnimationStart", kOn}, {"mnuAnimationStop", kOn}, {"mnuAnimationPause", kGrey}},
         {{"k13", kOn}, {"k15", kOn}, {"k16", kGrey}, {"k12", kGrey}}},
        {"stopped after running",
         {3, 9, 7, 5, 21, 22},
         {{"mnuAnimationStart", kOn}, {"mnuAnimationStop", kGrey}, {"mnuAnimationSlower", kGrey}},
         {{"k13", kOn}, {"k15", kGrey}}},
        {"matrix then circle",
         {3, 9, 7, 5, 11},
         {{"mnuViewArrangeCircle", kOn}, {"mnuViewArrangeCluster", kGrey}},
         {{"k1", kHidden}, {"k2", kOn}}},
        {"workbook emptied",
         {3, 9, 7, 5, 4},
         {{"mnuFileDatabaseClose", kGrey},
          {"mnuView", kGrey},
          {"mnuFilter", kGrey},
          {"mnuWindow", kGrey},
          {"mnuStatistic", kGrey},
          {"mnuFileDatabaseOpen", kOn}},
         {}},
    };
    for (const Case& c : cases) {
        // A new appearance for each case, since it remembers earlier events and would carry them
        // into the next sequence.
        MenuAppearance appearance;
        RecordingForm form = Replay(c.events, appearance);
        for (const auto& [name, state] : c.menus)
            EXPECT_EQ(form.Menu(name), state) << c.name << ": " << name;
        for (const auto& [key, state] : c.buttons)
            EXPECT_EQ(form.Button(key), state) << c.name << ": " << key;
    }
}

TEST(MenuAppearance, UnknownEventsOnlyApplyTheTablesAgain) {
    // Covers zero, a negative number, one above the events used here, and 14 and 15, which lie in
    // the gap between 13 and 17.
    for (int16_t unknown : {int16_t(0), int16_t(14), int16_t(15), int16_t(30), int16_t(-1)}) {
        MenuAppearance appearance;
        RecordingForm before = Replay({3, 9, 7, 5}, appearance);
        // Starting empty is what gives the comparison its force: if an unknown event did nothing,
        // these maps would stay empty and differ from `before`. Equal maps mean the same controls
        // were set again to the same states.
        RecordingForm after;
        appearance.RefreshMenu(unknown, after);
        EXPECT_EQ(after.Menus, before.Menus) << unknown;
        EXPECT_EQ(after.Buttons, before.Buttons) << unknown;
        EXPECT_EQ(appearance.ViewFamily(), 3);
    }
}

TEST(MenuAppearance, AppliesMenusInItsOrderVisibleFirstAndButtonsOnlyOnGraphViews) {
    MenuAppearance appearance;
    // Reports that it is not a graph view, so the refresh must leave the buttons alone while still
    // setting the menus.
    RecordingForm other(false);
    appearance.RefreshMenu(4, other);
    EXPECT_TRUE(other.Buttons.isEmpty());
    ASSERT_GE(other.Calls.size(), 4);
    EXPECT_EQ(other.Calls.mid(0, 4),
              (QStringList{"mv mnuFile", "me mnuFile", "mv mnuFileDatabaseOpen", "me mnuFileDatabaseOpen"}));
    // Entries never set (diff items before event 4, arrange items) leave their controls alone.
    MenuAppearance fresh;
    RecordingForm form;
    // Applied without any event first, so the form shows what the tables hold at the start.
    fresh.ApplyMenuState(form);
    // Asks for the key rather than the state, because Menu would answer kOn for an untouched name
    // as well.
    for (const char* n : {"mnuViewArrangeCircle", "mnuViewArrangeCluster", "mnuCalcDiffWorkflow",
                          "mnuStatisticSingleOverview"})
        EXPECT_FALSE(form.Menus.contains(n)) << n;
    // Value 5 would show a menu as hidden and enabled; buttons never take it.
    EXPECT_EQ(form.Calls.count(QStringLiteral("bv k13")), 1);
    EXPECT_FALSE(form.Buttons.contains("k99"));
    // Nine visibility calls, one for each of k1, k2, k5, k9 and k12 to k16. The filter matches
    // substrings, and the space after bv keeps it to the call prefix.
    EXPECT_EQ(form.Calls.filter("bv ").size(), 9);
}

TEST(Mnemonics, EachCaptionGetsALetterOfItsOwnWithinItsMenu) {
    // The lists run in parallel: preferred[i] and marked[i] belong to captions[i]. An empty
    // preferred list means no caption asks for a letter.
    struct Case {
        const char* name;
        QStringList captions;
        QList<QChar> preferred;
        QStringList marked;
    };
    // In the second case the first caption takes K, the next finds K used and takes the initial of
    // its second word, A, and the third has no other initial and takes its next letter, o. Earlier
    // captions win, so reordering a menu can change its letters.
    const Case cases[] = {
        {"preferred letters",
         {"Open...", "Close", "Exit"},
         {u'O', u'C', u'x'},
         {"&Open...", "&Close", "E&xit"}},
        {"initials, then any free letter",
         {"Kommunikationsbeziehungen Bearbeiter", "Kommunikationsbeziehungen Aufgabe", "Kommunikation"},
         {},
         {"&Kommunikationsbeziehungen Bearbeiter", "Kommunikationsbeziehungen &Aufgabe", "K&ommunikation"}},
        {"a taken preferred letter falls back", {"Save", "Settings"}, {u'S', u'S'}, {"&Save", "S&ettings"}},
        {"letter case counts once", {"open", "Options"}, {}, {"&open", "O&ptions"}},
        {"umlauts and other letter case", {"Öffnen", "öl"}, {u'Ö', u'Ö'}, {"&Öffnen", "ö&l"}},
        {"a caption's own ampersand stays", {"Drag & Drop"}, {}, {"&Drag && Drop"}},
        {"no free letter leaves it plain", {"A", "a", "..."}, {}, {"&A", "a", "..."}},
    };
    for (const Case& c : cases) {
        const QStringList marked = MarkMnemonics(c.captions, c.preferred);
        EXPECT_EQ(marked, c.marked) << c.name;
        // Removing the marks must give back the exact caption, including a doubled ampersand:
        // "&Drag && Drop" returns to "Drag & Drop".
        for (qsizetype i = 0; i < marked.size(); ++i)
            EXPECT_EQ(PlainCaption(marked[i]), c.captions[i]) << c.name;
    }
    // The letter comes back in upper case whatever the caption holds, so callers can compare
    // without regard to case.
    EXPECT_EQ(MnemonicOf("E&xit"), QChar(u'X'));
    // A doubled ampersand is a literal one and marks nothing; the result is then the null QChar.
    EXPECT_EQ(MnemonicOf("&&Drag"), QChar());
    // The search must step over the doubled pair as a unit and go on to the single ampersand
    // behind it.
    EXPECT_EQ(MnemonicOf("Drag && &Drop"), QChar(u'D'));
    EXPECT_EQ(MnemonicOf("Plain"), QChar());
}
} // namespace
