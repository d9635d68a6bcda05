-- The customers counted per owner and public flag, so that the customer list counts its
-- scope from a few rows rather than every customer. Kept by triggers in the transaction of
-- every write to company, whichever program or PC writes. The columns are declared as
-- company's, so the list's own conditions compare here as there; a NULL owner or flag is
-- a group of its own (hence IS, never =, to find a group; owners compare without letter
-- case, as the list's scope compares them).

CREATE TABLE CompanyCount (
    KH_CZZ TEXT COLLATE NOCASE,
    KH_GK  TEXT DEFAULT '0',
    n      INTEGER NOT NULL
);
CREATE INDEX ix_CompanyCount ON CompanyCount (KH_CZZ, KH_GK);

-- While an older file's customers are still being counted: the last id counted (NULL:
-- none yet). The triggers keep only the customers up to it; the fill counts the rest as
-- they stand when it reaches them. No row: every customer is counted.
CREATE TABLE CompanyCountFill (upto INTEGER);

CREATE TRIGGER tr_company_count_insert AFTER INSERT ON company
WHEN NOT EXISTS (SELECT 1 FROM CompanyCountFill WHERE upto IS NULL OR new.id > upto) BEGIN
    INSERT INTO CompanyCount (KH_CZZ, KH_GK, n) SELECT new.KH_CZZ, new.KH_GK, 0
    WHERE NOT EXISTS (SELECT 1 FROM CompanyCount WHERE KH_CZZ IS new.KH_CZZ AND KH_GK IS new.KH_GK);
    UPDATE CompanyCount SET n = n + 1 WHERE KH_CZZ IS new.KH_CZZ AND KH_GK IS new.KH_GK;
END;

CREATE TRIGGER tr_company_count_delete AFTER DELETE ON company
WHEN NOT EXISTS (SELECT 1 FROM CompanyCountFill WHERE upto IS NULL OR old.id > upto) BEGIN
    UPDATE CompanyCount SET n = n - 1 WHERE KH_CZZ IS old.KH_CZZ AND KH_GK IS old.KH_GK;
    DELETE FROM CompanyCount WHERE n = 0 AND KH_CZZ IS old.KH_CZZ AND KH_GK IS old.KH_GK;
END;

CREATE TRIGGER tr_company_count_update AFTER UPDATE OF id, KH_CZZ, KH_GK ON company
WHEN old.id IS NOT new.id OR old.KH_CZZ IS NOT new.KH_CZZ OR old.KH_GK IS NOT new.KH_GK BEGIN
    UPDATE CompanyCount SET n = n - 1 WHERE KH_CZZ IS old.KH_CZZ AND KH_GK IS old.KH_GK
        AND NOT EXISTS (SELECT 1 FROM CompanyCountFill WHERE upto IS NULL OR old.id > upto);
    DELETE FROM CompanyCount WHERE n = 0 AND KH_CZZ IS old.KH_CZZ AND KH_GK IS old.KH_GK;
    INSERT INTO CompanyCount (KH_CZZ, KH_GK, n) SELECT new.KH_CZZ, new.KH_GK, 0
    WHERE NOT EXISTS (SELECT 1 FROM CompanyCount WHERE KH_CZZ IS new.KH_CZZ AND KH_GK IS new.KH_GK)
        AND NOT EXISTS (SELECT 1 FROM CompanyCountFill WHERE upto IS NULL OR new.id > upto);
    UPDATE CompanyCount SET n = n + 1 WHERE KH_CZZ IS new.KH_CZZ AND KH_GK IS new.KH_GK
        AND NOT EXISTS (SELECT 1 FROM CompanyCountFill WHERE upto IS NULL OR new.id > upto);
END;
