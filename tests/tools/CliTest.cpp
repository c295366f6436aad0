/*
 * Runs the command line tools as separate processes and checks their exit codes, their messages
 * and what they leave on disk. run() builds a shell command from quoted arguments, collects the
 * output through a pipe and returns it with the exit code as a Result. Each test makes its own
 * TempDir for the files it writes. The expected number of workflow cases is counted from the
 * sample description itself, so it follows changes to the sample.
 */
#include "RuntimeSession.h"
#include "fixture/Description.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sys/wait.h>

using namespace toolstest;
namespace fs = std::filesystem;

namespace {

struct Result {
    int exitCode;
    std::string output; // standard output and standard error
};

// Inside single quotes the shell treats nothing as special except the closing quote. A quote in
// the argument therefore ends the string, adds an escaped quote and opens a new string: it's
// becomes 'it'\''s'.
std::string quote(const std::string& arg) {
    std::string q = "'";
    for (char c : arg)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

Result run(const std::string& program, const std::vector<std::string>& args, bool withStderr = true) {
    std::string cmd = quote(program);
    for (const auto& a : args) {
        cmd += ' ';
        cmd += quote(a);
    }
    cmd += withStderr ? " 2>&1" : " 2>/dev/null";
    // The -1 remains when popen fails and matches none of the exit codes the tests expect.
    Result r{-1, {}};
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        r.output.append(buf, n);
    // The output has been read to its end by now; closing earlier could cut off a tool that is
    // still writing.
    const int status = ::pclose(p);
    // pclose returns a wait status, from which an exit code can be taken only after a normal exit.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

TEST(CliTest, GenSampleWritesTheSameBytesEveryRunAndTheCommittedSampleIsThem) {
    TempDir dir;
    ASSERT_EQ(run(GEN_SAMPLE, {dir / "one.json"}).exitCode, 0);
    ASSERT_EQ(run(GEN_SAMPLE, {dir / "two.json"}).exitCode, 0);
    const std::string one = readFile(dir / "one.json");
    EXPECT_FALSE(one.empty());
    EXPECT_TRUE(one == readFile(dir / "two.json"));
    EXPECT_TRUE(one == readFile(SAMPLE_JSON)) << "run gen-sample resources/sample/sample.json";
    // Without an argument the sample goes to standard output; standard error is dropped so that
    // only the sample's bytes are compared.
    EXPECT_TRUE(run(GEN_SAMPLE, {}, false).output == one);
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"one.json", "two.json"}));
}

TEST(CliTest, MakeFixtureSaysWhatIsWrongAndBuildsNothing) {
    TempDir dir;
    writeFile(dir / "bad.json", R"({"databases": [{"path": "a.nsf", "title": "A",
        "documents": [{"items": {"Erstellt": {"time": "31.02.2020"}}}]}]})");
    const Result bad = run(MAKE_FIXTURE, {dir / "bad.json", dir / "data"});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_EQ(bad.output, "make-fixture: " + (dir / "bad.json") +
                              ": databases[0].documents[0].items.Erstellt: not a time/date: '31.02.2020'\n");
    EXPECT_FALSE(fs::exists(dir / "data"));

    const Result usage = run(MAKE_FIXTURE, {dir / "bad.json"});
    EXPECT_EQ(usage.exitCode, 2);
    // rfind from position 0 can match only at the start, so further usage lines may follow this
    // one.
    EXPECT_EQ(usage.output.rfind("usage: make-fixture DESCRIPTION.json DATA_DIR\n", 0), 0u);

    const Result missing = run(MAKE_FIXTURE, {dir / "none.json", dir / "data"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.output, "make-fixture: " + (dir / "none.json") + ": cannot be read\n");
    // Holds for all three runs above: none of them left a data folder or a partial file.
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"bad.json"});
}

// The main job: the bundled sample builds and lists, its workflow view with every case.
TEST(CliTest, SampleBuildsAndListsWithItsWorkflowView) {
    TempDir dir;
    const Result made = run(MAKE_FIXTURE, {SAMPLE_JSON, dir / "sample-data"});
    ASSERT_EQ(made.exitCode, 0) << made.output;
    EXPECT_EQ(made.output, "");

    const Result again = run(MAKE_FIXTURE, {SAMPLE_JSON, dir / "sample-data"});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_EQ(again.output,
              "make-fixture: " + (dir / "sample-data") + ": exists and is not an empty folder\n");

    kelvo::fixture::Description d;
    std::string error;
    ASSERT_TRUE(kelvo::fixture::loadDescription(SAMPLE_JSON, d, error)) << error;
    size_t cases = 0;
    // Counts one per document whose Form is Vorgang. texts[0] is read only after the name has
    // matched, so items without text values do no harm here.
    for (const auto& db : d.databases)
        if (db.server.empty() && db.path == "workflow/beschaffung.nsf")
            for (const auto& note : db.notes)
                for (const auto& item : note.items)
                    cases += item.name == "Form" && item.texts[0] == "Vorgang";

    const Result listed = run(LIST_DATA, {dir / "sample-data"});
    ASSERT_EQ(listed.exitCode, 0) << listed.output;
    const std::string& text = listed.output;
    EXPECT_NE(text.find("  [workflow]\n    beschaffung.nsf: \"Beschaffung - Bestellanforderungen\"\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("view \"Vorgänge|cases\": " + std::to_string(cases) + " documents\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("view \"nach Typ|bytype\": " + std::to_string(cases) + " documents in "),
              std::string::npos);
    EXPECT_NE(text.find("\nServer CN=Hub/O=Firma\n"), std::string::npos);
    EXPECT_EQ(run(LIST_DATA, {}).exitCode, 2);
    const Result none = run(LIST_DATA, {dir / "nothing"});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_EQ(none.output.rfind("list-data: " + (dir / "nothing") + ": not a data directory", 0), 0u)
        << none.output;
}

} // namespace
