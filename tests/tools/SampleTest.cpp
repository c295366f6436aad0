/*
 * Checks the generated sample description in two ways: as text, which must be repeatable and equal
 * to the committed file, and as content. For the content the text is parsed into a Description,
 * the workflow database is picked out, and each of its cases is sorted by how well its step lists
 * fit together. The totals are then held to ranges, so the sample may change in detail but must
 * keep its size, its parallel and repeated steps and its few damaged documents.
 */
#include "fixture/Description.h"
#include "sample/SampleGenerator.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

using namespace kelvo::fixture;

namespace {

std::string readFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(SampleTest, GeneratorRepeatsItselfAndTheCommittedSampleIsItsOutput) {
    const std::string first = sampleDescriptionText();
    EXPECT_EQ(first, sampleDescriptionText());
    // Compared inside EXPECT_TRUE so that a mismatch prints the hint and not two whole files.
    EXPECT_TRUE(first == readFile(SAMPLE_JSON)) << "resources/sample/sample.json is not what gen-sample "
                                                   "writes; run gen-sample resources/sample/sample.json";
}

TEST(SampleTest, ReadableTextHoldsTheSameJson) {
    EXPECT_EQ(nlohmann::ordered_json::parse(sampleDescriptionText()), sampleDescription());
    // Nested braces whose entries are all pairs led by a string become a JSON object, while {1, 2}
    // becomes an array.
    const nlohmann::ordered_json small = {{"a", {1, 2}}, {"documents", {{{"x", 1}}, {{"y", "ü"}}}}};
    EXPECT_EQ(writeReadableJson(small, 10, {"documents"}),
              "{\n  \"a\": [1, 2],\n  \"documents\": [\n    {\"x\": 1},\n    {\"y\": \"ü\"}\n  ]\n}\n");
}

// The pointer leads into the note, so it holds only as long as the description is kept and
// unchanged; null means no such item.
const ItemDesc* findItem(const NoteDesc& note, const std::string& name) {
    for (const auto& item : note.items)
        if (item.name == name) return &item;
    return nullptr;
}

// Empty text gives no parts at all, and a separator at the end adds no empty part: "a|b|" gives
// "a" and "b".
std::vector<std::string> split(const std::string& text, char sep) {
    std::vector<std::string> out;
    std::string cur;
    std::istringstream in(text);
    while (std::getline(in, cur, sep))
        out.push_back(cur);
    return out;
}

TEST(SampleTest, WorkflowDatabaseHoldsAFewHundredCasesWithParallelChecksReworkAndSomeDamage) {
    Description d;
    std::string error;
    ASSERT_TRUE(parseDescription(sampleDescriptionText(), d, error)) << error;

    const DatabaseDesc* workflow = nullptr;
    bool serverSubFolder = false;
    for (const auto& db : d.databases) {
        if (db.server.empty() && db.path == "workflow/beschaffung.nsf") workflow = &db;
        // More than two parts means a folder within a folder, as in "a/b/c.nsf".
        serverSubFolder =
            serverSubFolder || (db.server == "CN=Hub/O=Firma" && split(db.path, '/').size() > 2);
    }
    EXPECT_TRUE(serverSubFolder);
    ASSERT_TRUE(workflow);
    EXPECT_EQ(workflow->info.substr(0, workflow->info.find('\n')), "Beschaffung - Bestellanforderungen");

    size_t cases = 0, consistent = 0, parallel = 0, rework = 0, withoutSteps = 0, uneven = 0;
    std::set<std::string> agents;
    for (const auto& note : workflow->notes) {
        const ItemDesc* form = findItem(note, "Form");
        if (note.noteClass != 1 || !form || form->texts[0] != "Vorgang") continue;
        ++cases;
        const ItemDesc* who = findItem(note, "Bearbeiter");
        const ItemDesc* what = findItem(note, "Aufgabe");
        const ItemDesc* nums = findItem(note, "Nummer");
        const ItemDesc* preds = findItem(note, "Vorgaenger");
        if (!who && !what) {
            ++withoutSteps;
            continue;
        }
        // Such a document stays in cases but joins no other group, so it counts as damaged in the
        // totals below.
        if (!who || !what || !nums || !preds) continue;
        for (const auto& a : who->texts)
            agents.insert(a);
        const size_t n = who->texts.size();
        // Entry i of all four lists describes step i, so lists of different lengths cannot be
        // matched up.
        if (what->texts.size() != n || nums->texts.size() != n || preds->texts.size() != n) {
            ++uneven;
            continue;
        }
        // Every reference names a step of the document: agent, task and number.
        std::set<std::string> steps, tasks;
        // The first step may have no predecessor. A task that occurs twice counts as rework, and a
        // step with several predecessors as a join of parallel ways.
        bool ok = preds->texts[0].empty(), repeated = false, joins = false;
        for (size_t i = 0; i < n; ++i) {
            steps.insert(who->texts[i] + "!" + what->texts[i] + "!" + nums->texts[i]);
            repeated = repeated || !tasks.insert(what->texts[i]).second;
        }
        // Starts only when all steps are gathered, since a reference may name a later step, as
        // rework does. Each later step needs at least one reference, and none to itself.
        for (size_t i = 1; i < n; ++i) {
            const auto refs = split(preds->texts[i], '|');
            joins = joins || refs.size() > 1;
            ok = ok && !refs.empty();
            for (const auto& r : refs)
                ok = ok && steps.count(r) && r != who->texts[i] + "!" + what->texts[i] + "!" + nums->texts[i];
        }
        consistent += ok;
        parallel += ok && joins;
        rework += ok && repeated;
    }
    EXPECT_GE(cases, 300u);
    EXPECT_LE(cases, 500u);
    // Up to 16 cases may be inconsistent, so 400 cases need at least 384 good ones; the next check
    // demands at least one bad one.
    EXPECT_GE(consistent + 16, cases) << "only the few damaged documents may break the step references";
    EXPECT_LT(consistent, cases);
    EXPECT_GE(parallel, 50u);
    EXPECT_GE(rework, 10u);
    EXPECT_EQ(withoutSteps, 1u);
    EXPECT_GE(uneven, 2u);

    // Hierarchical names of several depths, and flat ones.
    size_t flat = 0, deep = 0;
    // The set holds names from uneven documents too, because they are gathered before the lengths
    // are compared.
    for (const auto& a : agents) {
        flat += a.find("CN=") == std::string::npos;
        size_t units = 0;
        for (size_t p = a.find("OU="); p != std::string::npos; p = a.find("OU=", p + 1))
            ++units;
        deep += units >= 3;
    }
    EXPECT_GE(flat, 2u);
    EXPECT_GE(deep, 2u);
}

} // namespace
