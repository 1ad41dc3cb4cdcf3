/* A read-only sqlite_dbpage table for sqlite3 shells whose library is built without it (Debian's is):
   the shell's .recover reads raw pages through it. Pages are read straight from the file, past the
   b-tree layer, so a damaged page never stops the reading of the others. */
#include <sqlite3ext.h>
/* Declares the pointer through which the sqlite3_ calls below go; it is filled in by the init
   function. */
SQLITE_EXTENSION_INIT1
#include <string.h>

typedef struct PageTab
{
    /* Must stay the first member: SQLite hands back a pointer to base, and the casts take it for
       the whole struct. The same holds for PageCur. */
    sqlite3_vtab base;
    sqlite3* db;
} PageTab;
typedef struct PageCur
{
    sqlite3_vtab_cursor base;
    /* The scan runs from pgno to last inclusive; last below pgno means no rows. */
    sqlite3_int64 pgno, last;
    int pageSize;
    /* Borrowed from the connection, so the cursor never closes it; schema is the cursor's own and
       is freed. */
    sqlite3_file* file;
    char* schema;
} PageCur;

static int pageConnect(sqlite3* db, void* aux, int argc, const char* const* argv, sqlite3_vtab** out, char** err)
{
    (void)aux;
    (void)argc;
    (void)argv;
    (void)err;
    int rc = sqlite3_declare_vtab(db, "CREATE TABLE x(pgno INTEGER PRIMARY KEY, data BLOB, schema HIDDEN)");
    if (rc != SQLITE_OK)
        return rc;
    PageTab* t = sqlite3_malloc(sizeof(*t));
    if (!t)
        return SQLITE_NOMEM;
    /* Zeroed because SQLite expects an empty error message in the base part. */
    memset(t, 0, sizeof(*t));
    t->db = db;
    *out = &t->base;
    return SQLITE_OK;
}
static int pageDisconnect(sqlite3_vtab* v)
{
    sqlite3_free(v);
    return SQLITE_OK;
}

/* idxNum bit 1: schema given (argv[0]); bit 2: pgno given (next argv). */
static int pageBestIndex(sqlite3_vtab* v, sqlite3_index_info* info)
{
    (void)v;
    int schemaAt = -1, pgnoAt = -1, n = 0;
    /* Only equality tests are taken over; SQLite checks the others itself on the returned rows. */
    for (int i = 0; i < info->nConstraint; i++) {
        const struct sqlite3_index_constraint* c = &info->aConstraint[i];
        if (c->op != SQLITE_INDEX_CONSTRAINT_EQ)
            continue;
        if (c->iColumn == 2) {
            /* Refuses the plan, so that SQLite looks for one where the schema is known first;
               otherwise pageFilter would fall back to "main". */
            if (!c->usable)
                return SQLITE_CONSTRAINT;
            schemaAt = i;
        } else if ((c->iColumn == 0 || c->iColumn < 0) && c->usable)
            pgnoAt = i;
    }
    /* The numbering fixes the order of argv in pageFilter: with both given, idxNum is 3 and pgno
       is argv[1]; with pgno alone, idxNum is 2 and it is argv[0]. */
    info->idxNum = 0;
    if (schemaAt >= 0) {
        info->aConstraintUsage[schemaAt].argvIndex = ++n;
        info->aConstraintUsage[schemaAt].omit = 1;
        info->idxNum |= 1;
    }
    if (pgnoAt >= 0) {
        info->aConstraintUsage[pgnoAt].argvIndex = ++n;
        info->aConstraintUsage[pgnoAt].omit = 1;
        info->idxNum |= 2;
        info->estimatedCost = 1.0;
        info->estimatedRows = 1;
        info->idxFlags = SQLITE_INDEX_SCAN_UNIQUE;
    } else
        info->estimatedCost = 1000000.0;
    /* Pages come out in ascending order anyway, so SQLite can skip the sort. */
    if (info->nOrderBy == 1 && info->aOrderBy[0].iColumn <= 0 && !info->aOrderBy[0].desc)
        info->orderByConsumed = 1;
    return SQLITE_OK;
}

static int pageOpen(sqlite3_vtab* v, sqlite3_vtab_cursor** out)
{
    (void)v;
    PageCur* c = sqlite3_malloc(sizeof(*c));
    if (!c)
        return SQLITE_NOMEM;
    memset(c, 0, sizeof(*c));
    *out = &c->base;
    return SQLITE_OK;
}
static int pageClose(sqlite3_vtab_cursor* cur)
{
    PageCur* c = (PageCur*)cur;
    sqlite3_free(c->schema);
    sqlite3_free(c);
    return SQLITE_OK;
}

static int pageFilter(sqlite3_vtab_cursor* cur, int idxNum, const char* idxStr, int argc, sqlite3_value** argv)
{
    (void)idxStr;
    (void)argc;
    PageCur* c = (PageCur*)cur;
    sqlite3* db = ((PageTab*)cur->pVtab)->db;
    int a = 0;
    /* A cursor can be filtered again, as in a join, so the earlier name is released first; on the
       first run it is null. */
    sqlite3_free(c->schema);
    c->schema = sqlite3_mprintf("%s", (idxNum & 1) ? (const char*)sqlite3_value_text(argv[a++]) : "main");
    if (!c->schema)
        return SQLITE_NOMEM;
    c->file = 0;
    if (sqlite3_file_control(db, c->schema, SQLITE_FCNTL_FILE_POINTER, &c->file) != SQLITE_OK || !c->file
        || !c->file->pMethods) {
        /* An unknown schema or a database without an open file gives an empty table, not an error. */
        c->pgno = 1;
        c->last = 0;
        return SQLITE_OK;
    }
    /* The page size from the header itself: the b-tree layer may refuse a damaged file. */
    unsigned char h[2] = { 0, 0 };
    c->pageSize = 4096;
    if (c->file->pMethods->xRead(c->file, h, 2, 16) == SQLITE_OK) {
        /* Bytes 16 and 17, high byte first: 0x10 0x00 is 4096. The value 1 means 65536, which two
           bytes cannot hold. Anything but a power of two from 512 up leaves the 4096 set above. */
        int s = (h[0] << 8) | h[1];
        if (s == 1)
            s = 65536;
        if (s >= 512 && s <= 65536 && (s & (s - 1)) == 0)
            c->pageSize = s;
    }
    sqlite3_int64 size = 0;
    c->file->pMethods->xFileSize(c->file, &size);
    /* Whole pages only: 10000 bytes at 4096 give 2. If the size cannot be read it stays 0, and so
       does the count. */
    sqlite3_int64 pages = size / c->pageSize;
    if (idxNum & 2) {
        sqlite3_int64 p = sqlite3_value_int64(argv[a]);
        c->pgno = p;
        /* A page outside the file ends at once: of 10 pages, asking for 11 sets last to 10. */
        c->last = (p >= 1 && p <= pages) ? p : p - 1;
    } else {
        c->pgno = 1;
        c->last = pages;
    }
    return SQLITE_OK;
}
static int pageNext(sqlite3_vtab_cursor* cur)
{
    ((PageCur*)cur)->pgno++;
    return SQLITE_OK;
}
static int pageEof(sqlite3_vtab_cursor* cur)
{
    PageCur* c = (PageCur*)cur;
    return c->pgno > c->last;
}
static int pageColumn(sqlite3_vtab_cursor* cur, sqlite3_context* ctx, int i)
{
    PageCur* c = (PageCur*)cur;
    if (i == 0) {
        sqlite3_result_int64(ctx, c->pgno);
        return SQLITE_OK;
    }
    if (i == 2) {
        /* SQLite copies the name, since the next filter or the close frees it. */
        sqlite3_result_text(ctx, c->schema, -1, SQLITE_TRANSIENT);
        return SQLITE_OK;
    }
    void* buf = sqlite3_malloc(c->pageSize);
    if (!buf)
        return SQLITE_NOMEM;
    /* Page 1 starts at offset 0, page 3 of 4096 bytes at 8192; the product is 64-bit, for files
       beyond 4 GB. */
    int rc = c->file->pMethods->xRead(c->file, buf, c->pageSize, (c->pgno - 1) * (sqlite3_int64)c->pageSize);
    /* On a short read SQLite's file layer fills the rest with zeros, so the page is still usable. */
    if (rc == SQLITE_IOERR_SHORT_READ)
        rc = SQLITE_OK;
    /* On success SQLite takes over the buffer and frees it; otherwise it is freed here. */
    if (rc == SQLITE_OK)
        sqlite3_result_blob(ctx, buf, c->pageSize, sqlite3_free);
    else
        sqlite3_free(buf);
    return rc;
}
static int pageRowid(sqlite3_vtab_cursor* cur, sqlite3_int64* rowid)
{
    *rowid = ((PageCur*)cur)->pgno;
    return SQLITE_OK;
}

/* With no create method the table exists in the connection without CREATE VIRTUAL TABLE, and with
   no update method it is read-only. */
static sqlite3_module pageModule = { 0,
    0,
    pageConnect,
    pageBestIndex,
    pageDisconnect,
    0,
    pageOpen,
    pageClose,
    pageFilter,
    pageNext,
    pageEof,
    pageColumn,
    pageRowid,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0 };

#ifdef _WIN32
__declspec(dllexport)
#endif
    int sqlite3_brivodbpage_init(sqlite3* db, char** err, const sqlite3_api_routines* api)
{
    (void)err;
    /* Must come before any other sqlite3_ call, which would go through an unset pointer. */
    SQLITE_EXTENSION_INIT2(api);
    return sqlite3_create_module(db, "sqlite_dbpage", &pageModule, 0);
}
