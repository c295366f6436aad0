#include "model/AgentName.h"
#include "model/AvailableAgentsMapping.h"
#include "model/Codes.h"

#include "FoldCases.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

struct SplitCase {
    const char* name;
    const char* systemUnit;
    const char* commonName;
    QStringList units; // unit 1 first
    const char* organization;
    const char* country;
    const char* rebuilt;
};

class AgentNameSplit : public testing::TestWithParam<SplitCase> {};

TEST_P(AgentNameSplit, SplitsAndRebuilds) {
    const SplitCase& c = GetParam();
    AgentName name;
    name.SetUserName(QString::fromUtf8(c.name));
    EXPECT_EQ(name.SystemUnit(), QString::fromUtf8(c.systemUnit));
    EXPECT_EQ(name.CommonName(), QString::fromUtf8(c.commonName));
    ASSERT_EQ(name.UnitCount(), c.units.size());
    for (int16_t k = 1; k <= name.UnitCount(); ++k)
        EXPECT_EQ(name.OrganizationalUnit(k), c.units.at(k - 1));
    EXPECT_EQ(name.OrganizationalUnit(0), "");
    EXPECT_EQ(name.OrganizationalUnit(static_cast<int16_t>(c.units.size() + 1)), "");
    EXPECT_EQ(name.Organization(), QString::fromUtf8(c.organization));
    EXPECT_EQ(name.Country(), QString::fromUtf8(c.country));
    EXPECT_EQ(name.UserName(), QString::fromUtf8(c.rebuilt));
    EXPECT_EQ(name.OriginalName(), QString::fromUtf8(c.name));
}

INSTANTIATE_TEST_SUITE_P(
    Names, AgentNameSplit,
    testing::Values(SplitCase{"CN=Hans Meier/OU=Einkauf/OU=Nord/O=Firma/C=DE",
                              "",
                              "Hans Meier",
                              {"Nord", "Einkauf"},
                              "Firma",
                              "DE",
                              "CN=Hans Meier/OU=Einkauf/OU=Nord/O=Firma/C=DE"},
                    SplitCase{"SY=Zentrale/CN=Hans Meier/O=Firma",
                              "Zentrale",
                              "Hans Meier",
                              {},
                              "Firma",
                              "",
                              "SY=Zentrale/CN=Hans Meier/O=Firma"},
                    SplitCase{"Hans Meier", "", "Hans Meier", {}, "", "", "CN=Hans Meier"},
                    // Keys are case-sensitive: lower-case keys make a flat name.
                    SplitCase{"cn=hans meier/ou=einkauf/o=firma",
                              "",
                              "cn=hans meier/ou=einkauf/o=firma",
                              {},
                              "",
                              "",
                              "CN=cn=hans meier/ou=einkauf/o=firma"},
                    // Abbreviated form: no keys, so the whole text is the common name.
                    SplitCase{"Hans Meier/Einkauf/Firma",
                              "",
                              "Hans Meier/Einkauf/Firma",
                              {},
                              "",
                              "",
                              "CN=Hans Meier/Einkauf/Firma"},
                    // More than four units: all are kept, unit 1 nearest the organisation.
                    SplitCase{"CN=Anna/OU=u6/OU=u5/OU=u4/OU=u3/OU=u2/OU=u1/O=Firma",
                              "",
                              "Anna",
                              {"u1", "u2", "u3", "u4", "u5", "u6"},
                              "Firma",
                              "",
                              "CN=Anna/OU=u6/OU=u5/OU=u4/OU=u3/OU=u2/OU=u1/O=Firma"},
                    // A key before an earlier matched key is not seen.
                    SplitCase{"O=Firma/CN=Anna", "", "Anna", {}, "", "", "CN=Anna"},
                    SplitCase{"CN=Jörg Übel/OU=/O=Müller AG/C=AT",
                              "",
                              "Jörg Übel",
                              {""},
                              "Müller AG",
                              "AT",
                              "CN=Jörg Übel/OU=/O=Müller AG/C=AT"},
                    SplitCase{"", "", "", {}, "", "", ""}));

struct FilterCase {
    const char* name;
    int16_t filter;
    const char* agent;
};

class AgentNameFilter : public testing::TestWithParam<FilterCase> {};

TEST_P(AgentNameFilter, JoinsTheSelectedParts) {
    const FilterCase& c = GetParam();
    AgentName name;
    name.SetUserName(QString::fromUtf8(c.name));
    EXPECT_EQ(name.Agent(c.filter), QString::fromUtf8(c.agent)) << c.name << " / " << c.filter;
}

constexpr const char* kFull = "SY=Zentrale/CN=Hans Meier/OU=Einkauf/OU=Nord/O=Firma/C=DE";
constexpr const char* kSix = "CN=Anna/OU=u6/OU=u5/OU=u4/OU=u3/OU=u2/OU=u1/O=Firma";

INSTANTIATE_TEST_SUITE_P(
    Masks, AgentNameFilter,
    testing::Values(FilterCase{kFull, NamePartAll, "Zentrale/Hans Meier/Einkauf/Nord/Firma/DE"},
                    FilterCase{kFull, NamePartCommonName | NamePartOU1 | NamePartOrganization,
                               "Hans Meier/Nord/Firma"},
                    FilterCase{kFull, NamePartCommonName, "Hans Meier"},
                    FilterCase{kFull, NamePartSystemUnit | NamePartCountry, "Zentrale/DE"},
                    FilterCase{kFull, NamePartOU2, "Einkauf"}, FilterCase{kFull, NamePartOU1, "Nord"},
                    FilterCase{kFull, NamePartOU3 | NamePartOU4, ""}, // no such units
                    FilterCase{kFull, 0, ""}, FilterCase{"Hans Meier", NamePartCommonName, "Hans Meier"},
                    FilterCase{"Hans Meier", NamePartAll, "Hans Meier"},
                    FilterCase{"Hans Meier", NamePartAll & ~NamePartCommonName, ""},
                    FilterCase{kSix, NamePartAll, "Anna/u4/u3/u2/u1/Firma"}, // the filter reaches units 1..4
                    FilterCase{kSix, NamePartOU4, "u4"},
                    FilterCase{"CN=Jörg/OU=/O=Müller AG", NamePartAll, "Jörg/Müller AG"}));

TEST(AvailableAgentsMapping, FullNamesEqualUnderFullCaseFoldingAreOneName) {
    for (const FoldPair& c : kFoldPairs) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        const QString a = QString::fromUtf8(c.a);
        const QString b = QString::fromUtf8(c.b);
        AvailableAgentsMapping agents;
        ASSERT_EQ(agents.AddAgent(a), 1);
        EXPECT_EQ(agents.AddAgent(b), c.same ? 1 : 2);
        EXPECT_EQ(agents.NewAgent(), !c.same);
        EXPECT_EQ(agents.GetAgentNumber(b), c.same ? 1 : 2);
        // Appended as read from a file, a name gets its own number; the first one keeps the name.
        EXPECT_EQ(agents.AppendAgent(b), c.same ? 2 : 3);
        EXPECT_EQ(agents.GetAgentNumber(b), c.same ? 1 : 2);
    }
}

TEST(AvailableAgentsMapping, NumbersFullNamesAndCutsThemByTheFilter) {
    AvailableAgentsMapping agents;
    EXPECT_EQ(agents.Filter(), NamePartAll);
    EXPECT_EQ(agents.AddAgent("CN=Hans Meier/OU=Einkauf/O=Firma"), 1);
    EXPECT_TRUE(agents.NewAgent());
    EXPECT_EQ(agents.AddAgent("CN=Hans Meier/OU=Verkauf/O=Firma"), 2);
    EXPECT_EQ(agents.AddAgent("cn=hans meier/ou=einkauf/o=firma"), 1); // same full name, other case
    EXPECT_FALSE(agents.NewAgent());
    EXPECT_EQ(agents.AddAgent("Meier/Einkauf"), 3);
    agents.Compact();
    EXPECT_EQ(agents.NumOfAgents(), 3);

    EXPECT_EQ(agents.GetAgentName(1), "Hans Meier/Einkauf/Firma");
    EXPECT_EQ(agents.GetAgentName(2), "Hans Meier/Verkauf/Firma");
    agents.SetFilter(NamePartCommonName);
    EXPECT_EQ(agents.GetAgentName(1), "Hans Meier");
    EXPECT_EQ(agents.GetAgentName(2), "Hans Meier"); // two full names, one agent
    EXPECT_EQ(agents.GetAgentName(3), "Meier/Einkauf");

    EXPECT_EQ(agents.GetUserName(3), "CN=Meier/Einkauf");
    EXPECT_EQ(agents.GetOriginalName(3), "Meier/Einkauf");
    EXPECT_EQ(agents.GetOriginalName(1), "CN=Hans Meier/OU=Einkauf/O=Firma");
    EXPECT_EQ(agents.GetAgentNumber("CN=HANS MEIER/OU=VERKAUF/O=FIRMA"), 2);
    EXPECT_EQ(agents.GetAgentNumber("Hans Meier"), 0); // never added
    for (int16_t n : {int16_t(0), int16_t(4)}) {
        EXPECT_EQ(agents.GetAgentName(n), "");
        EXPECT_EQ(agents.GetUserName(n), "");
    }
}
