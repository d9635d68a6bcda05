-- Imports under way. An import writes in short transactions, so that the other PCs and
-- the calls go on meanwhile; every row it adds lies in one of its ranges of ids, written
-- with those rows. A run that never got its finish (it failed, was cancelled or its
-- program was killed) has its rows removed, and the operator sees all of it or nothing.
CREATE TABLE IF NOT EXISTS import_run (
    id       INTEGER PRIMARY KEY AUTOINCREMENT,
    started  TEXT NOT NULL,
    finished TEXT,
    host     TEXT NOT NULL DEFAULT '',
    beat     TEXT NOT NULL DEFAULT ''
);

-- The ids (first_id to last_id) one transaction of a run added to table tbl.
CREATE TABLE IF NOT EXISTS import_run_rows (
    run      INTEGER NOT NULL,
    tbl      TEXT NOT NULL,
    first_id INTEGER NOT NULL,
    last_id  INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS ix_import_run_rows_run ON import_run_rows (run, tbl);
