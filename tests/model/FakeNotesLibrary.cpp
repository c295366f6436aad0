/*
 * Answers the access library's calls from rows held in memory. Every entry point here goes through
 * `call`, which counts it and lets tests make it act as missing; text results go on through
 * `text`. The order is that of a session: open the database, open a view, read entries, then move
 * the cursor and open the note under it. `ViewReadEntries` fills `rows_` with pointers into
 * `Views`, and `cursor_`, `top_`, `end_` and `noteOpen_` describe the position for the calls after
 * it.
 */
#include "FakeNotesLibrary.h"

FakeNotesLibrary& FakeNotesLibrary::Doc(const QString& view, uint32_t id, const QStringList& fields,
                                        const QString& key) {
    Row row;
    row.id = id;
    row.key = key;
    // Takes names and values in pairs and drops a last name without a value: {"A", "1", "B"}
    // stores only A.
    for (qsizetype i = 0; i + 1 < fields.size(); i += 2)
        row.fields.insert(fields.at(i), fields.at(i + 1));
    Views[view].push_back(row);
    return *this;
}

FakeNotesLibrary& FakeNotesLibrary::Category(const QString& view) {
    Row row;
    row.category = true;
    // The high bit keeps category ids apart from small document ids; the first row of a view gets
    // 0x80000001.
    row.id = 0x80000000u | static_cast<uint32_t>(Views[view].size() + 1);
    Views[view].push_back(row);
    return *this;
}

// Counts before the check, so calls to a missing entry point show in `Calls` too. `reported_`
// makes each missing name one binding failure, however often it is called.
bool FakeNotesLibrary::call(const char* name) {
    QString entry = QLatin1String(name);
    ++Calls[entry];
    if (!Missing.contains(entry)) return true;
    if (!reported_.contains(entry)) {
        reported_.insert(entry);
        ++bindingFailures_;
    }
    return false;
}

const char* FakeNotesLibrary::text(const char* name, const QString& value, bool null) {
    if (!call(name) || null) return nullptr;
    // All text results share this buffer, so a returned pointer holds only until the next call
    // that returns text.
    buffer_ = value.toUtf8();
    return buffer_.constData();
}

const FakeNotesLibrary::Row* FakeNotesLibrary::row() const {
    return cursor_ >= 0 && static_cast<size_t>(cursor_) < rows_.size() ? rows_[static_cast<size_t>(cursor_)]
                                                                       : nullptr;
}

const char* FakeNotesLibrary::ErrorText() {
    return text("ErrorText", Error);
}

int32_t FakeNotesLibrary::DBOpen(const char*) {
    if (!call("DBOpen")) return 0;
    // Answers are used up in order; `takeFirst` is not reached once the list is empty.
    dbOpen_ = DBOpenAnswers.isEmpty() || DBOpenAnswers.takeFirst();
    return dbOpen_ ? -1 : 0;
}

int32_t FakeNotesLibrary::DBClose() {
    call("DBClose");
    dbOpen_ = false;
    // Closing the database closes the view as well, so `Calls` counts a ViewClose with each
    // DBClose.
    ViewClose();
    return -1;
}

const char* FakeNotesLibrary::GetDBTitle() {
    // The null test looks at `Title` itself, because the joined text is never null.
    return text("GetDBTitle", Title + QStringLiteral("\nsecond line"), Title.isNull());
}

int32_t FakeNotesLibrary::ViewOpen(const char* name) {
    if (!call("ViewOpen") || !dbOpen_ || !Views.contains(QString::fromUtf8(name))) return 0;
    view_ = QString::fromUtf8(name);
    rows_.clear();
    cursor_ = -1;
    top_ = end_ = true;
    return -1;
}

int32_t FakeNotesLibrary::ViewClose() {
    call("ViewClose");
    view_.clear();
    rows_.clear();
    cursor_ = -1;
    noteOpen_ = false;
    return -1;
}

int32_t FakeNotesLibrary::ViewReadEntries(const char* key) {
    if (!call("ViewReadEntries") || view_.isEmpty()) return 0;
    // Whatever happens, no rows of an earlier read survive.
    rows_.clear();
    noteOpen_ = false;
    QString k = QString::fromUtf8(key);
    // An empty key takes every row, categories included; a key takes only documents whose key is
    // exactly equal. The pointers hold only while the view's vector is not changed.
    for (const Row& r : Views[view_])
        if (k.isEmpty() || (!r.category && r.key == k)) rows_.push_back(&r);
    if (!k.isEmpty() && rows_.empty()) {
        cursor_ = -1;
        top_ = end_ = true;
        return 0;
    }
    cursor_ = rows_.empty() ? -1 : 0;
    top_ = end_ = rows_.empty();
    return -1;
}

int32_t FakeNotesLibrary::Skip(int32_t rows) {
    if (!call("Skip") || view_.isEmpty()) return 0;
    // Added in 64 bits so that a large step cannot overflow. With 3 rows and the cursor at 2,
    // Skip(1) gives 3: the end flag goes up and the cursor stays at 2.
    int64_t target = int64_t{cursor_} + rows;
    if (target < 0) {
        top_ = true;
        return 0;
    }
    top_ = false;
    if (target >= static_cast<int64_t>(rows_.size())) {
        if (!SkipNeverEnds) end_ = true;
        return 0;
    }
    end_ = false;
    noteOpen_ = false;
    cursor_ = static_cast<int>(target);
    return -1;
}

int32_t FakeNotesLibrary::GoTopOfView() {
    if (!call("GoTopOfView") || view_.isEmpty()) return 0;
    noteOpen_ = false;
    cursor_ = rows_.empty() ? -1 : 0;
    top_ = end_ = rows_.empty();
    return -1;
}

int32_t FakeNotesLibrary::GoEndOfView() {
    if (!call("GoEndOfView") || view_.isEmpty()) return 0;
    noteOpen_ = false;
    cursor_ = static_cast<int>(rows_.size()) - 1;
    top_ = end_ = rows_.empty();
    return -1;
}

int32_t FakeNotesLibrary::TopOfView() {
    if (!call("TopOfView")) return 0;
    // The empty check keeps the flag up after `Skip` has cleared `top_` with no rows read.
    return top_ || rows_.empty() ? -1 : 0;
}

int32_t FakeNotesLibrary::EndOfView() {
    if (!call("EndOfView")) return 0;
    if (SkipNeverEnds) return 0;
    return end_ || rows_.empty() ? -1 : 0;
}

int32_t FakeNotesLibrary::IsCategory() {
    if (!call("IsCategory")) return 0;
    const Row* r = row();
    return r && r->category ? -1 : 0;
}

int32_t FakeNotesLibrary::NoteOpen() {
    if (!call("NoteOpen")) return 0;
    const Row* r = row();
    noteOpen_ = r && !r->category && !Unreadable.contains(r->id);
    return noteOpen_ ? -1 : 0;
}

int32_t FakeNotesLibrary::NoteClose() {
    call("NoteClose");
    noteOpen_ = false;
    return -1;
}

uint32_t FakeNotesLibrary::GetNoteID() {
    if (!call("GetNoteID")) return 0;
    const Row* r = row();
    return r ? r->id : 0;
}

int32_t FakeNotesLibrary::FieldIsPresent(const char* name) {
    // `noteOpen_` also guards the row access below: `NoteOpen` sets it only when the cursor is on
    // a document.
    if (!call("FieldIsPresent") || !noteOpen_) return 0;
    return row()->fields.contains(QString::fromUtf8(name)) ? -1 : 0;
}

const char* FakeNotesLibrary::GetTextField(const char* name) {
    QString value = noteOpen_ ? row()->fields.value(QString::fromUtf8(name)) : QString();
    return text("GetTextField", value);
}

const char* FakeNotesLibrary::GetTimeDateField(const char* name) {
    QString value = noteOpen_ ? row()->fields.value(QString::fromUtf8(name)) : QString();
    return text("GetTimeDateField", value);
}
