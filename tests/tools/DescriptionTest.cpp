/*
 * Checks how a JSON description is read into a Description and how a faulty one is refused. The
 * good path loads example.json once and looks at the resulting settings, notes and items, the
 * latter through findItem and itemNamed. The bad path is a table of BadCase entries: small JSON
 * texts, many of them built with withDb, withDoc, kServer and kPort, which a single parameterised
 * test feeds to parseDescription. It compares the entire message, so rewording one in the parser
 * means changing its entry here.
 */
#include "fixture/Description.h"
#include "Present.h"

#include <gtest/gtest.h>

#include <string>

using namespace kelvo::fixture;

namespace {

// Compares names exactly, although the parser itself treats item names that differ only in case as
// the same item. The result points into note.items, so it is valid only while the note lives and
// its item list is unchanged; a missing item gives a null pointer.
const ItemDesc* findItem(const NoteDesc& note, const std::string& name) {
    for (const auto& item : note.items)
        if (item.name == name) return &item;
    return nullptr;
}
// For checks that need the item to be there. Where absence is a valid result, as with $SelectForms
// below, findItem is called directly.
const ItemDesc& itemNamed(const NoteDesc& note, const std::string& name) {
    return *Present(findItem(note, name), "item " + name);
}

// Walks through one loaded description from the top level down to single items. ASSERT is used for
// the list sizes and the optional replica ID, because the lines after them index or dereference
// what was checked; a failing EXPECT lets the remaining checks run.
TEST(DescriptionTest, ExampleReadsIntoNotesWithTypedItemsAndViewDefinitions) {
    Description d;
    std::string error;
    ASSERT_TRUE(loadDescription(TOOLS_TEST_DATA "/example.json", d, error)) << error;

    EXPECT_EQ(d.user, "CN=Anna Berger/OU=Einkauf/O=Firma/C=DE");
    ASSERT_EQ(d.ports.size(), 1u);
    EXPECT_EQ(d.ports[0].first, "TCPIP");
    // Compares the entire list of pairs, so an additional setting or a different order would fail
    // as well.
    EXPECT_EQ(d.environment,
              (std::vector<std::pair<std::string, std::string>>{{"MailFile", "mail/aberger.nsf"}}));
    ASSERT_EQ(d.databases.size(), 2u);
    EXPECT_EQ(d.databases[1].server, "CN=Hub/O=Firma");

    const DatabaseDesc& db = d.databases[0];
    // The info text holds the title as its first line and the further info lines after it, joined
    // by line feeds.
    EXPECT_EQ(db.info, "Fälle\nZweite Zeile");
    ASSERT_TRUE(db.replicaId);
    // The two halves of the replica ID stay in written order: 0123ABCD:4567EF89 puts the part
    // before the colon at index 0.
    EXPECT_EQ((*db.replicaId)[0], 0x0123ABCDu);
    EXPECT_EQ((*db.replicaId)[1], 0x4567EF89u);

    // Creation order: forms, views, other notes, documents.
    ASSERT_EQ(db.notes.size(), 6u);
    // The order fixes the indexes used below: note 0 is the form, 1 and 2 are the views, 3 is the
    // other note, and 4 and 5 are the documents.
    const uint16_t classes[] = {4, 8, 8, 256, 1, 1};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(db.notes[i].noteClass, classes[i]) << i;

    const NoteDesc& form = db.notes[0];
    ASSERT_TRUE(findItem(form, "$Fields"));
    // The form's field names end up as one text list in a single item, in order.
    EXPECT_EQ(itemNamed(form, "$Fields").texts, (std::vector<std::string>{"Bearbeiter", "Aufgabe"}));

    const NoteDesc& plain = db.notes[1];
    // The title keeps its alias after the bar in the same value; it is not split off into an item
    // of its own.
    EXPECT_EQ(itemNamed(plain, "$TITLE").texts[0], "Vorgänge|cases");
    EXPECT_EQ(itemNamed(plain, "$SelectForms").texts, std::vector<std::string>{"Vorgang"});
    EXPECT_EQ(itemNamed(plain, "$ColumnSort").texts, std::vector<std::string>{"asc"});

    // A categorised column is sorted ascending unless told otherwise; no forms select everything.
    const NoteDesc& categorised = db.notes[2];
    // The item must be absent altogether. An empty list would be a different result and would fail
    // here.
    EXPECT_EQ(findItem(categorised, "$SelectForms"), nullptr);
    EXPECT_EQ(itemNamed(categorised, "$Columns").texts, (std::vector<std::string>{"Typ", "Erstellt"}));
    // Entries run parallel to $Columns: Typ gets "asc,category" and Erstellt gets "desc". Adding a
    // column therefore means adding an entry to both lists.
    EXPECT_EQ(itemNamed(categorised, "$ColumnSort").texts,
              (std::vector<std::string>{"asc,category", "desc"}));

    const NoteDesc& doc = db.notes[4];
    // One row of the table below: an item name and the kind its JSON value must turn into. A
    // single value and a list are different kinds, so Number and NumberList are told apart.
    struct Expect {
        const char* name;
        ValueKind kind;
    };
    for (const auto& e : {Expect{"Typ", ValueKind::Text}, Expect{"Bearbeiter", ValueKind::TextList},
                          Expect{"Betrag", ValueKind::Number}, Expect{"Kostenstellen", ValueKind::NumberList},
                          Expect{"Erstellt", ValueKind::Time}, Expect{"Termine", ValueKind::TimeList},
                          Expect{"Kaputt", ValueKind::Error}, Expect{"Leser", ValueKind::TextList},
                          Expect{"Leer", ValueKind::TextList}}) {
        const ItemDesc* item = findItem(doc, e.name);
        // Ends the test at the first missing item, since the next two lines dereference the
        // pointer.
        ASSERT_TRUE(item) << e.name;
        EXPECT_EQ(item->kind, e.kind) << e.name;
        // Leser is the only item in the table with flags. For the others the optional must be
        // empty, which is not the same as holding the value 0.
        EXPECT_EQ(item->flags.has_value(), std::string(e.name) == "Leser") << e.name;
    }
    EXPECT_EQ(itemNamed(doc, "Vorgaenger").texts[0], "");
    // Both flags are combined into one word, 0x0004 | 0x0400 = 0x0404; a further bit would fail
    // the comparison.
    EXPECT_EQ(*itemNamed(doc, "Leser").flags, 0x0004 | 0x0400);
    EXPECT_EQ(itemNamed(doc, "Kaputt").error, 1234);
    const auto& times = itemNamed(doc, "Termine").times;
    ASSERT_EQ(times.size(), 2u);
    // A time value records separately whether it has a date and whether it has a time of day. The
    // first entry has a date alone, the second a time alone, and one list may mix the two.
    EXPECT_TRUE(times[0].hasDate && !times[0].hasTime);
    EXPECT_TRUE(!times[1].hasDate && times[1].hasTime);
    // The path counts positions in the JSON, not in the note list: this document is db.notes[4]
    // but documents[0] in its path. It has the same form as the paths in the error messages below.
    EXPECT_EQ(itemNamed(doc, "Erstellt").jsonPath, "databases[0].documents[0].items.Erstellt");

    EXPECT_TRUE(db.notes[5].sign);
    EXPECT_EQ(db.notes[5].sealedFor, std::vector<std::string>{"CN=Anna Berger/OU=Einkauf/O=Firma/C=DE"});
    ASSERT_EQ(db.specialNotes.size(), 1u);
    // A special note is stored as a note class and the label of the note that fills the role. The
    // label is text at this stage, not an index into db.notes.
    EXPECT_EQ(db.specialNotes[0], (std::pair<uint16_t, std::string>{256, "hilfe"}));
}

TEST(DescriptionTest, AMissingFileIsNamed) {
    Description d;
    std::string error;
    // TOOLS_TEST_DATA has to expand to a string literal, because it is joined with the file name
    // by placing the two side by side.
    EXPECT_FALSE(loadDescription(TOOLS_TEST_DATA "/no-such-file.json", d, error));
    // loadDescription puts the path it was given in front of the reason, so the caller need not
    // add it.
    EXPECT_EQ(error, TOOLS_TEST_DATA "/no-such-file.json: cannot be read");
}

struct BadCase {
    // Becomes the last part of the test's name. GoogleTest accepts only letters, digits and
    // underscores there, and the name must be unique within the table.
    const char* name;
    std::string json;
    // Usually the JSON path of the fault, a colon and the reason. Indexes start at 0, so the
    // number in "X": ["a", 1] is reported at items.X[1]. A key with a blank or a leading # is put
    // in brackets and quotes, as in items["Mein Feld"]. Faults of the whole text, such as a syntax
    // error or a top level that is not an object, have no path.
    std::string error;
};

// GoogleTest prints the parameter through this operator; without it, a failure would show the raw
// bytes of the struct. It must stay in the same namespace as BadCase to be found by
// argument-dependent lookup.
std::ostream& operator<<(std::ostream& os, const BadCase& c) {
    return os << c.name;
}

// A description with one local database; `db` is the rest of its object.
std::string withDb(const std::string& db) {
    // The comma is added only when there is something to follow it, since JSON allows no trailing
    // comma. withDb(R"("info": ["x"])") gives {"databases": [{"path": "a.nsf", "title": "A",
    // "info": ["x"]}]}. The argument is a list of members without braces, and it must not repeat
    // path or title, because a repeated key is an error of its own.
    return R"({"databases": [{"path": "a.nsf", "title": "A")" + (db.empty() ? "" : ", " + db) + "}]}";
}
std::string withDoc(const std::string& items) {
    // The tested items go into the second document, behind a valid first one, so the expected
    // paths contain documents[1]. A parser that lost count and always reported index 0 would fail.
    // withDoc(R"("X": null)") is therefore refused at databases[0].documents[1].items.X.
    return withDb(R"("documents": [{"items": {"Form": "X"}}, {"items": {)" + items + "}}]");
}
// A bare member like the arguments of withDb, so the cases add the outer braces and commas
// themselves. Used alone it is already faulty, because a server must be on some port;
// ServerOnNoPort relies on this.
const std::string kServer = R"("servers": [{"name": "CN=Hub/O=Firma"}])";
// Puts the server of kServer on a port, so that a case can have a valid server and fail for
// another reason. Cases that need other settings write their own settings object instead of using
// this one, as a second "settings" key would be refused as a repeated key.
const std::string kPort = R"("settings": {"ports": {"TCPIP": ["CN=Hub/O=Firma"]}})";

// Needs no members; it only gives the test its BadCase through GetParam().
class BadDescriptionTest : public testing::TestWithParam<BadCase> {};

// Runs once for each entry of the table, with a new Description and error text each time, so no
// case can influence another.
TEST_P(BadDescriptionTest, IsRefusedWithThePathAndTheReason) {
    Description d;
    std::string error;
    // parseDescription gets the text itself rather than a file, so its messages begin without a
    // file name, unlike the one in AMissingFileIsNamed.
    EXPECT_FALSE(parseDescription(GetParam().json, d, error));
    // One message is expected per text. A new entry should hold a single fault, or the parser may
    // report a different one first.
    EXPECT_EQ(error, GetParam().error);
}

// Three limits are tested one step too far: a text of 65535 bytes where 65534 fit, note class
// 32768 where 32767 is the highest, and title plus info in InfoTooLong, 1 byte for A, 1 for the
// line feed and 1022 for the info, 1024 where 1023 fit. Columns in syntax errors count bytes from
// 1: in BrokenUtf8 the byte C3 is in column 15 and needs a continuation byte, but column 16 holds
// 28. The function at the end names each test after its entry, so that a single case can be
// selected with a filter.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadDescriptionTest,
    testing::Values(
        // JSON itself
        BadCase{
            "Syntax", "{\n  \"databases\": [\n}",
            "not valid JSON: parse error at line 3, column 1: syntax error while parsing value - unexpected "
            "'}'; expected '[', '{', or a literal"},
        BadCase{
            "BrokenUtf8", "{\"comment\": \"a\xC3\x28\"}",
            "not valid JSON: parse error at line 1, column 16: syntax error while parsing value - invalid "
            "string: ill-formed UTF-8 byte"},
        BadCase{"RepeatedKey", withDoc(R"("Typ": "a", "Typ": "b")"),
                "databases[0].documents[1].items.Typ: the key is given twice"},
        BadCase{"NotAnObject", "[]", "must be an object, not an array"},
        BadCase{"UnknownTopKey", R"({"database": []})",
                "database: unknown key (known: comment, settings, servers, folders, databases)"},
        BadCase{"WrongType", R"({"databases": {}})", "databases: must be an array, not an object"},
        BadCase{"MissingTitle", R"({"databases": [{"path": "a.nsf"}]})", "databases[0].title: missing"},
        // items
        BadCase{"ImpossibleDate", withDoc(R"("Erstellt": {"time": "31.02.2020"})"),
                "databases[0].documents[1].items.Erstellt: not a time/date: '31.02.2020'"},
        BadCase{"BadDateInList", withDoc(R"("Termine": {"times": ["01.01.2020", "2020-1-2"]})"),
                "databases[0].documents[1].items.Termine.times[1]: not a time/date: '2020-1-2'"},
        BadCase{
            "TwoTypes", withDoc(R"("X": {"text": "a", "number": 1})"),
            "databases[0].documents[1].items.X: must name exactly one of text, texts, number, numbers, time, "
            "times, error"},
        BadCase{
            "UnknownTypeKey", withDoc(R"("X": {"date": "01.01.2020"})"),
            "databases[0].documents[1].items.X.date: unknown key (known: text, texts, number, numbers, time, "
            "times, error, flags)"},
        BadCase{
            "MixedList", withDoc(R"("X": ["a", 1])"),
            "databases[0].documents[1].items.X[1]: a text list holds strings only, not a number (a number "
            "list starts with a number)"},
        BadCase{"NumberListWithText", withDoc(R"("X": [1, "a"])"),
                "databases[0].documents[1].items.X[1]: a number list holds numbers only, not a string"},
        BadCase{
            "NullItem", withDoc(R"("X": null)"),
            "databases[0].documents[1].items.X: must be a string, number, array or typed object, not null"},
        BadCase{"ErrorOutOfRange", withDoc(R"("X": {"error": 70000})"),
                "databases[0].documents[1].items.X.error: is out of range 0..65535"},
        BadCase{"ErrorFraction", withDoc(R"("X": {"error": 1.5})"),
                "databases[0].documents[1].items.X.error: must be a whole number, not a fraction"},
        BadCase{
            "UnknownFlag", withDoc(R"("X": {"text": "a", "flags": ["secret"]})"),
            "databases[0].documents[1].items.X.flags[0]: unknown item flag 'secret' (known: summary, names, "
            "readers, protected)"},
        BadCase{"ItemNameInOtherCase", withDoc(R"("Typ": "a", "TYP": "b")"),
                "databases[0].documents[1].items.TYP: repeats the item 'Typ' (item names ignore case)"},
        BadCase{"NulInText", withDoc(R"("X": "a\u0000b")"),
                "databases[0].documents[1].items.X: contains a NUL character"},
        BadCase{"TextTooLong", withDoc("\"X\": \"" + std::string(65535, 'x') + "\""),
                "databases[0].documents[1].items.X: is 65535 bytes long, at most 65534 fit in one value"},
        BadCase{"ItemNameWithBlank", withDoc(R"("Mein Feld": {"number": "1"})"),
                "databases[0].documents[1].items[\"Mein Feld\"].number: must be a number, not a string"},
        // documents
        BadCase{"SealedForNobody", withDb(R"("documents": [{"sealed": []}])"),
                "databases[0].documents[0].sealed: names no recipient"},
        BadCase{"RecipientWithSemicolon", withDb(R"("documents": [{"sealed": ["A;B"]}])"),
                "databases[0].documents[0].sealed[0]: a recipient must be a name without \";\": 'A;B'"},
        BadCase{"SignedNotBoolean", withDb(R"("documents": [{"signed": "yes"}])"),
                "databases[0].documents[0].signed: must be true or false, not a string"},
        // attachments and rich text
        BadCase{"AttachmentTextAndSize",
                withDb(R"("documents": [{"attachments": [{"name": "a.txt", "text": "x", "size": 1}]}])"),
                "databases[0].documents[0].attachments[0]: names text or size, not both"},
        BadCase{"AttachmentInAFolder", withDb(R"("documents": [{"attachments": [{"name": "in/a.txt"}]}])"),
                "databases[0].documents[0].attachments[0].name: must be a name without a folder"},
        BadCase{"AttachmentTwice",
                withDb(R"("documents": [{"attachments": [{"name": "a.txt"}, {"name": "a.txt"}]}])"),
                "databases[0].documents[0].attachments[1].name: names an attachment twice: 'a.txt'"},
        BadCase{"RichTextPartOfTwoKinds",
                withDb(R"("documents": [{"richtext": {"Body": [{"text": "a", "attachment": "b"}]}}])"),
                "databases[0].documents[0].richtext.Body[0]: must name exactly one of text, attachment, "
                "object_ref, link"},
        BadCase{"LinkViewNotHex",
                withDb(R"("documents": [{"richtext": {"Body": [{"link": {"view": "xyz"}}]}}])"),
                "databases[0].documents[0].richtext.Body[0].link.view: must be 32 hex digits: 'xyz'"},
        BadCase{"RichTextClashesWithAnItem",
                withDb(R"("documents": [{"items": {"body": "x"}, "richtext": {"Body": []}}])"),
                "databases[0].documents[0].richtext.Body: names an item of the note's items: 'Body'"},
        // design notes
        BadCase{
            "CategoryNotFirst",
            withDb(
                R"("views": [{"title": "V", "columns": [{"item": "A"}, {"item": "B", "category": true}]}])"),
            "databases[0].views[0].columns[1].category: only the first column can be categorised"},
        BadCase{"BadSort", withDb(R"("views": [{"title": "V", "columns": [{"item": "A", "sort": "up"}]}])"),
                "databases[0].views[0].columns[0].sort: must be \"asc\", \"desc\" or \"\", not 'up'"},
        BadCase{"ViewAliasOnly", withDb(R"("views": [{"title": " |alias"}])"),
                "databases[0].views[0].title: the name before the aliases must not be empty: ' |alias'"},
        BadCase{"ViewItemClash", withDb(R"("views": [{"title": "V", "items": {"$title": "W"}}])"),
                "databases[0].views[0].items.$title: the view definition writes this item itself"},
        BadCase{
            "UnknownNoteClass", withDb(R"("notes": [{"class": "agent"}])"),
            "databases[0].notes[0].class: unknown note class 'agent' (known: document, policy, form, view, "
            "icon, help, macro, field, replformula, or a number)"},
        BadCase{"NoteClassOutOfRange", withDb(R"("notes": [{"class": 32768}])"),
                "databases[0].notes[0].class: is out of range 1..32767"},
        BadCase{"LabelTwice",
                withDb(R"("forms": [{"title": "F", "label": "x"}], "documents": [{"label": "x"}])"),
                "databases[0].documents[0].label: the label 'x' is already used by databases[0].forms[0]"},
        BadCase{"SpecialWithoutNote", withDb(R"("special": {"Help": "hilfe"})"),
                "databases[0].special.Help: no note of this database has the label 'hilfe'"},
        BadCase{"UnknownSpecial", withDb(R"("documents": [{"label": "x"}], "special": {"Logo": "x"})"),
                "databases[0].special.Logo: unknown special note (known: Policy, Icon, Help)"},
        BadCase{"SpecialTwice",
                withDb(R"("documents": [{"label": "x"}], "special": {"Help": "x", "help": "x"})"),
                "databases[0].special.help: the special note is given twice"},
        // databases and paths
        BadCase{"AbsolutePath", R"({"databases": [{"path": "/tmp/a.nsf", "title": "A"}]})",
                "databases[0].path: must be relative, not '/tmp/a.nsf'"},
        BadCase{"ClimbingPath", R"({"databases": [{"path": "a/../../b.nsf", "title": "A"}]})",
                "databases[0].path: has an empty, \".\" or \"..\" part: 'a/../../b.nsf'"},
        BadCase{"PathWithSemicolon", R"({"databases": [{"path": "a;b.nsf", "title": "A"}]})",
                "databases[0].path: must not contain \";\" (directory listings separate entries with it): "
                "'a;b.nsf'"},
        BadCase{"NetworkPath", R"({"databases": [{"path": "Hub!!a.nsf", "title": "A"}]})",
                "databases[0].path: must not contain \"!!\" (it marks a network path): 'Hub!!a.nsf'"},
        BadCase{"SamePathTwice",
                R"({"databases": [{"path": "a.nsf", "title": "A"}, {"path": "a.nsf", "title": "B"}]})",
                "databases[1].path: another database has the same path 'a.nsf'"},
        BadCase{"DatabaseIsAFolder",
                R"({"folders": ["w/a.nsf"], "databases": [{"path": "w\\a.nsf", "title": "A"}]})",
                "databases[0].path: a folder has the same path 'w/a.nsf'"},
        BadCase{"DatabaseInsideADatabase",
                R"({"databases": [{"path": "a.nsf", "title": "A"}, {"path": "a.nsf/b.nsf", "title": "B"}]})",
                "databases[0].path: a folder has the same path 'a.nsf'"},
        BadCase{"SettingsFileName", R"({"databases": [{"path": "NOTESRT.INI", "title": "A"}]})",
                "databases[0].path: the settings file has this name"},
        BadCase{"TitleWithLineFeed", R"({"databases": [{"path": "a.nsf", "title": "A\nB"}]})",
                "databases[0].title: the title is one line; further lines go into \"info\""},
        BadCase{"InfoTooLong", withDb("\"info\": [\"" + std::string(1022, 'i') + "\"]"),
                "databases[0]: the title and info lines take 1024 bytes; at most 1023 fit"},
        BadCase{"BadReplicaId", withDb(R"("replica_id": "0123ABCD-4567EF89")"),
                "databases[0].replica_id: must be two words of eight hex digits, \"0123ABCD:4567EF89\", not "
                "'0123ABCD-4567EF89'"},
        // servers and settings
        BadCase{"UnknownServerOfDatabase",
                "{" + kServer + ", " + kPort +
                    R"(, "databases": [{"path": "a.nsf", "server": "CN=Archiv/O=Firma", "title": "A"}]})",
                "databases[0].server: names no server of \"servers\": 'CN=Archiv/O=Firma'"},
        BadCase{"ServerNotCanonical", R"({"servers": [{"name": "Hub/Firma"}]})",
                "servers[0].name: a server name must be canonical (\"CN=Hub/O=Org\"): 'Hub/Firma'"},
        BadCase{"ServerTwiceInOtherForm",
                R"({"servers": [{"name": "CN=Hub/O=Firma"}, {"name": "CN=hub/OU=Firma"}]})",
                "servers[1].name: repeats the server 'CN=Hub/O=Firma'"},
        BadCase{"ServerOnNoPort", "{" + kServer + "}",
                "servers[0].name: the server is on no port of settings.ports; the runtime finds servers "
                "through their ports"},
        BadCase{"PortNamesUnknownServer",
                "{" + kServer +
                    R"(, "settings": {"ports": {"TCPIP": ["CN=Hub/O=Firma", "CN=Archiv/O=Firma"]}}})",
                "settings.ports.TCPIP[1]: names no server of \"servers\": 'CN=Archiv/O=Firma'"},
        BadCase{"PortTwice", "{" + kServer + R"(, "settings": {"ports": {"TCPIP": [], "tcpip": []}}})",
                "settings.ports.tcpip: repeats the port 'TCPIP' (port names ignore case)"},
        BadCase{"ReservedSetting", R"({"settings": {"environment": {"username": "x"}}})",
                "settings.environment.username: the builder writes this setting itself (from \"user\", "
                "\"directory\" and \"ports\")"},
        BadCase{"ServerFolderSetting", R"({"settings": {"environment": {"ServerDir_Hub_Firma": "x"}}})",
                "settings.environment.ServerDir_Hub_Firma: the builder writes this setting itself (from "
                "\"user\", "
                "\"directory\" and \"ports\")"},
        BadCase{"PortServersSetting",
                "{" + kServer + R"(, "settings": {"ports": {"TCPIP": ["CN=Hub/O=Firma"]},
                "environment": {"tcpip_servers": "x"}}})",
                "settings.environment.tcpip_servers: the builder writes this setting itself (from \"user\", "
                "\"directory\" and \"ports\")"},
        BadCase{"SettingWithBlanks", R"({"settings": {"environment": {"Key": " x"}}})",
                "settings.environment.Key: the settings file drops blanks around a value: ' x'"},
        BadCase{"CommentedSettingName", R"({"settings": {"environment": {"#Key": "x"}}})",
                "settings.environment[\"#Key\"]: not a usable setting name"},
        BadCase{"DirectoryIsServers", R"({"settings": {"directory": "servers/x"}})",
                "settings.directory: the servers' databases live in \"servers\"; choose another folder"},
        BadCase{
            "LocalServersFolder", "{" + kServer + ", " + kPort + R"(, "folders": ["servers/x"]})",
            "the local folder \"servers\" holds the servers' databases; set settings.directory to keep local "
            "databases apart"}),
    [](const testing::TestParamInfo<BadCase>& p) { return std::string(p.param.name); });

} // namespace
