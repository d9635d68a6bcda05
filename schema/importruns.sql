-- Imports under way. An import writes in short transactions, so that the other PCs and
-- the calls go on meanwhile; every row it adds lies in one of its ranges of ids, written
-- with those rows. A run that never got its finish (it failed, was cancelled or its
-- program was killed) has its rows removed again, all but those that others built on
-- meanwhile (see import_run_kept).
CREATE TABLE IF NOT EXISTS import_run (
    id       INTEGER PRIMARY KEY AUTOINCREMENT,
    started  TEXT NOT NULL,
    finished TEXT,
    host     TEXT NOT NULL DEFAULT '',
    beat     TEXT NOT NULL DEFAULT ''
);

-- The ids (first_id to last_id) one transaction of a run added to table tbl. Only the
-- runs not finished have rows here: none at all while no import is under way.
CREATE TABLE IF NOT EXISTS import_run_rows (
    run      INTEGER NOT NULL,
    tbl      TEXT NOT NULL,
    first_id INTEGER NOT NULL,
    last_id  INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS ix_import_run_rows_run ON import_run_rows (run, tbl);
-- The ranges of one table never overlap: the range of an id is the one that starts last
-- at or before it, one seek.
CREATE INDEX IF NOT EXISTS ix_import_run_rows_tbl ON import_run_rows (tbl, first_id);

-- What others did meanwhile with the rows of a run not finished, whichever program or PC
-- did it: a row changed (a customer edited, an order dispatched, the stock of a dish taken
-- by an order, points redeemed), a customer given another category while categories are
-- being imported, and the calls logged. Such rows stay when the run is taken back. The
-- run only adds rows, so every change here is someone else's. Emptied when no run is
-- under way; the triggers cost one seek in an empty index then.
CREATE TABLE IF NOT EXISTS import_run_kept (
    tbl TEXT NOT NULL,
    id  INTEGER NOT NULL,
    PRIMARY KEY (tbl, id)
) WITHOUT ROWID;

CREATE TRIGGER IF NOT EXISTS tr_import_kept_company AFTER UPDATE ON company
WHEN (SELECT r.last_id FROM import_run_rows r WHERE r.tbl = 'company' AND r.first_id <= old.id
      ORDER BY r.first_id DESC LIMIT 1) >= old.id
    OR (new.company_client_type IS NOT old.company_client_type
        AND EXISTS (SELECT 1 FROM import_run_rows WHERE tbl = 'client_type')) BEGIN
    INSERT OR IGNORE INTO import_run_kept (tbl, id) VALUES ('company', old.id);
END;

CREATE TRIGGER IF NOT EXISTS tr_import_kept_sales AFTER UPDATE ON sales
WHEN (SELECT r.last_id FROM import_run_rows r WHERE r.tbl = 'sales' AND r.first_id <= old.id
      ORDER BY r.first_id DESC LIMIT 1) >= old.id BEGIN
    INSERT OR IGNORE INTO import_run_kept (tbl, id) VALUES ('sales', old.id);
END;

CREATE TRIGGER IF NOT EXISTS tr_import_kept_SalesMX AFTER UPDATE ON SalesMX
WHEN (SELECT r.last_id FROM import_run_rows r WHERE r.tbl = 'SalesMX' AND r.first_id <= old.id
      ORDER BY r.first_id DESC LIMIT 1) >= old.id BEGIN
    INSERT OR IGNORE INTO import_run_kept (tbl, id) VALUES ('SalesMX', old.id);
END;

CREATE TRIGGER IF NOT EXISTS tr_import_kept_product AFTER UPDATE ON product
WHEN (SELECT r.last_id FROM import_run_rows r WHERE r.tbl = 'product' AND r.first_id <= old.id
      ORDER BY r.first_id DESC LIMIT 1) >= old.id BEGIN
    INSERT OR IGNORE INTO import_run_kept (tbl, id) VALUES ('product', old.id);
END;

CREATE TRIGGER IF NOT EXISTS tr_import_kept_client_type AFTER UPDATE ON client_type
WHEN (SELECT r.last_id FROM import_run_rows r WHERE r.tbl = 'client_type' AND r.first_id <= old.id
      ORDER BY r.first_id DESC LIMIT 1) >= old.id BEGIN
    INSERT OR IGNORE INTO import_run_kept (tbl, id) VALUES ('client_type', old.id);
END;

-- A call while customers of a run can be seen: its number may name one of them.
CREATE TRIGGER IF NOT EXISTS tr_import_kept_call AFTER INSERT ON Tv_Cidlist
WHEN EXISTS (SELECT 1 FROM import_run_rows WHERE tbl = 'company') BEGIN
    INSERT OR IGNORE INTO import_run_kept (tbl, id) VALUES ('Tv_Cidlist', new.id);
END;
