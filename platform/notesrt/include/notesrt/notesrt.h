/*
 * notesrt: the document database runtime that the access library is built on.
 *
 * A flat C interface. Every call that can fail returns a 16-bit status, 0 on
 * success; every status is below 0x4000. Handles are 32-bit ids checked
 * against live tables: a stale, unknown or wrong-kind handle gives
 * NRT_ERR_INVALID_HANDLE, never a crash. Every call made before nrt_start or
 * after nrt_end gives NRT_ERR_NOT_INITIALISED (calls without a status result
 * answer their failure value: NULL, 0 or FALSE), but for nrt_translate and
 * nrt_status_text: they touch no state, and the text of a failed start must
 * still be readable.
 *
 * Texts are UTF-8 on both sides; translation is a validated, bounded copy.
 * One database is one SQLite file. The runtime is single-threaded: call it
 * from one thread at a time.
 */
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define NRT_API __attribute__((visibility("default")))

typedef uint16_t NRT_STATUS;
typedef uint32_t NRT_HANDLE; /* 0 is never a valid handle */
typedef uint32_t NRT_NOTEID; /* 0 is never a valid note id */
typedef int32_t NRT_BOOL;    /* 1 true, 0 false */

/* An opaque 8-byte time/date: w[0] hundredths of a second since midnight,
 * w[1] day number (Julian day). All ones in a word: no time / no date. */
typedef struct NRT_TIMEDATE {
    uint32_t w[2];
} NRT_TIMEDATE;
#define NRT_NO_TIME 0xFFFFFFFFu
#define NRT_NO_DATE 0xFFFFFFFFu

/* ---- Statuses ---------------------------------------------------------- */
/* The access library stores some statuses of its own; their values are
 * reserved here so ours never collide, and nrt_status_text knows them. */
enum {
    NRT_OK = 0,
    NRT_LIB_PATH_NOT_FOUND = 259,
    NRT_LIB_OUT_OF_MEMORY = 263,
    NRT_ERR_ITEM_NOT_FOUND = 546, /* item missing, or no further item */
    NRT_LIB_NO_NOTE = 551,
    NRT_LIB_NO_DATABASE = 661,
    NRT_LIB_BAD_LIST_INDEX = 691,
    NRT_LIB_NO_VIEW = 771,
    NRT_LIB_FIELD_NOT_FOUND = 785,
    NRT_LIB_NO_FORMULA = 1281,
    NRT_ERR_FORMULA_NOT_COMPILED = 1306,

    NRT_ERR_NOT_INITIALISED = 4097,
    NRT_ERR_INVALID_HANDLE,
    NRT_ERR_INVALID_ARGUMENT,
    NRT_ERR_OUT_OF_MEMORY,
    NRT_ERR_BAD_SETTINGS,      /* settings file or data directory missing or unreadable */
    NRT_ERR_FILE_NOT_FOUND,
    NRT_ERR_FILE_EXISTS,
    NRT_ERR_NOT_A_DATABASE,    /* missing schema, damaged or foreign file */
    NRT_ERR_DATABASE_IN_USE,
    NRT_ERR_IO,
    NRT_ERR_INVALID_PATH,
    NRT_ERR_INVALID_NOTEID,    /* 0, deleted, unknown, or a category row */
    NRT_ERR_WRONG_NOTE_CLASS,
    NRT_ERR_DESIGN_NOT_FOUND,
    NRT_ERR_SPECIAL_NOT_SET,
    NRT_ERR_KEY_NOT_FOUND,
    NRT_ERR_BAD_TIMEDATE,      /* text is no time/date */
    NRT_ERR_BAD_NUMBER,        /* text is no number */
    NRT_ERR_VALUE_TOO_LARGE,   /* a value or list past 64 KB */
    NRT_ERR_UNKNOWN_PORT,
    NRT_ERR_UNKNOWN_SERVER,
    NRT_ERR_NOT_SEALED,
    NRT_ERR_NOT_RECIPIENT,
    NRT_ERR_REPLICA_NOT_FOUND,
    NRT_ERR_NOT_A_DIRECTORY,
    NRT_ERR_BUFFER_TOO_SMALL,
    NRT_ERR_INJECTED_DEFAULT,  /* the status an injected fault uses when none is given */
    NRT_ERR_CONFLICT,          /* the stored note changed since it was opened: reopen and retry */
    NRT_ERR_DISK_FULL,         /* a write found the disk (or a size limit) full */
    NRT_ERR_FORKED,            /* a call in a child process on the runtime its parent started:
                                  nrt_end, then nrt_start again in the child */
    NRT_ERR_BAD_SETTING_VALUE  /* a key or value of notesrt.ini holds a NUL byte; the text names the key */
};
enum {
    /* A WAL database whose folder cannot be written and whose -shm file is missing: it cannot be read
       until someone who may write there opens it. */
    NRT_ERR_FOLDER_READ_ONLY = NRT_ERR_BAD_SETTING_VALUE + 1
};

/* ---- Value types (first two bytes of every stored value) ---------------- */
enum {
    NRT_TYPE_ERROR = 1,            /* [u16 1][u16 status] */
    NRT_TYPE_OBJECT = 3,
    NRT_TYPE_NOTEREF_LIST = 4,     /* [u16 count][16-byte universal id x count] */
    NRT_TYPE_NUMBER = 768,         /* [f64] */
    NRT_TYPE_NUMBER_RANGE = 769,   /* [u16 list n][u16 range n][f64 x n][f64 pair x range n] */
    NRT_TYPE_TIME = 1024,          /* [8-byte time/date] */
    NRT_TYPE_TIME_RANGE = 1025,    /* [u16 list n][u16 range n][8 bytes x n][16 bytes x range n] */
    NRT_TYPE_TEXT = 1280,          /* [bytes] */
    NRT_TYPE_TEXT_LIST = 1281,     /* [u16 count][u16 length x count][bytes] */
    NRT_TYPE_FORMULA = 1536,
    NRT_TYPE_RICH_TEXT = 2048      /* our own code; rich text is no error value */
};

/* Item flags */
enum {
    NRT_ITEM_SUMMARY = 0x0004,
    NRT_ITEM_READERS = 0x0400,
    NRT_ITEM_NAMES = 0x0040,
    NRT_ITEM_PROTECTED = 0x0200
};

/* ---- Note classes -------------------------------------------------------- */
enum {
    NRT_NOTE_CLASS_DOCUMENT = 0x0001,
    NRT_NOTE_CLASS_FORM = 0x0004,
    NRT_NOTE_CLASS_VIEW = 0x0008,
    NRT_NOTE_CLASS_MACRO = 0x0200,
    NRT_NOTE_CLASS_FIELD = 0x0400,
    NRT_NOTE_CLASS_REPLFORMULA = 0x0800,
    NRT_NOTE_CLASS_ALL = 0x7FFF,
    NRT_NOTE_CLASS_DEFAULT = 0x8000 /* or'ed into a special-note index */
};

/* Special notes: index | NRT_NOTE_CLASS_DEFAULT */
enum { NRT_SPECIAL_POLICY = 2, NRT_SPECIAL_ICON = 16, NRT_SPECIAL_HELP = 256 };

/* Category rows of a collection carry this bit in their note id. */
#define NRT_NOTEID_CATEGORY 0x80000000u

/* Update flags */
enum { NRT_UPDATE_FAST = 0x0004 };

/* ---- Life cycle ----------------------------------------------------------- */

/* Starts the runtime. The data directory is $NOTESRT_DATA (default
 * $HOME/.notesrt); its settings file is "notesrt.ini" in it. A missing data
 * directory or settings file gives NRT_ERR_BAD_SETTINGS, a NUL byte in it
 * NRT_ERR_BAD_SETTING_VALUE. Starting twice is harmless (the second call
 * answers NRT_OK and changes nothing). A process forked while the runtime
 * runs gets NRT_ERR_FORKED from every call until it calls nrt_end (which
 * leaves the parent's databases untouched) and starts again. */
NRT_API NRT_STATUS nrt_start(void);
/* Closes everything still open and frees all memory handles. */
NRT_API void nrt_end(void);
NRT_API NRT_BOOL nrt_is_started(void);

/* ---- Memory ---------------------------------------------------------------- */
NRT_API NRT_STATUS nrt_mem_alloc(uint16_t type, uint32_t size, NRT_HANDLE* out);
/* Pointer valid until the matching unlock; NULL for a bad handle. Locks count. */
NRT_API void* nrt_mem_lock(NRT_HANDLE h);
NRT_API NRT_STATUS nrt_mem_unlock(NRT_HANDLE h);
/* Refuses value blocks owned by an open note. */
NRT_API NRT_STATUS nrt_mem_free(NRT_HANDLE h);
NRT_API uint32_t nrt_mem_size(NRT_HANDLE h);

/* ---- Texts ----------------------------------------------------------------- */
enum { NRT_TRANSLATE_TO_RUNTIME = 0, NRT_TRANSLATE_TO_NATIVE = 1 };
/* Copies in_len bytes of text (invalid UTF-8 replaced by U+FFFD), cut at a
 * character boundary to fit out_cap-1 bytes, NUL-terminated (when out_cap > 0).
 * Returns the length the whole translation needs, without the NUL. */
NRT_API uint32_t nrt_translate(uint16_t mode, const char* in, uint32_t in_len, char* out, uint32_t out_cap);

/* Text of a status (module 0), NUL-terminated and cut to cap-1. Every status
 * above and 0 ("No error") has a text; unknown ones read "Unknown status N".
 * Returns the length written. */
NRT_API uint16_t nrt_status_text(uint16_t module, NRT_STATUS code, char* buf, uint16_t cap);

/* ---- Time/date and numbers --------------------------------------------------- */
/* Text forms: "dd.MM.yyyy HH:mm:ss", date only "dd.MM.yyyy", time only
 * "HH:mm:ss". intl and format must be NULL (the defaults). */
NRT_API NRT_STATUS nrt_timedate_to_text(const void* intl, const void* format, const NRT_TIMEDATE* td, char* buf,
                                        uint16_t cap, uint16_t* out_len);
/* *text advances past what was read. Accepts the three forms above and ISO
 * "yyyy-MM-dd[ HH:mm[:ss]]"; anything else gives NRT_ERR_BAD_TIMEDATE. */
NRT_API NRT_STATUS nrt_text_to_timedate(const void* intl, const void* format, const char** text, uint16_t len,
                                        NRT_TIMEDATE* out);
NRT_API void nrt_current_timedate(NRT_TIMEDATE* out);
/* Calendar helpers; month 1..12, day 1..31. */
NRT_API NRT_STATUS nrt_timedate_make(int year, int month, int day, int hour, int minute, int second,
                                     NRT_TIMEDATE* out);
NRT_API NRT_STATUS nrt_timedate_make_date(int year, int month, int day, NRT_TIMEDATE* out);
NRT_API NRT_STATUS nrt_timedate_split(const NRT_TIMEDATE* td, int* year, int* month, int* day, int* hour,
                                      int* minute, int* second, int* hundredths);
/* -1, 0, 1; orders by date word, then time word. */
NRT_API int nrt_timedate_compare(const NRT_TIMEDATE* a, const NRT_TIMEDATE* b);

/* Shortest round-trip digits, "," as decimal separator: 1 -> "1", 2.5 -> "2,5". */
NRT_API NRT_STATUS nrt_number_to_text(const void* intl, const void* format, const double* value, char* buf,
                                      uint16_t cap, uint16_t* out_len);
/* Accepts "," or "." as decimal separator; NRT_ERR_BAD_NUMBER otherwise. */
NRT_API NRT_STATUS nrt_text_to_number(const void* intl, const void* format, const char** text, uint16_t len,
                                      double* out);

/* ---- Runtime entry points ------------------------------------------------------ */
enum { NRT_ENTRY_DISPLAY = 3 };
typedef void (*NRT_DISPLAY_FN)(const char* text, uint16_t kind);
/* NRT_ENTRY_DISPLAY gives a function that hands the text to the display sink. */
NRT_API NRT_DISPLAY_FN nrt_get_entry_point(uint16_t selector);
/* Where displayed texts go; NULL restores the default (standard error). */
typedef void (*NRT_DISPLAY_SINK)(const char* text, uint16_t kind, void* context);
NRT_API void nrt_set_display_sink(NRT_DISPLAY_SINK sink, void* context);

/* ---- Environment, user, servers ------------------------------------------------ */
/* Settings are the keys of notesrt.ini, compared without regard to case. The
 * value is cut to cap-1; *full_len (optional) receives its whole length.
 * Answers 1 when the key is set. "Directory" always answers the local folder
 * as an absolute path, set or not. */
NRT_API NRT_BOOL nrt_env_get(const char* name, char* buf, uint16_t cap, uint32_t* full_len);
/* Persists to the settings file; an empty value removes the key. Safe against
 * writers in other processes: only this key's lines change, the rest of the
 * file is kept as they left it (and read back into this process). */
NRT_API NRT_STATUS nrt_env_set(const char* name, const char* value);
/* The canonical user name ("CN=.../O=..."), setting "UserName". */
NRT_API NRT_STATUS nrt_user_name(char* buf, uint16_t cap);
/* Servers known on a port: a memory handle to [u16 count][u16 length x
 * count][name bytes], names canonical. The caller frees it. Unknown port:
 * NRT_ERR_UNKNOWN_PORT. */
NRT_API NRT_STATUS nrt_server_list(const char* port, NRT_HANDLE* out);
/* Network path of a database on a server: "<canonical server>!!<file>". The
 * server may be canonical or abbreviated; an empty server gives the file
 * itself. The result is NUL-terminated and never cut: NRT_ERR_BUFFER_TOO_SMALL
 * when it would not fit (*out_len still tells the length needed). */
NRT_API NRT_STATUS nrt_network_path(const char* port, const char* server, const char* file, char* out,
                                    uint32_t cap, uint32_t* out_len);

/* ---- Databases and directories ---------------------------------------------------- */
/* Paths: relative to the data directory, absolute, or a network path;
 * "\" and "/" both separate. A relative or network path whose real path
 * (symbolic links resolved) leaves its folder gives NRT_ERR_INVALID_PATH. A directory path opens a directory handle that
 * only nrt_db_search (listing) and nrt_db_close accept. */
NRT_API NRT_STATUS nrt_db_open(const char* path, NRT_HANDLE* out);
/* Closing makes the database's notes and collections stale. */
NRT_API NRT_STATUS nrt_db_close(NRT_HANDLE db);
NRT_API NRT_STATUS nrt_db_create(const char* path, uint16_t db_class, uint16_t flags);
NRT_API NRT_STATUS nrt_db_delete(const char* path);

#define NRT_DBINFO_SIZE 1024
/* The info text: lines separated by "\n", the first line the title. */
NRT_API NRT_STATUS nrt_db_info_get(NRT_HANDLE db, char info[NRT_DBINFO_SIZE]);
/* Takes up to NRT_DBINFO_SIZE-1 bytes, up to the first NUL. */
NRT_API NRT_STATUS nrt_db_info_put(NRT_HANDLE db, const char* info);

typedef struct NRT_REPLICA_INFO {
    uint32_t id[2]; /* the replica id */
    uint16_t flags;
    uint16_t cutoff_days;
    NRT_TIMEDATE cutoff;
} NRT_REPLICA_INFO;
NRT_API NRT_STATUS nrt_db_replica_info(NRT_HANDLE db, NRT_REPLICA_INFO* out);
NRT_API NRT_STATUS nrt_db_id(NRT_HANDLE db, NRT_TIMEDATE* out);
/* Searches the tree (local data directory, or the server) the database lies
 * in for a database with that replica id; writes a path nrt_db_open takes. */
NRT_API NRT_STATUS nrt_db_find_by_replica(NRT_HANDLE db, const NRT_TIMEDATE* replica_id, char* path,
                                          uint16_t cap);

/* One match of a search. */
typedef struct NRT_SEARCH_MATCH {
    NRT_NOTEID id;
    uint16_t note_class;
} NRT_SEARCH_MATCH;
/* A non-zero result stops the search and becomes its result. summary is in
 * the directory summary format for a directory listing, NULL otherwise. */
typedef NRT_STATUS (*NRT_SEARCH_CB)(void* param, const NRT_SEARCH_MATCH* match, const void* summary,
                                    uint32_t summary_len);
/* NRT_SEARCH_UNREADABLE (directory listings): also list ".nsf" files that do not open as databases
 * (damaged or foreign), as database entries with an empty info text and a seventh summary item,
 * NRT_DIR_ITEM_UNREADABLE, holding the status of the failed open in decimal; opening one tells why. */
enum { NRT_SEARCH_SUMMARY = 0x0002, NRT_SEARCH_FILETYPE = 0x0004, NRT_SEARCH_UNREADABLE = 0x0008 };
enum { NRT_DIRCLASS_DIR_AND_DBS = 0x8004 };
/* On a database: one call per note whose class is in class_mask, in note-id
 * order (formula, title, since and until must be NULL/0). On a directory
 * handle: one call per entry of that directory level (folders and database
 * files), with its summary:
 *   [u16 total length][u16 item count] then per item [u16 name length]
 *   [u16 value length], then per item its name bytes and its value bytes;
 *   every value begins with its u16 type (NRT_TYPE_TEXT). The items stand
 *   in the order of NRT_DIR_ITEM_* below. */
NRT_API NRT_STATUS nrt_db_search(NRT_HANDLE db, const void* formula, const char* title, uint16_t flags,
                                 uint16_t class_mask, const NRT_TIMEDATE* since, NRT_SEARCH_CB callback,
                                 void* param, NRT_TIMEDATE* until);
/* Item positions (1-based) of a directory summary. */
enum {
    NRT_DIR_ITEM_NAME = 1, /* name of the entry within the listed directory */
    NRT_DIR_ITEM_PATH = 2, /* path relative to the local directory (setting "Directory",
                              by default the data directory) or the server's folder */
    NRT_DIR_ITEM_TYPE = 3, /* "$DIR" for a folder, "$NOTEFILE" for a database */
    NRT_DIR_ITEM_MODIFIED = 4,
    NRT_DIR_ITEM_SIZE = 5,
    NRT_DIR_ITEM_INFO = 6,      /* the database's info text (title first); folder: its name */
    NRT_DIR_ITEM_UNREADABLE = 7 /* only on a file listed by NRT_SEARCH_UNREADABLE that does not open */
};

/* Design note of a class by name: matches the title without its aliases and
 * each alias ("Name|Alias1|Alias2"), trimmed, without regard to case. */
NRT_API NRT_STATUS nrt_design_find(NRT_HANDLE db, const char* name, uint16_t note_class, NRT_NOTEID* out);
/* index | NRT_NOTE_CLASS_DEFAULT. NRT_ERR_SPECIAL_NOT_SET when unset. */
NRT_API NRT_STATUS nrt_db_special_note(NRT_HANDLE db, uint16_t index, NRT_NOTEID* out);

/* ---- Notes ----------------------------------------------------------------------- */
NRT_API NRT_STATUS nrt_note_open(NRT_HANDLE db, NRT_NOTEID id, uint16_t flags, NRT_HANDLE* out);
/* Discards unsaved changes. */
NRT_API NRT_STATUS nrt_note_close(NRT_HANDLE note);
/* A new document note in memory; id 0 until its first update. */
NRT_API NRT_STATUS nrt_note_create(NRT_HANDLE db, NRT_HANDLE* out);
NRT_API NRT_STATUS nrt_note_delete(NRT_HANDLE db, NRT_NOTEID id, uint16_t update_flags);
/* One transaction: on failure the stored note is as it was. NRT_ERR_CONFLICT (in either mode) when
 * the stored note was changed since this handle opened or last updated it: reopen and retry. */
NRT_API NRT_STATUS nrt_note_update(NRT_HANDLE note, uint16_t update_flags);

/* Originator record; its first 16 bytes are the universal id, the time/date
 * at byte 8 the creation time. */
typedef struct NRT_ORIGINATOR {
    uint32_t file[2];
    NRT_TIMEDATE created;
    uint32_t sequence;
    NRT_TIMEDATE sequence_time;
} NRT_ORIGINATOR;
enum {
    NRT_HEADER_NOTEID = 1,       /* NRT_NOTEID */
    NRT_HEADER_ORIGINATOR = 2,   /* NRT_ORIGINATOR */
    NRT_HEADER_CLASS = 3,        /* uint16_t; also writable */
    NRT_HEADER_MODIFIED = 4,     /* NRT_TIMEDATE */
    NRT_HEADER_ACCESSED = 8      /* NRT_TIMEDATE */
};
NRT_API NRT_STATUS nrt_note_header_get(NRT_HANDLE note, uint16_t member, void* out);
NRT_API NRT_STATUS nrt_note_header_set(NRT_HANDLE note, uint16_t member, const void* value);
/* Originator record of a stored note; modified and note_class are optional. */
NRT_API NRT_STATUS nrt_note_originator_by_id(NRT_HANDLE db, NRT_NOTEID id, NRT_ORIGINATOR* out,
                                             NRT_TIMEDATE* modified, uint16_t* note_class);
/* Copies a stored note with its items into another database. Same replica id:
 * the universal id is kept (a note with it is replaced); else a new one.
 * Objects its items name go along into another database file under new ids,
 * in the same write as the note. */
NRT_API NRT_STATUS nrt_note_copy(NRT_HANDLE src_db, const NRT_TIMEDATE* src_db_id,
                                 const NRT_REPLICA_INFO* src_replica, NRT_NOTEID src_id, NRT_HANDLE dst_db,
                                 const NRT_TIMEDATE* dst_db_id, const NRT_REPLICA_INFO* dst_replica,
                                 NRT_NOTEID* out_new_id, uint16_t flags);
NRT_API NRT_STATUS nrt_note_sign(NRT_HANDLE note);
NRT_API NRT_STATUS nrt_note_sig_flags(NRT_HANDLE note, NRT_BOOL* is_signed, NRT_BOOL* is_sealed);
/* Clears the sealed state in memory: NRT_ERR_NOT_SEALED when not sealed,
 * NRT_ERR_NOT_RECIPIENT when the user may not read it. */
NRT_API NRT_STATUS nrt_note_decrypt(NRT_HANDLE note, uint16_t flags, void* reserved);

/* ---- Items --------------------------------------------------------------------------- */
/* Item names match without regard to case; several items may share a name.
 * An item block id names one item of an open note and lives while the note
 * is open. Its value block is a memory handle that nrt_mem_lock accepts; it
 * points at the value including its 2-byte type, and value_len counts them. */
NRT_API NRT_STATUS nrt_item_info(NRT_HANDLE note, const char* name, uint16_t name_len, NRT_HANDLE* item,
                                 uint16_t* value_type, NRT_HANDLE* value_block, uint32_t* value_len);
NRT_API NRT_STATUS nrt_item_info_next(NRT_HANDLE note, NRT_HANDLE prev_item, const char* name, uint16_t name_len,
                                      NRT_HANDLE* item, uint16_t* value_type, NRT_HANDLE* value_block,
                                      uint32_t* value_len);
/* name is copied into name_buf (NUL-terminated, cut to name_cap-1). */
NRT_API NRT_STATUS nrt_item_query(NRT_HANDLE item, char* name_buf, uint16_t name_cap, uint16_t* name_len,
                                  uint16_t* flags, uint16_t* value_type, NRT_HANDLE* value_block,
                                  uint32_t* value_len);
/* value starts with its type; value_len counts it. A non-zero result stops
 * the scan and becomes its result. */
typedef NRT_STATUS (*NRT_ITEM_SCAN_CB)(void* param, const char* name, uint16_t name_len, uint16_t flags,
                                       uint16_t value_type, const void* value, uint32_t value_len);
NRT_API NRT_STATUS nrt_item_scan(NRT_HANDLE note, NRT_ITEM_SCAN_CB callback, void* param);
/* Always appends; value without its type. */
NRT_API NRT_STATUS nrt_item_append(NRT_HANDLE note, uint16_t flags, const char* name, uint16_t name_len,
                                   uint16_t value_type, const void* value, uint32_t value_len);
/* Deletes the first item of that name; NRT_ERR_ITEM_NOT_FOUND when none. */
NRT_API NRT_STATUS nrt_item_delete(NRT_HANDLE note, const char* name, uint16_t name_len);
NRT_API NRT_STATUS nrt_item_delete_by_block(NRT_HANDLE note, NRT_HANDLE item);
/* Copies an item of another open note, replacing the items of that name. An
 * object it names in another database file is copied into the note's database
 * at once (as nrt_attach_file stores bytes) and the copy names it. */
NRT_API NRT_STATUS nrt_item_copy(NRT_HANDLE dst_note, NRT_HANDLE src_item);

/* Reads an item as text: text as its bytes, a text list as its entries
 * joined by ";", a number or time/date in its text form, anything else
 * empty. Not NUL-terminated; cut at cap; *full_len (optional) gets the whole
 * length. Returns the bytes written (0 for a missing item). */
NRT_API uint16_t nrt_item_get_text(NRT_HANDLE note, const char* name, char* buf, uint16_t cap, uint32_t* full_len);
/* 0 for a missing item, 1 for a plain text item. */
NRT_API uint16_t nrt_item_get_text_list_count(NRT_HANDLE note, const char* name);
/* Entry at a 0-based index, NUL-terminated; 1 on success, 0 out of range. */
NRT_API NRT_BOOL nrt_item_get_text_list_entry(NRT_HANDLE note, const char* name, uint16_t index, char* buf,
                                              uint16_t cap, uint16_t* out_len);
/* 1 for a time/date (a list gives its first entry), 0 otherwise. */
NRT_API NRT_BOOL nrt_item_get_time(NRT_HANDLE note, const char* name, NRT_TIMEDATE* out);
/* 1 for a number (a list gives its first entry), 0 otherwise. */
NRT_API NRT_BOOL nrt_item_get_number(NRT_HANDLE note, const char* name, double* out);
/* The writes replace every item of that name with one summary item.
 * len 0xFFFF: up to the NUL. */
NRT_API NRT_STATUS nrt_item_set_text(NRT_HANDLE note, const char* name, const char* text, uint16_t len);
NRT_API NRT_STATUS nrt_item_set_time(NRT_HANDLE note, const char* name, const NRT_TIMEDATE* td);
NRT_API NRT_STATUS nrt_item_set_number(NRT_HANDLE note, const char* name, const double* value);
NRT_API NRT_STATUS nrt_item_set_text_list(NRT_HANDLE note, const char* name, const char* text, uint16_t len);
/* Adds an entry (creates the item when missing); with allow_duplicates 0 an
 * equal entry is not added again. NRT_ERR_VALUE_TOO_LARGE past 64 KB. */
NRT_API NRT_STATUS nrt_item_append_text_list(NRT_HANDLE note, const char* name, const char* text, uint16_t len,
                                             NRT_BOOL allow_duplicates);
/* Entry of a text-list value given without its type; the pointer points into
 * the value. */
NRT_API NRT_STATUS nrt_text_list_entry(const void* list, uint16_t index, const char** out, uint16_t* out_len);
/* Typed writes of lists and error values, used by fixtures. Replace like the
 * writes above. */
NRT_API NRT_STATUS nrt_item_set_number_list(NRT_HANDLE note, const char* name, const double* values,
                                            uint16_t count);
NRT_API NRT_STATUS nrt_item_set_time_list(NRT_HANDLE note, const char* name, const NRT_TIMEDATE* values,
                                          uint16_t count);
NRT_API NRT_STATUS nrt_item_set_error(NRT_HANDLE note, const char* name, NRT_STATUS error);

/* ---- Collections (views) ---------------------------------------------------------------- */
/* A view is a note of class NRT_NOTE_CLASS_VIEW with these items:
 *   "$TITLE"         text: "Name" or "Name|Alias|..."; "\" in a name cascades
 *   "$SelectForms"   text list of form names ("Form" item); missing or empty
 *                    selects every document
 *   "$Columns"       text list of item names, one per column
 *   "$ColumnSort"    text list, one entry per column: "" unsorted, "asc",
 *                    "desc"; the first column may add ",category"
 *                    (for example "asc,category")
 * Rows are the selected documents sorted by the sorted columns in order (ties
 * by note id). A categorised first column puts a category row before each
 * group; its id is NRT_NOTEID_CATEGORY | running number and its summary holds
 * the category value. Document rows carry one summary value per column. */
#define NRT_VIEW_ITEM_TITLE "$TITLE"
#define NRT_VIEW_ITEM_FORMS "$SelectForms"
#define NRT_VIEW_ITEM_COLUMNS "$Columns"
#define NRT_VIEW_ITEM_SORT "$ColumnSort"

typedef struct NRT_COLLECTION_POSITION {
    uint16_t level;
    uint8_t min_level;
    uint8_t max_level;
    uint32_t tumbler[32]; /* tumbler[0]: 1-based row index */
} NRT_COLLECTION_POSITION;

NRT_API NRT_STATUS nrt_collection_open(NRT_HANDLE view_db, NRT_HANDLE data_db, NRT_NOTEID view_id,
                                       uint16_t flags, NRT_HANDLE unread_list, NRT_HANDLE* out,
                                       void* reserved);
NRT_API NRT_STATUS nrt_collection_close(NRT_HANDLE coll);
/* Rebuilds the rows from the database. While a collection is open, notes of
 * its data database opened through the same handle read the database as the
 * collection's last build saw it: writes through any handle of this process
 * are seen at once, writes from other processes once the collection closes or
 * is updated (and at the latest two seconds later). */
NRT_API NRT_STATUS nrt_collection_update(NRT_HANDLE coll);
/* First document row whose first sorted column equals the key (whole value,
 * without regard to case; a list matches on any entry). NRT_ERR_KEY_NOT_FOUND
 * when none. */
enum { NRT_FIND_FIRST_EQUAL = 0x0002 };
NRT_API NRT_STATUS nrt_collection_find(NRT_HANDLE coll, const char* key, uint16_t find_flags,
                                       NRT_COLLECTION_POSITION* out_pos, uint32_t* out_matches);
enum { NRT_NAVIGATE_NEXT = 1 };
enum { NRT_READ_NOTEID = 0x0001, NRT_READ_SUMMARY = 0x2000 };
#define NRT_READ_ALL 0xFFFFFFFFu
/* Reads rows from pos on (view order, category rows included), up to count
 * (NRT_READ_ALL for all), all in one buffer (a memory handle the caller
 * frees; 0 when no row was read). With NRT_READ_SUMMARY each row is
 *   [u32 note id][u16 total length counting its 4-byte header][u16 item count]
 *   [u16 value length x count][values]
 * each value beginning with its u16 type, length 0 for no value. With only
 * NRT_READ_NOTEID: an array of u32 note ids. */
NRT_API NRT_STATUS nrt_collection_read(NRT_HANDLE coll, NRT_COLLECTION_POSITION* pos, uint16_t skip_navigator,
                                       uint32_t skip_count, uint16_t return_navigator, uint32_t count,
                                       uint32_t return_mask, NRT_HANDLE* out_buffer, uint32_t* out_length,
                                       uint32_t* out_skipped, uint32_t* out_read, uint16_t* out_signal);

/* ---- Design records ------------------------------------------------------------------------------ */
/* A record of a form's or shared field's design, as an enumeration of its
 * records hands it out: [u16 signature][u16 length counting the whole record]
 * [payload]. A field definition's payload is [u16 data type][u16 flags]
 * [u16 name length][name bytes]. */
enum { NRT_SIG_FIELD = 0xFF8A, NRT_SIG_SHARED_FIELD = 0xFF84 };
/* Host forms nrt_record_to_host makes. */
enum { NRT_HOST_SHARED_FIELD = 112, NRT_HOST_FIELD = 118 };
typedef struct NRT_FIELD_RECORD {
    uint16_t signature;
    uint16_t length;
    uint16_t data_type;
    uint16_t flags;
    uint16_t name_length;
} NRT_FIELD_RECORD;
#define NRT_FIELD_RECORD_SIZE 10 /* the fixed part as stored */
/* Converts the record at *record into its host form (an NRT_FIELD_RECORD for
 * both field kinds); with advance, *record then points past the fixed part,
 * at a field's name. NRT_ERR_INVALID_ARGUMENT for an unknown kind, a
 * signature that does not fit the kind, or a length that cannot hold the
 * fixed part and the name. */
NRT_API NRT_STATUS nrt_record_to_host(const void** record, uint16_t kind, void* out, NRT_BOOL advance);

/* ---- Attachments, objects, formulas, rich text ------------------------------------------------------ */
/* Statuses of these families, numbered apart from the ones above. */
enum {
    NRT_ERR_FORMULA_SYNTAX = 4300, /* a formula that does not compile; offset and length tell where */
    NRT_ERR_OBJECT_NOT_FOUND,      /* no object of that id in the database */
    NRT_ERR_OBJECT_RANGE,          /* a piece past the end of its object */
    NRT_ERR_NOT_A_FILE,            /* the item holds no file object */
    NRT_ERR_BAD_RICHTEXT,          /* a rich-text value or record that is damaged */
    NRT_ERR_FILE_READ,             /* the file to attach cannot be read */
    NRT_ERR_FILE_WRITE             /* the file to extract to cannot be written */
};

/* A link table ("$Links"): [u16 count][NRT_LINK_ENTRY x count]. */
enum { NRT_TYPE_LINK_TABLE = 2050 };
#define NRT_ITEM_FILE "$FILE"
#define NRT_ITEM_LINKS "$Links"

/* Objects: bytes stored in the database beside its notes, named by a 32-bit id. */
enum { NRT_OBJECT_CLASS_FILE = 1 };
NRT_API NRT_STATUS nrt_object_alloc(NRT_HANDLE db, uint32_t size, uint16_t object_class, uint16_t privileges,
                                    uint32_t* out_id);
/* The piece [offset, offset+length) in a new memory handle the caller frees. */
NRT_API NRT_STATUS nrt_object_read(NRT_HANDLE db, uint32_t object_id, uint32_t offset, uint32_t length,
                                   NRT_HANDLE* out);
NRT_API NRT_STATUS nrt_object_write(NRT_HANDLE db, uint32_t object_id, uint32_t offset, const void* data,
                                    uint32_t length);
NRT_API NRT_STATUS nrt_object_size(NRT_HANDLE db, uint32_t object_id, uint32_t* out);
NRT_API NRT_STATUS nrt_object_free(NRT_HANDLE db, uint32_t object_id);

/* The value of a "$FILE" item, offsets counted from the start of the value (type included):
 *   0 u16 NRT_TYPE_OBJECT, 2 u16 object type (NRT_OBJECT_FILE for a file), 4 u32 object id,
 *   8 u16 name length, 10 u16 encoding, 12..17 zero, 18 u32 file size, 22 created and 30
 *   modified time/date, 38 the name (no terminator). */
enum { NRT_OBJECT_FILE = 0 };
enum {
    NRT_FILE_AT_OBJECT_TYPE = 2,
    NRT_FILE_AT_OBJECT_ID = 4,
    NRT_FILE_AT_NAME_LENGTH = 8,
    NRT_FILE_AT_ENCODING = 10,
    NRT_FILE_AT_SIZE = 18,
    NRT_FILE_AT_NAME = 38
};
/* Attaches a file as an item (normally "$FILE") of the note; stores its base name. The bytes go to
 * the note's database at once; a note discarded without update leaves them unreferenced. */
NRT_API NRT_STATUS nrt_attach_file(NRT_HANDLE note, const char* item_name, uint16_t item_name_len,
                                   const char* file_path, const char* stored_name, uint16_t encoding);
/* Writes the attachment's bytes to the path (created or replaced; a failed write leaves no file).
 * key must be NULL. */
NRT_API NRT_STATUS nrt_attachment_extract(NRT_HANDLE note, NRT_HANDLE item, const char* path,
                                          const void* key);
/* Removes the item; its object is freed when the note is next updated. */
NRT_API NRT_STATUS nrt_attachment_delete(NRT_HANDLE note, NRT_HANDLE item);

/* Formulas. A compiled formula is a memory handle the caller frees; its bytes start with a header
 * that nrt_compute_start checks. */
NRT_API NRT_STATUS nrt_formula_compile(const char* name, uint16_t name_len, const char* text,
                                       uint16_t text_len, NRT_HANDLE* out, uint16_t* formula_len,
                                       NRT_STATUS* compile_error, uint16_t* line, uint16_t* column,
                                       uint16_t* error_offset, uint16_t* error_length);
/* The source text of a compiled formula, in a memory handle the caller frees (not NUL-terminated). */
NRT_API NRT_STATUS nrt_formula_decompile(const void* formula, uint32_t formula_len, NRT_BOOL selection,
                                         NRT_HANDLE* out_text, uint16_t* out_len);
/* NRT_ERR_FORMULA_NOT_COMPILED when the bytes are no compiled formula. */
NRT_API NRT_STATUS nrt_compute_start(uint16_t flags, const void* formula, uint32_t formula_len,
                                     NRT_HANDLE* out);
/* Evaluates on the note (0: no note; field references are then empty). The result is a value with
 * its type (NRT_TYPE_ERROR, NUMBER, NUMBER_RANGE, TIME, TIME_RANGE, TEXT, TEXT_LIST) in a memory
 * handle the caller frees. The three flags are optional. */
NRT_API NRT_STATUS nrt_compute_evaluate(NRT_HANDLE computation, NRT_HANDLE note, NRT_HANDLE* out_result,
                                        uint32_t* out_len, NRT_BOOL* matches, NRT_BOOL* should_delete,
                                        NRT_BOOL* modified);
/* Safe on any handle. */
NRT_API void nrt_compute_stop(NRT_HANDLE computation);

/* Rich text: a value of NRT_TYPE_RICH_TEXT is a sequence of records
 * [u16 signature][u16 length counting the whole record][payload], a record of odd length followed
 * by one pad byte. Several items of one name make one field, in item order. */
enum {
    NRT_SIG_PARAGRAPH = 0xFF81,   /* starts a paragraph; no payload */
    NRT_SIG_TEXT = 0xFF82,        /* [u16 style id][text] */
    NRT_SIG_STYLE = 0xFF83,       /* [u16 style id][NRT_STYLE] */
    NRT_SIG_LINK = 0xFF91,        /* [u16 flags][u16 index into "$Links"][comment] */
    NRT_SIG_LINK_INLINE = 0xFF92, /* [NRT_LINK_ENTRY][comment][2 zero bytes] */
    NRT_SIG_ATTACHMENT = 0xFFA7,  /* [u16 name length][name] */
    NRT_SIG_OBJECT_REF = 0xFFA9   /* [u16 kind][u16 name length][name]; kind 4: a file */
};
enum { NRT_OBJECT_REF_FILE = 4 };
#define NRT_LINK_ENTRY_SIZE 40
typedef struct NRT_LINK_ENTRY {
    uint32_t replica[2];
    uint8_t view_unid[16];
    uint8_t note_unid[16];
} NRT_LINK_ENTRY;
typedef struct NRT_STYLE {
    uint16_t font_size;  /* points */
    uint16_t attributes; /* bit 0 bold, 1 italic, 2 underline */
    uint32_t color;      /* 0x00BBGGRR */
    uint16_t alignment;  /* 0 left, 1 right, 2 centre */
    uint16_t spacing;    /* 0 single */
} NRT_STYLE;

/* Calls back once per record; a non-zero result stops the walk and becomes its result. A record
 * that does not fit the bytes left gives NRT_ERR_BAD_RICHTEXT before any callback of it. */
typedef NRT_STATUS (*NRT_RECORD_CB)(const void* record, uint16_t signature, uint32_t record_len,
                                    void* context);
NRT_API NRT_STATUS nrt_richtext_enumerate(const void* records, uint32_t len, NRT_RECORD_CB callback,
                                          void* context);
/* The name an attachment record (NRT_SIG_ATTACHMENT or NRT_SIG_OBJECT_REF) carries; *kind is
 * NRT_OBJECT_REF_FILE for an NRT_SIG_ATTACHMENT record. The name points into the record. */
NRT_API NRT_STATUS nrt_record_attachment_name(const void* record, uint32_t record_len, uint16_t* kind,
                                              const char** name, uint16_t* name_len);
/* The field as plain text: paragraphs separated by "\n"; links and attachment records give no
 * text; a text item gives its text. Cut at cap-1 on a character, NUL-terminated; *full_len
 * (optional) gets the whole length. NRT_ERR_ITEM_NOT_FOUND when missing. */
NRT_API NRT_STATUS nrt_richtext_get_text(NRT_HANDLE note, const char* name, char* buf, uint32_t cap,
                                         uint16_t flags, uint32_t* out_len, uint32_t* full_len);
/* Text to a rich-text value ([u16 NRT_TYPE_RICH_TEXT][records]) in a memory handle the caller
 * frees. Lines end at the delimiter (up to its first NUL), at "\n" and at a NUL. */
NRT_API NRT_STATUS nrt_text_to_richtext(const char* text, uint32_t len, uint32_t options,
                                        const char* delimiter, uint16_t delimiter_len, NRT_HANDLE* out,
                                        uint32_t* out_len);

/* Composition: gathers records and links for a field and appends them to the note on close (links
 * as NRT_SIG_LINK records with their entries added to the note's "$Links"). */
NRT_API NRT_STATUS nrt_compose_open(NRT_HANDLE note, const char* field, NRT_HANDLE* out);
NRT_API NRT_STATUS nrt_compose_close(NRT_HANDLE composition, uint32_t reserved1, uint32_t reserved2,
                                     uint32_t reserved3, uint32_t reserved4);
NRT_API void nrt_compose_discard(NRT_HANDLE composition);
NRT_API void nrt_style_init(NRT_STYLE* out);
NRT_API NRT_STATUS nrt_compose_define_style(NRT_HANDLE composition, const char* name, const NRT_STYLE* style,
                                            uint32_t* out_id);
/* "\r\n" and "\n" start a new paragraph. */
NRT_API NRT_STATUS nrt_compose_add_text(NRT_HANDLE composition, uint32_t style_id, const char* text,
                                        uint32_t len, uint32_t options, void* reserved);
NRT_API NRT_STATUS nrt_compose_add_doclink(NRT_HANDLE composition, const uint32_t replica[2],
                                           const uint8_t view_unid[16], const uint8_t note_unid[16],
                                           const char* comment, uint32_t flags);

/* For fixtures: an object item made from bytes (object type NRT_OBJECT_FILE for a file), and an
 * attachment record (kind 0: NRT_SIG_ATTACHMENT, else NRT_SIG_OBJECT_REF of that kind). */
NRT_API NRT_STATUS nrt_attach_data(NRT_HANDLE note, uint16_t object_type, const char* name, const void* data,
                                   uint32_t len);
NRT_API NRT_STATUS nrt_compose_add_attachment_ref(NRT_HANDLE composition, const char* name, uint16_t kind);

/* ---- Fixture building (tools and tests) ------------------------------------------------------------- */
NRT_API NRT_STATUS nrt_db_set_special_note(NRT_HANDLE db, uint16_t index, NRT_NOTEID id);
NRT_API NRT_STATUS nrt_db_set_replica_id(NRT_HANDLE db, const uint32_t id[2]);
/* Marks the open note sealed for the given recipients (canonical names,
 * ";"-separated); takes effect with the next update. */
NRT_API NRT_STATUS nrt_note_set_sealed(NRT_HANDLE note, const char* recipients);

/* ---- Fault injection (tests) ------------------------------------------------------------------------- */
/* The next `count` calls of the named operation (its name without "nrt_",
 * e.g. "db_open", "collection_read") fail with `status` before doing
 * anything (0: NRT_ERR_INJECTED_DEFAULT). Operations with no status result
 * answer their failure value. "note_update_commit" fails an update after
 * its note was written, just before the commit. "object_copy" fails a copy
 * to another database after an object's bytes went into it. A count of 0
 * removes the fault. */
NRT_API void nrt_test_fail(const char* operation, NRT_STATUS status, uint32_t count);
NRT_API void nrt_test_clear_faults(void);
/* Freezes the clock used for nrt_current_timedate and note times; NULL thaws. */
NRT_API void nrt_test_freeze_clock(const NRT_TIMEDATE* td);
/* Freezes the monotonic clock (milliseconds) that ends a collection's
 * snapshot two seconds after it began; NULL thaws. */
NRT_API void nrt_test_freeze_monotonic_clock(const int64_t* ms);
/* Databases opened or created from now on may grow to at most `pages` pages (0: no limit); a write
 * past it fails with NRT_ERR_DISK_FULL, as on a full disk. */
NRT_API void nrt_test_limit_pages(uint32_t pages);
/* The memory blocks that view builds hold for the rows they keep, mapped now: those of open
 * collections and those a database keeps for its next build until it closes. */
NRT_API uint32_t nrt_test_mapped_blocks(void);

#ifdef __cplusplus
}
#endif
