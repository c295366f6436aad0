/*
 * brellin32: flat, stateful access to document databases.
 *
 * One process-wide state holds ten work areas (0..9), each with at most one
 * open database, one open view with its read rows, and one open note; every
 * call works on the current area unless it names areas. InitNotes sets the
 * state up and must come first; TermNotes tears it down.
 *
 * Results: BRL_TRUE (-1) and BRL_FALSE (0); numbers as 32-bit integers; texts
 * as pointers to NUL-terminated UTF-8 in a buffer of the library that a later
 * call overwrites: copy a text result at once and never free it. Texts in
 * are UTF-8; a NULL text counts as the empty text. A failing call stores a
 * status in the current area, which ErrorNumber and ErrorText report until
 * the next call clears it. Handles are 32-bit ids checked on every use; a
 * stale or unknown one gives a failure status, never a crash.
 *
 * Calls from one thread at a time.
 */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define BRELLIN32_API __attribute__((visibility("default")))

typedef int32_t BRL_BOOL;
#define BRL_TRUE (-1)
#define BRL_FALSE 0

/* Type codes of a value: ViewGetRowItemType answers them, GetNoteFields writes them as digits. */
enum {
    BRL_TYPE_OTHER = 0,
    BRL_TYPE_TEXT = 1,
    BRL_TYPE_TEXT_LIST = 2,
    BRL_TYPE_NUMBER = 3,
    BRL_TYPE_NUMBER_RANGE = 4,
    BRL_TYPE_TIME = 5,
    BRL_TYPE_TIME_RANGE = 6,
    BRL_TYPE_ERROR = 7
};

/* ---- Start-up, modes, errors, conversions ---------------------------------- */

/* Ends a previous state, sets up a new one and starts the runtime. */
BRELLIN32_API BRL_BOOL InitNotes(void);
/* As InitNotes, without starting the runtime; always BRL_TRUE. */
BRELLIN32_API BRL_BOOL InitNotesDBM(void);
/* Closes every area and ends the runtime; BRL_TRUE, also without a state. */
BRELLIN32_API BRL_BOOL TermNotes(void);
/* As TermNotes, without ending the runtime. */
BRELLIN32_API BRL_BOOL TermNotesDBM(void);
/* key "Update" ("Fast"), "Debug" ("On") or "Language" ("English"), any letter case. */
BRELLIN32_API BRL_BOOL SetMode(const char* key, const char* value);
/* The error code (low 14 bits) of the current area's status; leaves it as it is. */
BRELLIN32_API int32_t ErrorNumber(void);
/* The text of the current area's status; leaves the status as it is. */
BRELLIN32_API const char* ErrorText(void);
/* The text of the given status; clears the current status. */
BRELLIN32_API const char* ErrorTest(int32_t status);
/* Hands the text to the runtime's display; always BRL_TRUE. */
BRELLIN32_API BRL_BOOL DisplayMessage(const char* text);
/* Runtime character set to the caller's. */
BRELLIN32_API const char* ConvertToAnsi(const char* text);
/* The caller's character set to the runtime's. */
BRELLIN32_API const char* ConvertToOem(const char* text);
/* Shows title, text and number in a box; needs no state; the box's answer. */
BRELLIN32_API int32_t _MyPrint_12(const char* title, const char* text, int32_t number);
/* Deprecated: SetMode("Debug", ...). */
BRELLIN32_API BRL_BOOL SetDebugMode(int32_t mode);
/* Deprecated: SetMode("Update", ...). */
BRELLIN32_API BRL_BOOL SetUpdateMode(int32_t mode);
/* Deprecated: GetNoteInfo("LastModified"). */
BRELLIN32_API const char* GetNoteLastModified(void);
/* Deprecated: GetNoteInfo("LastAccessed"). */
BRELLIN32_API const char* GetNoteLastAccessed(void);
/* Deprecated: GetNoteInfo("Created"). */
BRELLIN32_API const char* GetNoteCreated(void);
/* Deprecated: GetNames("View"). */
BRELLIN32_API const char* GetViewNames(void);
/* Deprecated: GetNames("Form"). */
BRELLIN32_API const char* GetFormNames(void);

/* ---- Work areas ----------------------------------------------------------------- */

/* Makes area 0..9 current; BRL_FALSE and no change for other numbers. */
BRELLIN32_API BRL_BOOL AreaSelect(int32_t area);
/* Closes the database of every area and makes area 0 current. */
BRELLIN32_API BRL_BOOL AreaCloseAll(void);
/* The current area; -1 without a state. */
BRELLIN32_API int32_t CurrentArea(void);
/* BRL_TRUE when the area has an open database, and for any number outside 0..9. */
BRELLIN32_API BRL_BOOL IsUsed(int32_t area);
/* Names the current area with the first 20 bytes of the text (whole characters). */
BRELLIN32_API BRL_BOOL SetAlias(const char* alias);
/* The current area's alias. */
BRELLIN32_API const char* GetAlias(void);
/* The first area whose alias equals the text (with regard to case); -1 if none. */
BRELLIN32_API int32_t AreaNumber(const char* alias);
/* Raw access to the current area's database handle; nothing is opened or closed. */
BRELLIN32_API BRL_BOOL SetDBHandle(uint32_t handle);
BRELLIN32_API uint32_t GetDBHandle(void);
/* Raw access to the current area's view id; nothing is opened or closed. */
BRELLIN32_API BRL_BOOL SetViewPointer(uint32_t view);
BRELLIN32_API uint32_t GetViewPointer(void);
/* Raw access to the current area's note handle; nothing is opened or closed. */
BRELLIN32_API BRL_BOOL SetNoteHandle(uint32_t handle);
BRELLIN32_API uint32_t GetNoteHandle(void);

/* ---- Databases --------------------------------------------------------------------- */

/* Closes the area's database, then opens the path. */
BRELLIN32_API BRL_BOOL DBOpen(const char* path);
/* Closes view, note and database of the area; BRL_TRUE when none is open. */
BRELLIN32_API BRL_BOOL DBClose(void);
/* Creates a database file; opens nothing. */
BRELLIN32_API BRL_BOOL DBCreate(const char* path);
/* Deletes a database file. */
BRELLIN32_API BRL_BOOL DBDelete(const char* path);
/* The database's info text, all its lines; the first line is the title. */
BRELLIN32_API const char* GetDBTitle(void);
/* Replaces the first line of the info text; the other lines stay. */
BRELLIN32_API BRL_BOOL SetDBTitle(const char* title);
/* The replica id as "XXXXXXXX:XXXXXXXX"; all zeros when it cannot be read. */
BRELLIN32_API const char* GetDBReplicaID(void);
/* The path of the database with that replica id in the tree the path lies in. */
BRELLIN32_API const char* FindDBByReplicaID(const char* path, const char* replica_id);
/* The network path of a file on a server. */
BRELLIN32_API const char* ServerPath(const char* port, const char* server, const char* file);

/* ---- Views ---------------------------------------------------------------------------- */

/* Opens the view of that name (title or alias) in the area's database. */
BRELLIN32_API BRL_BOOL ViewOpen(const char* name);
/* Rebuilds the view from the database; the rows read stay until the next read. */
BRELLIN32_API BRL_BOOL ViewUpdate(void);
/* Closes note and view; BRL_TRUE when no view is open. */
BRELLIN32_API BRL_BOOL ViewClose(void);
/* Reads every row ("" key) or the rows matching the key, with summaries; cursor on row 0. */
BRELLIN32_API BRL_BOOL ViewReadEntries(const char* key);
/* As ViewReadEntries, note ids only. */
BRELLIN32_API BRL_BOOL ViewReadEntriesIds(const char* key);
/* Moves the cursor by rows (negative: back); BRL_FALSE and no move past either end. */
BRELLIN32_API BRL_BOOL Skip(int32_t rows);
/* Cursor to the first row read. */
BRELLIN32_API BRL_BOOL GoTopOfView(void);
/* Cursor to the last row read. */
BRELLIN32_API BRL_BOOL GoEndOfView(void);
/* BRL_TRUE after a failed move back, or when no rows were read. */
BRELLIN32_API BRL_BOOL TopOfView(void);
/* BRL_TRUE after a failed move forward, or when no rows were read. */
BRELLIN32_API BRL_BOOL EndOfView(void);
/* BRL_TRUE when the current row is a category row. */
BRELLIN32_API BRL_BOOL IsCategory(void);
/* Number of items of the current row that hold a value of a known type. */
BRELLIN32_API int32_t ViewGetRowItemCount(void);
/* Type code (BRL_TYPE_*) of item n (from 1). */
BRELLIN32_API int32_t ViewGetRowItemType(int32_t item);
/* Item n (from 1) of the current row as text; NULL when there is no such item. */
BRELLIN32_API const char* ViewGetRowItemValue(int32_t item);

/* ---- Notes -------------------------------------------------------------------------------- */

/* Opens the note of the current row. */
BRELLIN32_API BRL_BOOL NoteOpen(void);
/* Opens a note by id; on success the id becomes the current note id. */
BRELLIN32_API BRL_BOOL NoteOpenByID(uint32_t note_id);
/* Closes the open note, dropping unsaved changes; BRL_TRUE when none is open. */
BRELLIN32_API BRL_BOOL NoteClose(void);
/* Creates a new note whose "FORM" item names the form. */
BRELLIN32_API BRL_BOOL NoteCreate(const char* form);
/* Creates a response to the note of the current row. */
BRELLIN32_API BRL_BOOL NoteCreateResponse(const char* form);
/* Copies the note of the source area's current row into the destination area's database. */
BRELLIN32_API BRL_BOOL NoteCopy(int32_t source_area, int32_t destination_area);
/* As NoteCopy; the source needs only a database. The copy's note id, 0 on failure. */
BRELLIN32_API uint32_t NoteCopy2(int32_t source_area, int32_t destination_area);
/* Deletes the note of the current row. */
BRELLIN32_API BRL_BOOL NoteDelete(void);
/* Writes the open note to the database. */
BRELLIN32_API BRL_BOOL NoteUpdate(void);
/* As NoteUpdate; the note's id, 0 on failure. */
BRELLIN32_API uint32_t NoteUpdate2(void);
/* The current note id (of the current row, or of the note opened by id). */
BRELLIN32_API uint32_t GetNoteID(void);
/* The open note's own id (0 before its first update). */
BRELLIN32_API uint32_t GetCreatedNoteID(void);
/* Sets the open note's "FORM" item. */
BRELLIN32_API BRL_BOOL SetDefaultForm(const char* form);
/* "LastModified", "Created" or "LastAccessed" of the open note as time/date text. */
BRELLIN32_API const char* GetNoteInfo(const char* what);
/* Signs the open note. */
BRELLIN32_API BRL_BOOL NoteSign(void);
/* BRL_TRUE when the open note carries a signature. */
BRELLIN32_API BRL_BOOL NoteIsSigned(void);
/* BRL_TRUE when the open note is sealed. */
BRELLIN32_API BRL_BOOL NoteIsEncrypted(void);
/* Decrypts the open note in memory. */
BRELLIN32_API BRL_BOOL NoteDecrypt(void);

/* ---- Fields of the open note -------------------------------------------------------------------- */

/* BRL_TRUE when the note has an item of that name. */
BRELLIN32_API BRL_BOOL FieldIsPresent(const char* name);
/* The item as text; lines joined by "\n", list entries by ";". */
BRELLIN32_API const char* GetTextField(const char* name);
/* Writes a text item; "\n" separates lines, "\r" becomes a blank. */
BRELLIN32_API BRL_BOOL SetTextField(const char* name, const char* text);
/* The time/date item as text ("dd.MM.yyyy HH:mm:ss"). */
BRELLIN32_API const char* GetTimeDateField(const char* name);
/* Writes a time/date item from its text. */
BRELLIN32_API BRL_BOOL SetTimeDateField(const char* name, const char* text);
/* The number item as text with a decimal comma and no trailing zeros. */
BRELLIN32_API const char* GetNumberString(const char* name);
/* The number item truncated toward zero; 0 on failure (also for NaN and numbers beyond 32 bits). */
BRELLIN32_API int32_t GetNumberInteger(const char* name);
/* Writes a number item. */
BRELLIN32_API BRL_BOOL SetNumberField(const char* name, double value);
/* Writes a number item from the number's address; BRL_FALSE for NULL. */
BRELLIN32_API BRL_BOOL SetNumberField2(const char* name, const double* value);
/* Copies the item from the source area's open note into the destination area's. */
BRELLIN32_API BRL_BOOL FieldCopy(const char* name, int32_t source_area, int32_t destination_area);
/* Deletes the item; BRL_TRUE when there is none. */
BRELLIN32_API BRL_BOOL FieldDelete(const char* name);
/* "name;digit;" for every item in the note's order (the digit of its BRL_TYPE_* code). */
BRELLIN32_API const char* GetNoteFields(void);

/* ---- Text lists -------------------------------------------------------------------------------------- */

/* Writes a text-list item holding one entry. */
BRELLIN32_API BRL_BOOL CreateTextList(const char* name, const char* entry);
/* Appends an entry (duplicates allowed) to a text-list item. */
BRELLIN32_API BRL_BOOL AppendTextList(const char* name, const char* entry);
/* Number of entries of the item (0 when missing, 1 for plain text). */
BRELLIN32_API uint16_t GetTextListEntries(const char* name);
/* Entry at position (from 1). */
BRELLIN32_API const char* GetTextListEntry(const char* name, int32_t position);

/* ---- Design notes -------------------------------------------------------------------------------------- */

/* "title;" for every design note of the class ("Form", "View", "Macro", "Shared Field", "Replication
 * formula"). */
BRELLIN32_API const char* GetNames(const char* note_class);
/* Creates a "Form", "View" or "Macro" design note with that title as the open note. */
BRELLIN32_API BRL_BOOL DesignNoteCreate(const char* note_class, const char* title);
/* Opens a design note by class and title, or a special note ("Policy", "Icon", "Help"). */
BRELLIN32_API BRL_BOOL DesignNoteOpen(const char* note_class, const char* title);
/* Record callbacks for a caller that enumerates the records of a form or shared field itself: they
 * take field definitions (record types 0xFF8A and 0xFF84) into the current area's field lists and
 * pass over every other record. Always 0. */
BRELLIN32_API int32_t _SharedFieldBody_16(const void* record, int32_t record_type, uint32_t record_length,
                                          void* parameter);
BRELLIN32_API int32_t _FormFields_16(const void* record, int32_t record_type, uint32_t record_length,
                                     void* parameter);

/* ---- Environment, servers, directories -------------------------------------------------------------------
 */

/* A setting's value; "" when unset. */
BRELLIN32_API const char* GetIniEntry(const char* name);
/* Writes a setting (an empty value removes it); BRL_TRUE on success. */
BRELLIN32_API BRL_BOOL SetIniEntry(const char* name, const char* value);
/* The setting "Ports". */
BRELLIN32_API const char* Ports(void);
/* The setting "MailFile". */
BRELLIN32_API const char* MailFile(void);
/* The setting "MAILSERVER". */
BRELLIN32_API const char* MailServer(void);
/* The setting "Directory": the data directory. */
BRELLIN32_API const char* DataDirectory(void);
/* The current user's name. */
BRELLIN32_API const char* UserName(void);
/* The current time/date as text. */
BRELLIN32_API const char* GetCurrentTimeDate(void);
/* "name;" for every server known on the ports, each once, the last found first. */
BRELLIN32_API const char* GetServerNames(void);
/* "name;display;" for every entry of a directory; a folder's display is "[name]". A ".nsf" file that
 * does not open as a database (damaged or foreign) is listed too, its display an empty title, a line
 * feed and BRL_UNREADABLE_MARK, so that a chooser can mark it rather than leave it out. */
BRELLIN32_API const char* GetDirectory(const char* path);
#define BRL_UNREADABLE_MARK "$Unreadable"

/* ---- Attachments, formulas, rich text, doc links ---------------------------------------------------- */

/* Attaches the file as a "$FILE" item of the open note (its base name is stored); mode non-zero asks
 * for compression. */
BRELLIN32_API BRL_BOOL AttachFile(const char* path, int32_t mode);
/* Writes the attachment (name in any letter case) to the destination path. */
BRELLIN32_API BRL_BOOL DetachFile(const char* name, const char* destination);
/* Removes the attachment; BRL_TRUE on a note without attachments. */
BRELLIN32_API BRL_BOOL DeleteAttachment(const char* name);
/* "name;size;" for every file attachment in item order. */
BRELLIN32_API const char* GetAttachmentList(void);

/* Compiles the formula as the current one; NULL drops it. On a compile error FormulaErrorOffset and
 * FormulaErrorLength tell where (bytes from the start). */
BRELLIN32_API BRL_BOOL SetCurrentFormula(const char* text);
/* BRL_TRUE when the formula compiles; sets no status. */
BRELLIN32_API BRL_BOOL FormulaCheck(const char* text);
BRELLIN32_API uint16_t FormulaErrorOffset(void);
BRELLIN32_API uint16_t FormulaErrorLength(void);
/* Type code of the last result: 0 other, 1 text, 2 text list, 3 number, 4 number list, 5 time/date,
 * 6 time/date list, 7 error. */
BRELLIN32_API uint16_t FormulaReturnType(void);
/* Evaluates the current formula on the open note (or none): numbers truncated, lists joined by ";";
 * NULL for times/dates, errors and other types. */
BRELLIN32_API const char* FormulaExecute(void);
/* The current formula's text. */
BRELLIN32_API const char* GetCurrentFormula(void);

/* The rich-text field as plain text, paragraphs separated by "\n". */
BRELLIN32_API const char* GetRichTextField(const char* name);
/* Appends the text as rich text to the field; "\n" and "\r\n" start paragraphs. */
BRELLIN32_API BRL_BOOL SetRichTextField(const char* name, const char* text);
/* Copies the field with the attachments it refers to from one area's open note to another's, links
 * rewritten so that they no longer need the source's link table. The fifth argument has no effect. */
BRELLIN32_API BRL_BOOL RichTextFieldCopy(const char* source_field, const char* destination_field,
                                         int32_t source_area, int32_t destination_area, int32_t unused);
/* Record callbacks of RichTextFieldCopy; outside a copy they refuse with a status. */
BRELLIN32_API int32_t _DumpOneCDRecord_16(const void* record, int32_t record_type, uint32_t record_length,
                                          void* context);
BRELLIN32_API int32_t _NeuCDRecordAction_16(const void* record, int32_t record_type, uint32_t record_length,
                                            void* context);
/* Appends to the target area's field a link to the linked area's current document, with a comment
 * naming database, view and document; a line break after it when new_line is non-zero. */
BRELLIN32_API BRL_BOOL RichTextFieldAddDocLink(const char* field, int32_t target_area, int32_t linked_area,
                                               int32_t new_line);
/* Deletes the field and the attachments only it refers to; BRL_TRUE when it is missing. */
BRELLIN32_API BRL_BOOL RichTextFieldDelete(const char* name);

#ifdef __cplusplus
}
#endif
